#pragma once
// The cancellation and transfer rules, by themselves: the transfer targets, the texts of the reason dialogs and
// of the messages, and when a table cancellation takes the stricter road.
#include "modules/ban/models/BanSessionItemModel.h"
#include "modules/ban/models/BanTableModel.h"
#include "modules/ban/models/BanZoneModel.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace app::ban {

// "Tất cả": every zone.
inline const QString kAllZones = QStringLiteral("Tất cả");

// The tables a party may move to: tables of the listed zones (the floor shows no other), not the current one,
// of the filtered zone unless kAllZones, in natural name order.
QList<BanTableModel> transferTargets(const QList<BanTableModel> &tables, const QList<BanZoneModel> &zones,
                                     const QString &currentTableId, const QString &zoneFilter);
// "⚠️ Bàn <name> đang có khách, không thể chuyển sang."
QString occupiedTargetText(const QString &tableName);

// The reasons of a dish cancellation or decrease, of a table cancellation, and of the commitment.
const QStringList &itemVoidReasons();
const QStringList &tableCancelReasons();
const QStringList &wastageReasons();
// "[HAO PHÍ - <reason>] Đã ký cam kết chịu trách nhiệm"
QString commitmentText(const QString &wastageReason);

// The kitchen has started a dish: "dang_lam" or "xong".
bool kitchenStarted(const QString &kitchenStatus);
// A table is cooking when one of its stored rows that is not cancelled has been started.
bool tableIsCooking(const QList<BanSessionItemModel> &items);

// The decrease dialog's second line: "Huỷ 3 phần" (to zero) or "3 → 1 phần".
QString decreaseSummary(double current, int newQuantity);
// The message after a decrease: "✏️ "Phở": 3 → 1 phần".
QString decreaseDoneText(const QString &productName, double current, int newQuantity);

} // namespace app::ban
