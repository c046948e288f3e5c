/*
 * Plain functions that offer the zone form's choices, turn colours into text and back, and work
 * out sort orders and names for new entries. They keep no state besides constant lists built on
 * first use. For more than one table, batchPreview takes its names from batchTableNames, so the
 * preview shows what a batch creates.
 */
#include "modules/ban/rules/StructureRules.h"

#include <algorithm>

namespace app::ban {

const QList<qint64> &zoneColorChoices() {
    static const QList<qint64> colors = {0xFF1C2151, 0xFFFF6B35, 0xFF22C55E, 0xFF3B82F6, 0xFFA855F7,
                                         0xFF14B8A6, 0xFFF43F5E, 0xFF64748B, 0xFFD97706, 0xFF059669};
    return colors;
}

const QList<int> &zoneIconChoices() {
    static const QList<int> icons = {0xE318, 0xE1A7, 0xE7F4, 0xE838, 0xE56C,
                                     0xE555, 0xE51C, 0xE0DA, 0xE01A, 0xE206};
    return icons;
}

QString colorToHex(qint64 argb) { return _intToHex(argb); }

qint64 colorFromHex(const QString &hex) {
    QString digits = hex.trimmed();
    if (!digits.startsWith(QLatin1Char('#'))) return kNewZoneColor;
    digits = digits.mid(1);
    bool ok = false;
    const qint64 rgb = digits.toLongLong(&ok, 16);
    // The length is checked as well as the parse: "#FF6B35" gives 0xFFFF6B35, while "#FFF" parses
    // but still falls back to kNewZoneColor.
    if (!ok || digits.size() != 6) return kNewZoneColor;
    return 0xFF000000LL | rgb;
}

int nextZoneSortOrder(const QList<BanZoneModel> &zones) {
    if (zones.isEmpty()) return 0;
    // Starting from the first zone and not from 0 keeps negative orders right: -5 and -3 give -2.
    int highest = zones.first().sortOrder;
    for (const BanZoneModel &z : zones) highest = std::max(highest, z.sortOrder);
    return highest + 1;
}

int nextTableSortOrder(const QList<BanTableModel> &tables, const QString &zoneId) {
    bool any = false;
    int highest = 0;
    for (const BanTableModel &t : tables) {
        // Inactive tables don't count: active orders 2 and 4 beside an inactive 9 give 5.
        if (t.zoneId != zoneId || !t.isActive) continue;
        highest = any ? std::max(highest, t.sortOrder) : t.sortOrder;
        any = true;
    }
    return any ? highest + 1 : 0;
}

QString tableBaseName(const QString &typed) {
    const QString name = typed.trimmed();
    return name.isEmpty() ? QStringLiteral("Bàn") : name;
}

QStringList batchTableNames(const QString &typed, int count) {
    const QString base = tableBaseName(typed);
    // Zero and negative counts also give the one plain name, so the list is not empty.
    if (count <= 1) return {base};
    QStringList names;
    for (int i = 1; i <= count; ++i) names << base + QLatin1Char(' ') + QString::number(i);
    return names;
}

QString batchPreview(const QString &typed, int count) {
    if (count <= 1) return QStringLiteral("Tên bàn sẽ được dùng nguyên vd: \"Bàn 5\"");
    QStringList quoted;
    for (const QString &n : batchTableNames(typed, count)) quoted << QLatin1Char('"') + n + QLatin1Char('"');
    return QStringLiteral("Sẽ tạo: ") + quoted.join(QStringLiteral(", "));
}

const QList<int> &batchChoices() {
    static const QList<int> choices = {1, 2, 3, 5, 10, 15, 20, 30};
    return choices;
}

} // namespace app::ban
