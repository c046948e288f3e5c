#pragma once
// The rules of zone and table editing, by themselves: the offered colours and icons, colour texts, new sort
// orders and the names of a batch of tables.
#include "modules/ban/models/BanTableModel.h"
#include "modules/ban/models/BanZoneModel.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace app::ban {

// The ten zone colours (ARGB) and ten zone icon codes the zone form offers, in order.
const QList<qint64> &zoneColorChoices();
const QList<int> &zoneIconChoices();
// The form's starting colour and icon of a new zone.
inline constexpr qint64 kNewZoneColor = 0xFF1C2151;
inline constexpr int kNewZoneIcon = 0xE318;

// "#RRGGBB" of an ARGB colour (the alpha dropped, upper case).
QString colorToHex(qint64 argb);
// The form's "#RRGGBB" as an opaque ARGB colour; absent or unreadable text gives the navy.
qint64 colorFromHex(const QString &hex);

// A new zone comes after the highest sort order of the listed zones (0 with none).
int nextZoneSortOrder(const QList<BanZoneModel> &zones);
// The first sort order of new tables in a zone: after the highest of the zone's active tables (0 with none).
int nextTableSortOrder(const QList<BanTableModel> &tables, const QString &zoneId);

// The base name of new tables: the name trimmed, "Bàn" when that leaves nothing.
QString tableBaseName(const QString &typed);
// The names a batch creates: the base name alone for one table, else "<base> 1" … "<base> <count>".
QStringList batchTableNames(const QString &typed, int count);
// The form's line under the batch counter.
QString batchPreview(const QString &typed, int count);

// The quick batch counts.
const QList<int> &batchChoices();

} // namespace app::ban
