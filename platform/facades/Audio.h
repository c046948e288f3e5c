#pragma once
// Plays the application's own sound files. Each Audio object is one player: play() on a busy player
// replaces the sound. A source is a file path, a Qt resource (":/app/sounds/x.wav" or "qrc:/…"), or an
// asset name ("sounds/x.wav", looked up as ":/app/sounds/x.wav"); resources are copied once into
// the temp folder, because the system player reads files.
//
// Channel velico/audio:
//   play    {playerId, path, volume?: 0–1} → true, or false when the device has no sound output (nothing
//                                             played); ChannelError when the file is missing
//   stop    {playerId}                     → true
//   dispose {playerId}                     → true
#include <QString>
#include <qcoro/qcorotask.h>

namespace platform {

class Audio {
public:
    Audio();
    ~Audio();  // releases the player (in the background)
    Audio(const Audio &) = delete;
    Audio &operator=(const Audio &) = delete;

    const QString &playerId() const { return m_id; }
    QCoro::Task<> play(QString source, double volume = 1.0) const;
    QCoro::Task<> stop() const;

    // The file the system player reads for `source` (copies a resource into the temp folder).
    // Throws AppError when the source does not exist.
    static QString localFileFor(const QString &source);

private:
    QString m_id;
};

} // namespace platform
