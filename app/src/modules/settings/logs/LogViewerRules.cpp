/*
 * Turns the log viewer's choices into query values and log rows into display or clipboard text.
 * The choosers supply filter values, logWindow() the time bounds, and the remaining functions
 * format the rows that come back. Rows are loosely typed JSON, so the readers accept missing, null
 * or oddly typed columns and fall back to plain text or an empty string.
 */
#include "modules/settings/logs/LogViewerRules.h"

#include "core/utils/AppLogger.h"
#include "core/utils/EpochMillis.h"
#include "core/utils/SecretRedaction.h"

#include <QDateTime>
#include <QSet>
#include <QTimeZone>
#include <algorithm>

namespace app::logs {

// The values are the level names the query filters by, and _getTranslatedLevel() knows the same
// four; a new level belongs in both.
const QList<LevelChoice> &levelChoices() {
    static const QList<LevelChoice> choices{
        {kAll, std::nullopt},
        {QStringLiteral("Thông tin hoạt động"), QStringLiteral("INFO")},
        {QStringLiteral("Cảnh báo hệ thống"), QStringLiteral("WARNING")},
        {QStringLiteral("Lỗi nghiêm trọng"), QStringLiteral("ERROR")},
        {QStringLiteral("Gỡ lỗi kỹ thuật"), QStringLiteral("DEBUG")},
    };
    return choices;
}

const QList<TagChoice> &tagChoices() {
    // The first entry's key is the chooser's own word, not a stored tag, so it must not be used as
    // a filter. U+FE0F after some symbols asks for their emoji form.
    static const QList<TagChoice> choices{
        {kAll, kAll},
        {QStringLiteral("auth"), QStringLiteral("🔐 Tài khoản")},
        {QStringLiteral("order"), QStringLiteral("🍽\uFE0F Đặt món")},
        {QStringLiteral("checkout"), QStringLiteral("💳 Thanh toán")},
        {QStringLiteral("settings"), QStringLiteral("⚙\uFE0F Cài đặt")},
        {QStringLiteral("printer"), QStringLiteral("🖨\uFE0F Máy in")},
        {QStringLiteral("system"), QStringLiteral("💻 Hệ thống")},
    };
    return choices;
}

namespace {
QString utcText(const QDateTime &local) {
    return local.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}
// Gives no value for anything but a string; copyTime() and listTime() each choose their own
// fallback.
std::optional<qint64> micros(const Json &createdAt) {
    if (!createdAt.is_string()) return std::nullopt;
    return isoTextToMicros(QString::fromStdString(createdAt.get<std::string>()));
}
} // namespace

// Seconds and milliseconds of the given times are replaced, so the whole last minute is included.
// At UTC+7, 08:30 to 18:15 becomes 01:30:00.000Z to 11:15:59.999Z. The order of the bounds is not
// checked.
QPair<QString, QString> logWindow(QDate from, QDate to, QTime start, QTime end) {
    const QDateTime lower(from, QTime(start.hour(), start.minute(), 0, 0), Qt::LocalTime);
    const QDateTime upper(to, QTime(end.hour(), end.minute(), 59, 999), Qt::LocalTime);
    return {utcText(lower), utcText(upper)};
}

QStringList staffChoices(const QStringList &names) {
    // Starting with the "all" entry already seen keeps a staff member of that same name from
    // adding it twice.
    QSet<QString> seen{kAll};
    QStringList out{kAll};
    for (const QString &n : names) {
        if (n.isEmpty() || seen.contains(n)) continue;
        seen.insert(n);
        out << n;
    }
    // Compares raw UTF-16 units, so the order is the same under every locale, and the "all" entry
    // is sorted like any name. "Vy", "An", "An" gives "An", "Tất cả", "Vy".
    std::sort(out.begin(), out.end(), [](const QString &a, const QString &b) {
        return std::lexicographical_compare(a.utf16(), a.utf16() + a.size(), b.utf16(), b.utf16() + b.size());
    });
    return out;
}

// Strings come back without JSON quotes; numbers, objects and arrays are written as JSON, so 42
// becomes "42".
QString text(const Json &row, const char *column) {
    if (!row.is_object()) return QString();
    const auto it = row.find(column);
    if (it == row.end() || it->is_null()) return QString();
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

QString copyTime(const Json &createdAt) {
    const std::optional<qint64> us = micros(createdAt);
    // Text that does not parse as a time is copied unchanged, so the clipboard still shows what
    // was stored.
    if (!us) return createdAt.is_string() ? QString::fromStdString(createdAt.get<std::string>()) : QString();
    return AppLogger::formatTime(*us);
}

QString listTime(const Json &createdAt) {
    const std::optional<qint64> us = micros(createdAt);
    if (!us) return QString();
    // Rounds down for times before 1970 too, where plain division would round towards zero: -1500
    // microseconds gives -2 milliseconds, not -1.
    const qint64 ms = *us >= 0 ? *us / 1000 : -((-*us + 999) / 1000);
    return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(QStringLiteral("HH:mm:ss - dd/MM/yyyy"));
}

QString copyText(const QList<Json> &entries) {
    QString out;
    for (const Json &e : entries) {
        // Passing all texts in one arg() call fills the places in a single pass, so a "%1" inside
        // a message is left alone.
        out += QStringLiteral("[%1] [%2] [%3] [%4] %5\n")
                   .arg(copyTime(e.is_object() && e.contains("created_at") ? e["created_at"] : Json(nullptr)),
                        text(e, "level"), text(e, "staff_name"), text(e, "tag"), text(e, "message"));
        const bool hasDetails = e.is_object() && e.contains("details") && !e["details"].is_null();
        if (hasDetails) out += QStringLiteral("Details: ") + text(e, "details") + QLatin1Char('\n');
    }
    // Runs over the finished text, so messages and details are both covered.
    return redactSecrets(out);
}

QString _getTranslatedLevel(const QString &level) {
    if (level == QLatin1String("INFO")) return QStringLiteral("Thông tin");
    if (level == QLatin1String("WARNING")) return QStringLiteral("Cảnh báo");
    if (level == QLatin1String("ERROR")) return QStringLiteral("Lỗi hệ thống");
    if (level == QLatin1String("DEBUG")) return QStringLiteral("Gỡ lỗi");
    return level;
}

// The "system" tag has no case of its own and gets "info" like an unknown tag.
QString _getIconForTag(const QString &tag) {
    if (tag == QLatin1String("auth")) return QStringLiteral("lock");
    if (tag == QLatin1String("order")) return QStringLiteral("restaurant");
    if (tag == QLatin1String("checkout")) return QStringLiteral("payments");
    if (tag == QLatin1String("settings")) return QStringLiteral("settings");
    if (tag == QLatin1String("printer")) return QStringLiteral("print");
    return QStringLiteral("info");
}

} // namespace app::logs
