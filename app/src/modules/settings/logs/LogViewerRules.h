#pragma once
// The activity log viewer's rules: its choosers, the time window it asks for, the staff choices and the text it
// copies. Pure functions.
#include <velico/Json.h>

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>

namespace app::logs {

inline const QString kAll = QStringLiteral("Tất cả");

struct LevelChoice {
    QString label;
    std::optional<QString> value; // none: no filter
};
struct TagChoice {
    QString key; // "Tất cả": no filter
    QString label;
};
const QList<LevelChoice> &levelChoices();
const QList<TagChoice> &tagChoices();

// The window of a fetch: from the start date at the start time (seconds 0) to the end date at the end time's last
// instant (hh:mm:59.999), local time, as UTC ISO-8601 with three fraction digits and "Z".
QPair<QString, QString> logWindow(QDate from, QDate to, QTime start, QTime end);

// "Tất cả" and every non-empty name once, sorted in code-unit order ("Tất cả" among them).
QStringList staffChoices(const QStringList &names);

// `created_at` text in local time "yyyy-MM-dd HH:mm:ss.zzz", plus the microseconds when they are not zero.
QString copyTime(const Json &createdAt);
// The clipboard text of the shown entries: one line per entry, a "Details: " line when details are not null,
// with tokens, keys and digests hidden.
QString copyText(const QList<Json> &entries);

// The list's time: local "HH:mm:ss - dd/MM/yyyy".
QString listTime(const Json &createdAt);
// "INFO" → "Thông tin", "WARNING" → "Cảnh báo", "ERROR" → "Lỗi hệ thống", "DEBUG" → "Gỡ lỗi", others as stored.
QString _getTranslatedLevel(const QString &level);
// The line icon of a tag: "lock", "restaurant", "payments", "settings", "print"; "info" for any other.
QString _getIconForTag(const QString &tag);

// A column's text ("" for null or missing; other values as JSON).
QString text(const Json &row, const char *column);

} // namespace app::logs
