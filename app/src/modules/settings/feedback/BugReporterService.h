#pragma once
// Feedback reports into the app's own back end: the picture into the public bucket "bug-screenshots" under
// "reports/bug_<ms>_<random>.jpg", the report as one row of bug_reports (the signed-in user from the token, the
// store or null, device facts). No outside service. Nothing here throws.
#include <velico/Json.h>

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace app {

class BugReporterService {
public:
    static inline const QString kBucket = QStringLiteral("bug-screenshots");

    // The picture's public address, or none when it cannot be read or uploaded ("[BugReporter] Upload error: …").
    static QCoro::Task<std::optional<QString>> uploadScreenshot(QString filePath);
    // True when the row was stored ("[BugReporter] Submit error: …" otherwise). The description is sent with
    // tokens, keys and digests hidden.
    static QCoro::Task<bool> submitReport(QString description, std::optional<QString> screenshotUrl,
                                          std::optional<QString> storeId);

    // "app_version", "build_number", "app_name", "os", "os_version", "locale", in this order.
    static QCoro::Task<Json> _getDeviceInfo();
    // "reports/bug_<ms>_<8 hex digits>.jpg"
    static QString screenshotName(qint64 epochMs);

    // Tests: the clock (milliseconds since the epoch); nullptr restores the system's.
    static void setClockForTests(std::function<qint64()> clock);
};

} // namespace app
