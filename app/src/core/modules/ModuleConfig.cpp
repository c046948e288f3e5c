/*
 * Holds two fixed tables, the module catalogue and the dashboard tiles, and finds entries in them
 * by key. Each table is built on the first call and then shared by reference, while the
 * single-entry lookups hand back a copy or nullopt. Nothing but the key joins the two: the same 14
 * keys stand in both, in a different order and with some different titles. A module that is added,
 * renamed or removed therefore needs the same change in both tables.
 */
#include "core/modules/ModuleConfig.h"

namespace app {

// Entries fill ModuleConfig by position: id, name, icon, order, isActive. The first three are all
// QString, so swapping two of them still compiles. The order numbers are written by hand and have
// a gap: tarq_ops is 12 and log_viewer is 14.
const QList<ModuleConfig> &moduleCatalog() {
    static const QList<ModuleConfig> catalog = {
        {QStringLiteral("pos"), QStringLiteral("Bán hàng"), QStringLiteral("🛒"), 0, true},
        {QStringLiteral("table"), QStringLiteral("Quản lý Bàn"), QStringLiteral("🪑"), 1, false},
        {QStringLiteral("kitchen"), QStringLiteral("Bếp"), QStringLiteral("🔥"), 2, false},
        {QStringLiteral("bill_printer"), QStringLiteral("In Hoá Đơn"), QStringLiteral("🖨️"), 3, false},
        {QStringLiteral("kho"), QStringLiteral("Kho hàng"), QStringLiteral("📦"), 4, false},
        {QStringLiteral("kho_pro"), QStringLiteral("Kho Chuyên Nghiệp"), QStringLiteral("🍽️"), 5, false},
        {QStringLiteral("finance"), QStringLiteral("Thu Chi"), QStringLiteral("💰"), 6, false},
        {QStringLiteral("loyalty"), QStringLiteral("Khách hàng"), QStringLiteral("🏆"), 7, false},
        {QStringLiteral("staff"), QStringLiteral("Nhân viên"), QStringLiteral("👥"), 8, false},
        {QStringLiteral("report"), QStringLiteral("Báo cáo"), QStringLiteral("📊"), 9, false},
        {QStringLiteral("chamcong"), QStringLiteral("Chấm công"), QStringLiteral("🖐️"), 10, true},
        {QStringLiteral("tinhluong"), QStringLiteral("Tính Lương"), QStringLiteral("💵"), 11, true},
        {QStringLiteral("tarq_ops"), QStringLiteral("Vận Hành"), QStringLiteral("📋"), 12, false},
        {QStringLiteral("log_viewer"), QStringLiteral("Nhật Ký Log"), QStringLiteral("📝"), 14, true},
    };
    return catalog;
}

// Linear search in which the first match wins, so ids must stay unique. The comparison is
// case-sensitive: "kho" finds the fifth entry, "Kho" finds none. The result is a copy, so changing
// it leaves the catalogue as it was.
std::optional<ModuleConfig> catalogModule(const QString &key) {
    for (const ModuleConfig &m : moduleCatalog())
        if (m.id == key) return m;
    return std::nullopt;
}

// Derived from the isActive flags of the catalogue, so a flag changed there changes this list too.
// The keys come out in catalogue order.
QStringList alwaysActiveModuleKeys() {
    QStringList keys;
    for (const ModuleConfig &m : moduleCatalog())
        if (m.isActive) keys << m.id;
    return keys;
}

// Colours are written as 0xRRGGBB without an alpha byte. ModuleTileData::qcolor() goes through
// QColor::fromRgb, which ignores alpha and gives an opaque colour: 0xEA580C becomes red 234, green
// 88, blue 12. Reading the same number with fromRgba would make the tile fully transparent. Each
// route is a slash followed by the tile's key.
const QList<ModuleTileData> &moduleTileRegistry() {
    static const QList<ModuleTileData> tiles = {
        {QStringLiteral("pos"), QStringLiteral("Bán hàng"), QStringLiteral("Tạo đơn nhanh"), QStringLiteral("storefront"),
         0xEA580C, QStringLiteral("/pos")},
        {QStringLiteral("kho"), QStringLiteral("Kho hàng"), QStringLiteral("Tồn kho & nhập"), QStringLiteral("inventory"),
         0x7C3AED, QStringLiteral("/kho")},
        {QStringLiteral("finance"), QStringLiteral("Thu Chi"), QStringLiteral("Dòng tiền"), QStringLiteral("wallet"),
         0x059669, QStringLiteral("/finance")},
        {QStringLiteral("report"), QStringLiteral("Báo cáo"), QStringLiteral("Phân tích KPI"), QStringLiteral("bar_chart"),
         0x2563EB, QStringLiteral("/report")},
        {QStringLiteral("loyalty"), QStringLiteral("Khách Hàng - Giảm Giá - Khuyến mãi"),
         QStringLiteral("Tích điểm, ví thành viên & mã voucher"), QStringLiteral("card_giftcard"), 0xDB2777,
         QStringLiteral("/loyalty")},
        {QStringLiteral("table"), QStringLiteral("Bàn"), QStringLiteral("Quản lý bàn"), QStringLiteral("table"),
         0x0D9488, QStringLiteral("/table")},
        {QStringLiteral("kitchen"), QStringLiteral("Phiếu bếp"), QStringLiteral("Kanban bếp"), QStringLiteral("flame"),
         0xEA580C, QStringLiteral("/kitchen")},
        {QStringLiteral("staff"), QStringLiteral("Nhân viên"), QStringLiteral("Ca làm việc"), QStringLiteral("badge"),
         0xDC2626, QStringLiteral("/staff")},
        {QStringLiteral("chamcong"), QStringLiteral("Chấm công"), QStringLiteral("Vào / Ra ca"), QStringLiteral("fingerprint"),
         0x0284C7, QStringLiteral("/chamcong")},
        {QStringLiteral("kho_pro"), QStringLiteral("Kho Chuyên Nghiệp"), QStringLiteral("Định lượng nhà hàng"),
         QStringLiteral("menu_book"), 0x9333EA, QStringLiteral("/kho_pro")},
        {QStringLiteral("tinhluong"), QStringLiteral("Tính Lương"), QStringLiteral("Kỳ lương & phiếu"), QStringLiteral("payments"),
         0x0F766E, QStringLiteral("/tinhluong")},
        {QStringLiteral("tarq_ops"), QStringLiteral("Vận Hành"), QStringLiteral("Checklist công việc"), QStringLiteral("checklist"),
         0x7C3AED, QStringLiteral("/tarq_ops")},
        {QStringLiteral("bill_printer"), QStringLiteral("In Hoá Đơn"), QStringLiteral("Thiết kế & in bill"), QStringLiteral("print"),
         0x4338CA, QStringLiteral("/bill_printer")},
        {QStringLiteral("log_viewer"), QStringLiteral("Nhật Ký Log"), QStringLiteral("Theo dõi nhật ký sử dụng ứng dụng velico"),
         QStringLiteral("history"), 0x0EA5E9, QStringLiteral("/log_viewer")},
    };
    return tiles;
}

// Accepts a catalogue id as it is, since both tables use the same keys. An unknown key gives
// nullopt, so test the result before reading it.
std::optional<ModuleTileData> moduleTile(const QString &key) {
    for (const ModuleTileData &t : moduleTileRegistry())
        if (t.key == key) return t;
    return std::nullopt;
}

} // namespace app
