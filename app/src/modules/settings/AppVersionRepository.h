#pragma once
// Published builds (`app_versions`, readable before sign-in): the newest build of a platform.
#include <velico/Json.h>

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace app {

struct PublishedVersion {
    qint64 buildNumber = 0;  // truncated to a whole number; 0 when missing
    QString versionName;
    QString downloadUrl;
    QString changelog;
    bool isForceUpdate = false;

    // Throws AppError when a value has another type.
    static PublishedVersion fromRow(const Json &row);
};

class AppVersionRepository {
public:
    // The row with the highest build number for `platformWord` ("macos" …), none when nothing is published.
    // Throws on a failed read or a malformed row.
    static QCoro::Task<std::optional<PublishedVersion>> latest(QString platformWord);
};

} // namespace app
