/*
 * Keeps the fixed module labels and action permissions, and derives from them the texts, chips and
 * groups that the permissions tab draws. Each table is a function-local static, built on the first
 * call and handed out by reference, so callers share one copy. The groups are computed once from
 * the action table, so a row added there reaches its group without a second edit. Row order is
 * display order for the groups and their permissions.
 */
#include "modules/staff/PermissionTables.h"

#include "core/services/staff/StaffService.h"

#include <QPair>

namespace app::staff {

namespace {

// The size of this table is also the denominator of the module count, so a new row changes the
// text on every role card.
const QList<QPair<QString, QString>> &moduleLabels() {
    static const QList<QPair<QString, QString>> table = {
        {QStringLiteral("pos"), QStringLiteral("Bán hàng")},
        {QStringLiteral("kho"), QStringLiteral("Kho")},
        {QStringLiteral("kho_pro"), QStringLiteral("Kho CN")},
        {QStringLiteral("ban"), QStringLiteral("Bàn")},
        {QStringLiteral("kitchen"), QStringLiteral("Bếp")},
        {QStringLiteral("finance"), QStringLiteral("Thu chi")},
        {QStringLiteral("report"), QStringLiteral("Báo cáo")},
        {QStringLiteral("loyalty"), QStringLiteral("Điểm")},
        {QStringLiteral("staff"), QStringLiteral("Nhân viên")},
        {QStringLiteral("chamcong"), QStringLiteral("Chấm công")},
        {QStringLiteral("tinhluong"), QStringLiteral("Lương")},
        {QStringLiteral("tarq_ops"), QStringLiteral("Vận hành")},
    };
    return table;
}

constexpr int kChipCount = 5;

} // namespace

// A linear, case-sensitive search: "kho" gives "Kho", while a key that is not listed, such as
// "KHO", comes back as it is, so it can still be shown.
QString moduleLabel(const QString &key) {
    for (const auto &row : moduleLabels())
        if (row.first == key) return row.second;
    return key;
}

int moduleTableSize() { return int(moduleLabels().size()); }

// Counts the entries as given, without removing duplicates or unknown keys, so thirteen entries
// would read "13/12 module".
QString moduleCountText(const QStringList &modules) {
    return QStringLiteral("%1/%2 module").arg(modules.size()).arg(moduleTableSize());
}

ModuleChips moduleChips(const QStringList &modules) {
    ModuleChips chips;
    // mid() takes what there is when fewer than five keys are given. Seven keys give five labels
    // here and "+2" below; five keys leave `more` empty, which tells the card to draw no extra
    // chip.
    for (const QString &key : modules.mid(0, kChipCount)) chips.labels.append(moduleLabel(key));
    if (modules.size() > kChipCount) chips.more = QStringLiteral("+%1").arg(modules.size() - kChipCount);
    return chips;
}

// The group text of a row is what actionPermissionGroups matches on, so it must be spelled the
// same in all rows of a group; another spelling starts a new group.
const QList<ActionPermission> &actionPermissionTable() {
    static const QList<ActionPermission> table = {
        {QStringLiteral("pos.cancel_bill"), QStringLiteral("Huỷ đơn hàng"), QStringLiteral("Cho phép huỷ bill đã tạo"),
         QStringLiteral("POS")},
        {QStringLiteral("pos.apply_discount"), QStringLiteral("Áp dụng giảm giá"),
         QStringLiteral("Giảm giá thủ công trên bill"), QStringLiteral("POS")},
        {QStringLiteral("pos.edit_price"), QStringLiteral("Sửa giá bán"),
         QStringLiteral("Đổi giá sản phẩm lúc tính tiền"), QStringLiteral("POS")},
        {QStringLiteral("pos.view_history"), QStringLiteral("Xem lịch sử đơn"),
         QStringLiteral("Xem toàn bộ đơn hàng cũ"), QStringLiteral("POS")},
        {QStringLiteral("pos.checkout"), QStringLiteral("Thanh toán hoá đơn"),
         QStringLiteral("Bấm nút thanh toán & in hoá đơn"), QStringLiteral("POS")},
        {QStringLiteral("ban.manage_structure"), QStringLiteral("Thêm/Sửa bàn & khu vực"),
         QStringLiteral("Quản lý danh sách bàn và khu vực"), QStringLiteral("Quản lý bàn")},
        {QStringLiteral("kho.edit_quantity"), QStringLiteral("Sửa số lượng tồn"),
         QStringLiteral("Chỉnh tồn kho thủ công"), QStringLiteral("Kho")},
        {QStringLiteral("kho.delete_item"), QStringLiteral("Xoá sản phẩm kho"),
         QStringLiteral("Xoá vĩnh viễn khỏi kho"), QStringLiteral("Kho")},
        {QStringLiteral("finance.view_all"), QStringLiteral("Xem toàn bộ thu chi"),
         QStringLiteral("Xem doanh thu & chi phí"), QStringLiteral("Thu Chi")},
        {QStringLiteral("report.view"), QStringLiteral("Xem báo cáo doanh thu"), QStringLiteral("Xem KPI, thống kê"),
         QStringLiteral("Báo Cáo")},
    };
    return table;
}

const QList<ActionPermissionGroup> &actionPermissionGroups() {
    static const QList<ActionPermissionGroup> groups = [] {
        QList<ActionPermissionGroup> out;
        for (const ActionPermission &p : actionPermissionTable()) {
            // Searched by name, so the rows of a group need not stand together. The first "pos."
            // row finds nothing and creates "POS", the next four join it, and
            // "ban.manage_structure" opens the second group.
            auto it = std::find_if(out.begin(), out.end(), [&](const auto &g) { return g.name == p.group; });
            if (it == out.end()) {
                out.append({p.group, {}});
                // append() may move the list's storage and invalidate the iterator, so it is
                // fetched again and points to the group just added.
                it = out.end() - 1;
            }
            it->permissions.append(p);
        }
        return out;
    }();
    return groups;
}

bool holdsAllActions(const QString &roleName) {
    // Compared after canonicalRole has mapped the name, so that function decides which role names
    // pass; this one knows a single canonical name.
    return StaffService::canonicalRole(roleName) == QLatin1String("manager");
}

} // namespace app::staff
