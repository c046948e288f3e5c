/*
 * Plays local sound files through one lazily made player per id, and answers the channel's play,
 * stop and dispose calls. A play call checks its arguments and the file, then the output, and
 * fetches or creates a player only after these pass. Players stay in a map owned by the plugin
 * until they are disposed of or the plugin is destroyed, so an id can be used again without
 * rebuilding its audio objects.
 */
#include "AudioPlugin.h"

#include "PluginArgs.h"

#include <velico/Channels.h>

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

namespace hostplugins {

struct AudioPlugin::Player {
    // Declared before media so that it is destroyed after it: the media player holds a plain
    // pointer to this output.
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

namespace {

// Qt 6.4's GStreamer backend crashes while building a player when GStreamer's base elements are not
// installed. The FFmpeg backend has no such dependency: prefer it on Linux when it is there, unless
// QT_MEDIA_BACKEND chooses otherwise. Must run before the first player exists.
void preferSafeMediaBackend() {
#ifdef Q_OS_LINUX
    if (!qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) return;
    for (const QString &root : QCoreApplication::libraryPaths()) {
        if (!QDir(root + QStringLiteral("/multimedia")).entryList({QStringLiteral("*ffmpegmediaplugin*")}).isEmpty()) {
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
            return;
        }
    }
#endif
}

} // namespace

AudioPlugin::AudioPlugin(OutputCheck hasOutput) : m_hasOutput(std::move(hasOutput)) {
    // Must come before anything can call m_hasOutput: the default check below queries
    // QMediaDevices, and Qt reads the variable when it loads its multimedia backend.
    preferSafeMediaBackend();
    if (!m_hasOutput) m_hasOutput = [] { return !QMediaDevices::defaultAudioOutput().isNull(); };
}
// Defaulted here, where Player is a complete type, because destroying the map's unique_ptr values
// needs its definition.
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
    // The negated range also refuses NaN, which fails both comparisons, along with values such as
    // 1.5 or -0.1.
    if (!(volume >= 0.0 && volume <= 1.0)) badArgument("volume");
    const QFileInfo file(path);
    // Tested before the output, so a missing file is reported as an error even on a machine
    // without sound.
    if (!file.isFile() || !file.isReadable()) {
        throw engine::ChannelError(engine::ChannelError::kFailed,
                                   QStringLiteral("Không tìm thấy tệp âm thanh: %1").arg(file.fileName()));
    }
    if (!m_hasOutput()) {
        // Logged once until an output appears again.
        if (!m_silentLogged) qInfo().noquote() << "[Audio] Không có thiết bị phát âm thanh — bỏ qua âm thanh";
        m_silentLogged = true;
        return false;
    }
    // An output is present again, so its next loss gets a log line of its own.
    m_silentLogged = false;
    Player &p = player(id);
    p.media.stop();
    p.output.setVolume(float(volume));
    p.media.setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    p.media.play();
    return true;
}

Json AudioPlugin::stop(const Json &args) {
    const QString id = engine::argStringOr(args, "playerId", QStringLiteral("default"));
    // Looks the id up instead of calling player(), which would create a player just to stop it.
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
