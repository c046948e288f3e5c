/*
 * Decides where a party can move and how far the kitchen has got with a table, and builds the
 * texts for cancelling and decreasing. The functions keep no state besides constant reason lists.
 * tableIsCooking applies kitchenStarted to each row that is not cancelled, so both share one idea
 * of "started".
 */
#include "modules/ban/rules/VoidRules.h"

#include "modules/ban/models/NaturalOrder.h"
#include "modules/ban/rules/FloorRules.h"
#include "modules/ban/rules/SessionRows.h"

#include <algorithm>
#include <cmath>

namespace app::ban {

QList<BanTableModel> transferTargets(const QList<BanTableModel> &tables, const QList<BanZoneModel> &zones,
                                     const QString &currentTableId, const QString &zoneFilter) {
    QList<BanTableModel> out;
    for (const BanTableModel &t : floorTables(tables, zones)) {
        if (t.id == currentTableId) continue;
        // kAllZones is compared as its label text, so zoneFilter holds either that label or a zone
        // id.
        if (zoneFilter != kAllZones && t.zoneId != zoneFilter) continue;
        out << t;
    }
    // Being stable, the sort leaves tables whose names compare equal in the order floorTables gave
    // them.
    std::stable_sort(out.begin(), out.end(),
                     [](const BanTableModel &a, const BanTableModel &b) { return compareNatural(a.name, b.name) < 0; });
    return out;
}

QString occupiedTargetText(const QString &tableName) {
    return QStringLiteral("⚠️ Bàn ") + tableName + QStringLiteral(" đang có khách, không thể chuyển sang.");
}

const QStringList &itemVoidReasons() {
    static const QStringList r{QStringLiteral("Khách đổi ý"), QStringLiteral("Nhân viên nhập nhầm"),
                               QStringLiteral("Hết món"), QStringLiteral("Khác")};
    return r;
}

const QStringList &tableCancelReasons() {
    static const QStringList r{QStringLiteral("Khách đổi ý"), QStringLiteral("Mở nhầm bàn"),
                               QStringLiteral("Gộp/Chuyển bàn"), QStringLiteral("Khác")};
    return r;
}

const QStringList &wastageReasons() {
    static const QStringList r{QStringLiteral("Khách bỏ trốn / bùng bill"), QStringLiteral("Bếp làm sai món / hỏng đồ"),
                               QStringLiteral("Nhân viên order nhầm đã nấu"), QStringLiteral("Khách đổi ý khi đang nấu"),
                               QStringLiteral("Lý do hao phí khác")};
    return r;
}

QString commitmentText(const QString &wastageReason) {
    return QStringLiteral("[HAO PHÍ - ") + wastageReason + QStringLiteral("] Đã ký cam kết chịu trách nhiệm");
}

bool kitchenStarted(const QString &kitchenStatus) {
    // The match is exact, so an empty or unknown status counts as not started.
    return kitchenStatus == ItemStatus::kCooking || kitchenStatus == ItemStatus::kDone;
}

bool tableIsCooking(const QList<BanSessionItemModel> &items) {
    // A table without rows, or with cancelled rows only, is not cooking.
    return std::any_of(items.begin(), items.end(),
                       [](const BanSessionItemModel &i) { return !i.isCancelled() && kitchenStarted(i.kitchenStatus); });
}

QString decreaseSummary(double current, int newQuantity) {
    // Zero and negative quantities both read as a full cancellation, which names the current
    // amount: 3 to 0 gives "Huỷ 3 phần".
    if (newQuantity < 1) return QStringLiteral("Huỷ ") + wholeQuantityText(current) + QStringLiteral(" phần");
    return wholeQuantityText(current) + QStringLiteral(" → ") + QString::number(newQuantity) + QStringLiteral(" phần");
}

QString decreaseDoneText(const QString &productName, double current, int newQuantity) {
    // The current amount is cut toward zero, not rounded: 2.7 shows as 2.
    return QStringLiteral("✏️ \"") + productName + QStringLiteral("\": ") + QString::number(qint64(std::trunc(current))) +
           QStringLiteral(" → ") + QString::number(newQuantity) + QStringLiteral(" phần");
}

} // namespace app::ban
