/*
 * Decides whether two modifier texts mean the same choice, so that the order of the elements and
 * their names or prices make no difference. Each text is parsed into a sorted list of keys and the
 * lists are compared; when either text is not a JSON array, the comparison falls back to the plain
 * text.
 */
#include "modules/ban/models/ModifierSet.h"

#include "modules/ban/models/NaturalOrder.h"

#include <velico/Json.h>

#include <QStringList>
#include <algorithm>

namespace app::ban {

namespace {

// A member as key text: a string as it is, another value as JSON writes it, the fallback when missing or null.
QString memberText(const Json &element, const char *member, const QString &fallback) {
    const auto it = element.find(member);
    if (it == element.end() || it->is_null()) return fallback;
    // A string is taken without its quotes, so the id "5" and the number 5 give the same key text.
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

// An element {"id":"a"} gives "modifier:a:1". No list means the text is not a JSON array, which
// differs from the empty list that "[]" gives.
std::optional<QStringList> sortedKeys(const QString &text) {
    Json list;
    try {
        list = Json::parse(text.toStdString());
    } catch (const std::exception &) {
        return std::nullopt;
    }
    if (!list.is_array()) return std::nullopt;
    QStringList keys;
    for (const Json &e : list) {
        if (!e.is_object()) {
            keys << QString();
            continue;
        }
        keys << memberText(e, "type", QStringLiteral("modifier")) + QLatin1Char(':') + memberText(e, "id", QString()) +
                    QLatin1Char(':') + memberText(e, "qty", QStringLiteral("1"));
    }
    // Sorting makes the comparison independent of order while keeping repeats, so a topping listed
    // twice does not equal the same topping listed once.
    std::sort(keys.begin(), keys.end(), [](const QString &x, const QString &y) { return compareCodeUnits(x, y) < 0; });
    return keys;
}

} // namespace

bool _areModifiersEqual(const std::optional<QString> &a, const std::optional<QString> &b) {
    const QString ta = a.value_or(QString()).trimmed();
    const QString tb = b.value_or(QString()).trimmed();
    // Blank texts are settled before parsing, so a blank text and "[]" count as different.
    if (ta.isEmpty() || tb.isEmpty()) return ta.isEmpty() && tb.isEmpty();
    const std::optional<QStringList> ka = sortedKeys(ta);
    const std::optional<QStringList> kb = sortedKeys(tb);
    if (ka && kb) return *ka == *kb;
    return ta == tb;
}

} // namespace app::ban
