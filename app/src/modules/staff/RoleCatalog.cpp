/*
 * Supplies the fixed choices for setting up a role: the modules it can open, the pictures it can
 * carry and ready-made templates. Each list is built on its first request and then handed out by
 * const reference, so callers share one copy whose order stays the same. One icon table feeds both
 * the key list and the glyph lookup, which keeps the two in step. Templates name icons and modules
 * by key alone and nothing checks those keys here, so a new template has to use keys that exist in
 * the other two lists.
 */
#include "modules/staff/RoleCatalog.h"

#include "core/theme/AppColors.h"

#include <QHash>

namespace app::roles {

// The key is what a role's module list holds, while label and picture are only for display.
// Changing a label is harmless to stored roles; changing a key leaves roles that hold the old one
// without a match. The order matters too: role cards lay out their tiles in it and later find each
// tile's entry by position.
const QList<ModuleEntry> &moduleCatalogue() {
    static const QList<ModuleEntry> list = {
        {QStringLiteral("pos"), QStringLiteral("Bán hàng"), QStringLiteral("🧾")},
        {QStringLiteral("kho"), QStringLiteral("Kho hàng"), QStringLiteral("📦")},
        {QStringLiteral("kho_pro"), QStringLiteral("Kho CN"), QStringLiteral("📋")},
        {QStringLiteral("ban"), QStringLiteral("Quản lý bàn"), QStringLiteral("🪑")},
        {QStringLiteral("kitchen"), QStringLiteral("Bếp"), QStringLiteral("🔥")},
        {QStringLiteral("finance"), QStringLiteral("Thu chi"), QStringLiteral("👛")},
        {QStringLiteral("report"), QStringLiteral("Báo cáo"), QStringLiteral("📊")},
        {QStringLiteral("loyalty"), QStringLiteral("Điểm thưởng"), QStringLiteral("⭐")},
        {QStringLiteral("staff"), QStringLiteral("Nhân viên"), QStringLiteral("👥")},
        {QStringLiteral("chamcong"), QStringLiteral("Chấm công"), QStringLiteral("👆")},
        {QStringLiteral("tinhluong"), QStringLiteral("Tính lương"), QStringLiteral("💵")},
        {QStringLiteral("tarq_ops"), QStringLiteral("Vận Hành"), QStringLiteral("✅")},
    };
    return list;
}

namespace {

// A list of pairs rather than a hash, because the icon picker shows the keys in this order. The
// "badge" row has to stay first, since iconGlyph falls back to whatever stands there. Keys should
// stay distinct: a repeated one would appear twice in the picker, while the lookup would only
// reach the first.
const QList<QPair<QString, QString>> &iconTable() {
    static const QList<QPair<QString, QString>> table = {
        {QStringLiteral("badge"), QStringLiteral("🪪")},          {QStringLiteral("manage_accounts"), QStringLiteral("👤")},
        {QStringLiteral("support_agent"), QStringLiteral("🎧")},  {QStringLiteral("security"), QStringLiteral("🛡")},
        {QStringLiteral("supervisor"), QStringLiteral("🧑‍💼")},   {QStringLiteral("person"), QStringLiteral("🙂")},
        {QStringLiteral("people"), QStringLiteral("👥")},         {QStringLiteral("groups"), QStringLiteral("👪")},
        {QStringLiteral("kitchen"), QStringLiteral("🔥")},        {QStringLiteral("local_cafe"), QStringLiteral("☕")},
        {QStringLiteral("restaurant"), QStringLiteral("🍴")},     {QStringLiteral("room_service"), QStringLiteral("🛎")},
        {QStringLiteral("lunch_dining"), QStringLiteral("🍔")},   {QStringLiteral("bakery"), QStringLiteral("🥐")},
        {QStringLiteral("ramen"), QStringLiteral("🍜")},          {QStringLiteral("wine_bar"), QStringLiteral("🍷")},
        {QStringLiteral("local_bar"), QStringLiteral("🍸")},      {QStringLiteral("icecream"), QStringLiteral("🍦")},
        {QStringLiteral("cake"), QStringLiteral("🎂")},           {QStringLiteral("point_of_sale"), QStringLiteral("🧾")},
        {QStringLiteral("store"), QStringLiteral("🏪")},          {QStringLiteral("storefront"), QStringLiteral("🏬")},
        {QStringLiteral("shopping_cart"), QStringLiteral("🛒")},  {QStringLiteral("receipt"), QStringLiteral("📜")},
        {QStringLiteral("payments"), QStringLiteral("💵")},       {QStringLiteral("local_atm"), QStringLiteral("🏧")},
        {QStringLiteral("inventory"), QStringLiteral("📦")},      {QStringLiteral("warehouse"), QStringLiteral("🏭")},
        {QStringLiteral("delivery"), QStringLiteral("🛵")},       {QStringLiteral("local_shipping"), QStringLiteral("🚚")},
        {QStringLiteral("table_bar"), QStringLiteral("🪑")},      {QStringLiteral("chair"), QStringLiteral("💺")},
        {QStringLiteral("cleaning_services"), QStringLiteral("🧹")}, {QStringLiteral("build"), QStringLiteral("🔧")},
        {QStringLiteral("handyman"), QStringLiteral("🛠")},       {QStringLiteral("plumbing"), QStringLiteral("🪠")},
        {QStringLiteral("electrical"), QStringLiteral("⚡")},     {QStringLiteral("computer"), QStringLiteral("💻")},
        {QStringLiteral("design_services"), QStringLiteral("📐")}, {QStringLiteral("brush"), QStringLiteral("🖌")},
        {QStringLiteral("music_note"), QStringLiteral("🎵")},     {QStringLiteral("fitness"), QStringLiteral("🏋")},
        {QStringLiteral("star"), QStringLiteral("⭐")},           {QStringLiteral("diamond"), QStringLiteral("💎")},
        {QStringLiteral("emoji_events"), QStringLiteral("🏆")},   {QStringLiteral("school"), QStringLiteral("🎓")},
        {QStringLiteral("medical"), QStringLiteral("🩺")},        {QStringLiteral("sports"), QStringLiteral("⚽")},
    };
    return table;
}

} // namespace

const QStringList &iconKeys() {
    // The lambda runs once, on the first call, and copies the key column, so a row added to the
    // icon table appears here without a second edit.
    static const QStringList keys = [] {
        QStringList out;
        for (const auto &p : iconTable()) out.append(p.first);
        return out;
    }();
    return keys;
}

QString iconGlyph(const QString &key) {
    for (const auto &p : iconTable())
        if (p.first == key) return p.second;
    // Reached for an empty key or one the table lacks, such as "forklift". The table must not be
    // empty, as front() needs a first row.
    return iconTable().front().second;
}

namespace {
// Stored with the role as "#RRGGBB".
QString hexText(QRgb rgb) { return AppColors::color(rgb).name(QColor::HexRgb).toUpper(); }
} // namespace

// The module lists become the starting rights of the created role: "Thu ngân" opens two of the
// twelve modules, "Quản lý" six, and "Bảo vệ" starts with none.
const QList<RoleTemplate> &templates() {
    namespace colour = AppColors::roleTemplate;
    // hexText leaves out the alpha part and turns Qt's lower-case hex digits into capitals, so
    // each template carries its colour as text, in the form in which it is stored with the role.
    static const QList<RoleTemplate> list = {
        {QStringLiteral("Thu ngân"), QStringLiteral("point_of_sale"), hexText(colour::cashier),
         {QStringLiteral("pos"), QStringLiteral("ban")}},
        {QStringLiteral("Phục vụ"), QStringLiteral("room_service"), hexText(colour::waiter),
         {QStringLiteral("ban"), QStringLiteral("kitchen")}},
        {QStringLiteral("Bếp"), QStringLiteral("kitchen"), hexText(colour::kitchen), {QStringLiteral("kitchen")}},
        {QStringLiteral("Kho hàng"), QStringLiteral("inventory"), hexText(colour::stock), {QStringLiteral("kho")}},
        {QStringLiteral("Quản lý"), QStringLiteral("manage_accounts"), hexText(colour::manager),
         {QStringLiteral("pos"), QStringLiteral("kho"), QStringLiteral("ban"), QStringLiteral("kitchen"),
          QStringLiteral("finance"), QStringLiteral("report")}},
        {QStringLiteral("Barista"), QStringLiteral("local_cafe"), hexText(colour::barista),
         {QStringLiteral("pos"), QStringLiteral("ban")}},
        {QStringLiteral("Bảo vệ"), QStringLiteral("security"), hexText(colour::guard), {}},
        {QStringLiteral("Giao hàng"), QStringLiteral("delivery"), hexText(colour::delivery), {QStringLiteral("pos")}},
    };
    return list;
}

} // namespace app::roles
