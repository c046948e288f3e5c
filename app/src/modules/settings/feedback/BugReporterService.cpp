/*
 * Stores a feedback report in two independent steps: a picture upload that yields an address, and
 * a row insert that takes that address along with the text, the store and device facts. The caller
 * runs the upload first and passes its result on. Both steps catch their exceptions, log them and
 * answer with an empty or false result, so callers check the return value instead of catching.
 */
#include "modules/settings/feedback/BugReporterService.h"

#include "core/utils/SecretRedaction.h"
#include "platform/backend/BackendClient.h"
#include "platform/errors/AppError.h"
#include "platform/facades/PackageInfo.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QtDebug>

namespace app {

namespace {
// A function-local static, created on first use, so it does not depend on the start-up order of
// globals. Empty means the system clock.
std::function<qint64()> &clock() {
    static std::function<qint64()> c;
    return c;
}
qint64 nowMs() { return clock() ? clock()() : QDateTime::currentMSecsSinceEpoch(); }
} // namespace

void BugReporterService::setClockForTests(std::function<qint64()> c) { clock() = std::move(c); }

// The random part keeps two uploads within the same millisecond apart. It is padded with zeros to
// eight hex digits: 48879 becomes "0000beef".
QString BugReporterService::screenshotName(qint64 epochMs) {
    const quint32 random = QRandomGenerator::system()->generate();
    return QStringLiteral("reports/bug_%1_%2.jpg").arg(epochMs).arg(random, 8, 16, QLatin1Char('0'));
}

QCoro::Task<std::optional<QString>> BugReporterService::uploadScreenshot(QString filePath) {
    try {
        // The exception thrown on a failed open is caught in this same function, so an unreadable
        // file ends like a failed upload: one log line and no address.
        QFile file(filePath);
        if (!file.open(QIODevice::ReadOnly))
            throw platform::AppError(QStringLiteral("Không đọc được ảnh: ") + file.errorString());
        const QByteArray bytes = file.readAll();
        const QString name = screenshotName(nowMs());
        auto bucket = platform::backend::BackendClient::instance().storage().from(kBucket);
        platform::backend::FileOptions options;
        options.contentType = QStringLiteral("image/jpeg");
        options.cacheControl = QStringLiteral("3600");
        co_await bucket.upload(name, bytes, options);
        // Reached only when the upload did not throw, so an address is never returned for a failed
        // one.
        co_return bucket.getPublicUrl(name);
    } catch (...) {
        qInfo().noquote() << QStringLiteral("[BugReporter] Upload error: ") +
                                 platform::errorText(std::current_exception());
    }
    co_return std::nullopt;
}

// Has no catch of its own; a failure here ends in submitReport()'s handler and the report is not
// stored.
QCoro::Task<Json> BugReporterService::_getDeviceInfo() {
    const platform::PackageInfo info = co_await platform::PackageInfo::fromPlatform();
    Json out = Json::object();
    out["app_version"] = info.version.toStdString();
    out["build_number"] = info.buildNumber.toStdString();
    out["app_name"] = info.appName.toStdString();
    out["os"] = QSysInfo::productType().toStdString(); // the system it runs on ("debian", "windows", "macos", …)
    out["os_version"] = QSysInfo::productVersion().toStdString();
    // The application's default locale, which can differ from the system's if it was set in code.
    out["locale"] = QLocale().name().toStdString();
    co_return out;
}

QCoro::Task<bool> BugReporterService::submitReport(QString description, std::optional<QString> screenshotUrl,
                                                   std::optional<QString> storeId) {
    try {
        const Json deviceInfo = co_await _getDeviceInfo();
        Json row = Json::object();
        // An empty store id is stored as null too, just like a missing one.
        row["store_id"] = storeId && !storeId->isEmpty() ? Json(storeId->toStdString()) : Json(nullptr);
        // Hiding secrets happens here, so callers may pass the text as the user typed it.
        row["description"] = redactSecrets(description).toStdString();
        row["screenshot_url"] = screenshotUrl ? Json(screenshotUrl->toStdString()) : Json(nullptr);
        row["device_info"] = deviceInfo;
        row["screen_name"] = "";
        row["status"] = "open";
        auto query = platform::backend::BackendClient::instance().from(QStringLiteral("bug_reports"));
        query.insert(row);
        // True is returned only once this has finished without throwing.
        co_await query.execute();
        co_return true;
    } catch (...) {
        qInfo().noquote() << QStringLiteral("[BugReporter] Submit error: ") +
                                 platform::errorText(std::current_exception());
    }
    co_return false;
}

} // namespace app
