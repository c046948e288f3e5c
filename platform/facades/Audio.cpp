/*
 * Plays sounds by handing file paths to a system player over the audio channel. Each object makes
 * up a player id that play, stop and the final dispose all send, which is what ties the calls to
 * one player. Before playing, the source is resolved to a real file, and a Qt resource is first
 * copied into the temp folder.
 */
#include "platform/facades/Audio.h"

#include "platform/errors/AppError.h"
#include "platform/facades/ChannelCall.h"

#include <velico/Paths.h>

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

namespace platform {
namespace {

QCoro::Task<> audioCall(QString method, Json args) {
    co_await facades::channelOf(velico::channels::kAudio).invoke(std::move(method), std::move(args));
}

// Runs unawaited from the destructor, so it takes its own copy of the id and logs a failure that
// nobody could catch.
QCoro::Task<> disposePlayer(QString id) {
    try {
        Json args{{"playerId", id.toStdString()}};
        co_await audioCall(QString::fromLatin1("dispose"), std::move(args));
    } catch (const std::exception &e) {
        qWarning().noquote() << "[Audio]" << e.what();
    }
}

QCoro::Task<> playOn(QString id, QString source, double volume) {
    // Resolved before the channel is called, so a missing source fails the task with AppError and
    // the player is left alone.
    const QString path = Audio::localFileFor(source);
    Json args{{"playerId", id.toStdString()}, {"path", path.toStdString()}, {"volume", volume}};
    co_await audioCall(QStringLiteral("play"), std::move(args));
}

QString resourcePath(const QString &source) {
    // Dropping "qrc" leaves the form QFile opens: "qrc:/app/a.wav" becomes ":/app/a.wav".
    if (source.startsWith(QLatin1String("qrc:/"))) return source.mid(3);
    if (source.startsWith(QLatin1String(":/"))) return source;
    // A relative name that exists on disk wins over the asset of the same name.
    if (QFileInfo(source).isRelative() && !QFileInfo::exists(source)) return QStringLiteral(":/app/") + source;
    // Empty tells localFileFor to treat the source as an ordinary file.
    return {};
}

} // namespace

Audio::Audio() : m_id(QUuid::createUuid().toString(QUuid::WithoutBraces)) {}

Audio::~Audio() { disposePlayer(m_id); }

QString Audio::localFileFor(const QString &source) {
    const QString resource = resourcePath(source);
    if (resource.isEmpty()) {
        if (!QFileInfo(source).isFile()) throw AppError(QStringLiteral("Không tìm thấy tệp âm thanh: %1").arg(source));
        return QFileInfo(source).absoluteFilePath();
    }
    QFile in(resource);
    if (!in.open(QIODevice::ReadOnly)) throw AppError(QStringLiteral("Không tìm thấy tệp âm thanh: %1").arg(source));
    const QByteArray bytes = in.readAll();
    // Named after the content, so a changed resource never reuses an old copy.
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(12));
    const QString target = velico::paths::tempDir() + QStringLiteral("/sound_") + hash + QLatin1Char('_') +
                           QFileInfo(resource).fileName();
    // The name carries the content hash, so a matching size is enough to reuse the copy.
    if (QFileInfo(target).size() == bytes.size()) return target;
    // QSaveFile puts the file under its final name only at commit, so a player never reads a
    // half-written copy.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw AppError(QStringLiteral("Không chuẩn bị được tệp âm thanh: %1").arg(out.errorString()));
    return target;
}

QCoro::Task<> Audio::play(QString source, double volume) const { return playOn(m_id, source, volume); }

QCoro::Task<> Audio::stop() const { return audioCall(QStringLiteral("stop"), Json{{"playerId", m_id.toStdString()}}); }

} // namespace platform
