/*
 * Reads a store's named role and converts its two encoded columns: the module list, held as JSON
 * text, and the colour, held as hex text. Id, store and name are strict and throw, while
 * unreadable modules or colours fall back to an empty list or navy. The colour and module helpers
 * are free functions, usable without a role.
 */
#include "core/models/StoreRole.h"

#include "core/models/RowReader.h"

namespace app {

namespace {

QStringList textEntries(const Json &array) {
    QStringList out;
    for (const Json &v : array)
        if (v.is_string()) out.append(QString::fromStdString(v.get<std::string>()));
    return out;
}

} // namespace

std::optional<QStringList> modulesFromJsonText(const QString &text) {
    // Exceptions are turned off, so malformed text comes back as a discarded value and ends as
    // none.
    const Json parsed = Json::parse(text.toStdString(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array()) return std::nullopt;
    return textEntries(parsed);
}

QString modulesJsonText(const QStringList &modules) {
    Json array = Json::array();
    for (const QString &m : modules) array.push_back(m.toStdString());
    return QString::fromStdString(array.dump());
}

QColor colorFromHex(const QString &text) {
    QString hex = text;
    hex.remove(QLatin1Char('#'));
    bool ok = false;
    if (hex.isEmpty()) return QColor::fromRgba(0xFF1C2151u); // no colour text
    // "#1C2151" becomes FF1C2151, which just fits 32 bits. Eight digits such as 80FF0000 make ten
    // with the prefix, exceed the limit below and give navy.
    const qulonglong argb = (QStringLiteral("FF") + hex).toULongLong(&ok, 16);
    if (!ok || argb > 0xFFFFFFFFull) return QColor::fromRgba(0xFF1C2151u);
    QColor c = QColor::fromRgba(static_cast<QRgb>(argb));
    c.setAlpha(255);
    return c;
}

StoreRole StoreRole::fromMap(const Json &row) {
    const RowReader r(row, "store_roles");
    StoreRole role;
    role.id = r.requiredText("id");
    // Called for its check alone: a row without a store is rejected, but the id is not kept.
    r.requiredText("store_id");
    role.name = r.requiredText("name");
    role.icon = r.text("icon", QStringLiteral("badge"));
    role.color = r.text("color", QStringLiteral("#1C2151"));
    const auto it = row.find("modules");
    // Tested by hand, not through RowReader, so a `modules` value that is not text leaves the list
    // empty instead of throwing.
    if (it != row.end() && it->is_string()) {
        const QString text = QString::fromStdString(it->get<std::string>());
        if (!text.isEmpty()) role.modules = modulesFromJsonText(text).value_or(QStringList());
    }
    return role;
}

QColor StoreRole::colorValue() const { return colorFromHex(color); }

} // namespace app
