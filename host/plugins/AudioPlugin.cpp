#include "AudioPlugin.h"

#include "PluginArgs.h"

#include <velico/Channels.h>

#include <QAudioOutput>
#include <QDebug>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

namespace hostplugins {

struct AudioPlugin::Player {
    QAudioOutput output;
    QMediaPlayer media;
    Player() {
        media.setAudioOutput(&output);
        QObject::connect(&media, &QMediaPlayer::errorOccurred, &media,
                         [](QMediaPlayer::Error, const QString &message) {
                             qWarning().noquote() << "[Audio] Không phát được âm thanh:" << message;
                         });
    }
};

AudioPlugin::AudioPlugin() = default;
AudioPlugin::~AudioPlugin() = default;

AudioPlugin::Player &AudioPlugin::player(const QString &id) {
    auto &slot = m_players[id];
    if (!slot) slot = std::make_unique<Player>();
    return *slot;
}

Json AudioPlugin::play(const Json &args) {
    const QString id = engine::argStringOr(args, "playerId", QStringLiteral("default"));
    const QString path = engine::argString(args, "path");
    const double volume = argOptDouble(args, "volume").value_or(1.0);
    if (!(volume >= 0.0 && volume <= 1.0)) badArgument("volume");
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable()) {
        throw engine::ChannelError(engine::ChannelError::kFailed,
                                   QStringLiteral("Không tìm thấy tệp âm thanh: %1").arg(file.fileName()));
    }
    Player &p = player(id);
    p.media.stop();
    p.output.setVolume(float(volume));
    p.media.setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    p.media.play();
    return true;
}

Json AudioPlugin::stop(const Json &args) {
    const QString id = engine::argStringOr(args, "playerId", QStringLiteral("default"));
    auto it = m_players.find(id);
    if (it != m_players.end()) it->second->media.stop();
    return true;
}

Json AudioPlugin::dispose(const Json &args) {
    m_players.erase(engine::argStringOr(args, "playerId", QStringLiteral("default")));
    return true;
}

void AudioPlugin::registerWith(engine::PluginRegistrar &registrar) {
    const QString channel = QString::fromLatin1(velico::channels::kAudio.channel);
    engine::MethodTable table;
    table.onSync(QStringLiteral("play"), [this](const Json &a) { return play(a); })
        .onSync(QStringLiteral("stop"), [this](const Json &a) { return stop(a); })
        .onSync(QStringLiteral("dispose"), [this](const Json &a) { return dispose(a); });
    registrar.setMethodCallHandler(channel, table.handler(channel));
}

} // namespace hostplugins
