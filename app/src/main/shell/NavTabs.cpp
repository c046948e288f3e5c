/*
 * Defines the fixed tabs and works out which four of them the bottom bar shows. Owners and
 * managers get their stored slots, filtered by what is allowed and filled up to four; other
 * members get a fixed layout with one tab chosen from their allowed set. The clock-in gate is
 * decided here too, from the session and the tab number alone.
 */
#include "main/shell/NavTabs.h"

#include "core/theme/AppColors.h"
#include "core/utils/NameText.h"

#include <algorithm>

namespace app::NavTabs {

const QList<NavTab> &catalog() {
    namespace accent = AppColors::tabAccent;
    // tab() looks entries up by position, so each entry must stand at the place equal to its
    // index, and kCount must match the length of the list.
    static const QList<NavTab> tabs = {
        {0, QStringLiteral("Trang chủ"), QStringLiteral("home"), {}, accent::home},
        {1, QStringLiteral("Bán hàng"), QStringLiteral("cart"), QStringLiteral("pos"), accent::sales},
        {2, QStringLiteral("Kho"), QStringLiteral("boxes"), QStringLiteral("kho"), accent::stock},
        {3, QStringLiteral("Thu Chi"), QStringLiteral("wallet"), QStringLiteral("finance"), accent::finance},
        {4, QStringLiteral("Khách Hàng - Giảm Giá - Khuyến mãi"), QStringLiteral("loyalty"), QStringLiteral("loyalty"),
         accent::loyalty},
        {5, QStringLiteral("Báo cáo"), QStringLiteral("bar_chart"), QStringLiteral("report"), accent::report},
        {6, QStringLiteral("Cài đặt"), QStringLiteral("settings"), {}, accent::settings},
        {7, QStringLiteral("Bàn"), QStringLiteral("table"), QStringLiteral("ban"), accent::tables},
        {8, QStringLiteral("Bếp"), QStringLiteral("flame"), QStringLiteral("kitchen"), accent::kitchen},
        {9, QStringLiteral("Nhân viên"), QStringLiteral("badge"), QStringLiteral("staff"), accent::staff},
        {10, QStringLiteral("Chấm công"), QStringLiteral("fingerprint"), QStringLiteral("chamcong"), accent::timeClock},
        {11, QStringLiteral("Kho CN"), QStringLiteral("menu_book"), QStringLiteral("kho_pro"), accent::recipes},
        {12, QStringLiteral("Tính lương"), QStringLiteral("payments"), QStringLiteral("tinhluong"), accent::payroll},
        {13, QStringLiteral("Vận Hành"), QStringLiteral("checklist"), QStringLiteral("tarq_ops"), accent::ops},
        // Tab 14 has no accent of its own: the deep navy.
        {14, QStringLiteral("Nhật ký"), QStringLiteral("history"), {}, accent::log},
    };
    return tabs;
}

const NavTab &tab(int index) { return catalog().at(index >= 0 && index < kCount ? index : 0); }

std::optional<int> tabForModule(const QString &word) {
    // Tabs 0, 6 and 14 have an empty moduleKey; without this test an empty word would match tab 0.
    if (word.isEmpty()) return std::nullopt;
    for (const NavTab &t : catalog())
        if (t.moduleKey == word) return t.index;
    return std::nullopt;
}

QSet<int> allTabs() {
    QSet<int> all;
    for (int i = 0; i < kCount; ++i) all.insert(i);
    return all;
}

// QSet has no defined order; callers that pick the lowest tab or fill slots rely on this ascending
// list for a stable result.
QList<int> sorted(const QSet<int> &tabs) {
    QList<int> list(tabs.begin(), tabs.end());
    std::sort(list.begin(), list.end());
    return list;
}

// Slots {7} with allowed {0, 6, 7, 13} become {7, 0, 6, 13}. Slots {} with allowed {0, 6} become
// {0, 6} and then {0, 6, 0, 0}. The emptiness test keeps first() from being called on an empty
// list, and mid() cuts anything past four.
QList<int> padSlots(const QList<int> &slotList, const QSet<int> &allowed) {
    QList<int> out = slotList;
    for (int t : sorted(allowed)) {
        if (out.size() >= 4) break;
        if (!out.contains(t)) out << t;
    }
    while (!out.isEmpty() && out.size() < 4) out << out.first();
    return out.mid(0, 4);
}

// Compares the raw text, case included: a role stored as "Owner" without the owner flag gets fixed
// slots.
bool hasFixedSlots(bool isOwner, const QString &rawRole) {
    return !isOwner && rawRole != QLatin1String("owner") && rawRole != QLatin1String("manager");
}

QList<int> fixedSlots(const QSet<int> &allowed) {
    int x = kSettings;
    // The list is ascending, so the first hit is the lowest. Allowed {0, 6, 7, 8, 13} gives {0, 6,
    // 7, 13}; allowed {0, 6, 13} has no hit and gives {0, 6, 6, 13}.
    for (int t : sorted(allowed)) {
        if (t != kDashboard && t != kSettings && t != kOps) {
            x = t;
            break;
        }
    }
    return {kDashboard, kSettings, x, kOps};
}

QList<int> barSlots(const QSet<int> &allowed, const QList<int> &stored, bool isOwner, const QString &rawRole) {
    if (hasFixedSlots(isOwner, rawRole)) return fixedSlots(allowed);
    // Stored slots may name tabs the member has since lost; these are dropped, the rest keep their
    // order, and padSlots fills the gaps from the end.
    QList<int> kept;
    for (int s : stored)
        if (allowed.contains(s)) kept << s;
    return padSlots(kept, allowed);
}

bool gateApplies(const std::optional<SessionData> &session, int tab) {
    if (!session || session->isOwner) return false;
    const QString &role = session->role;
    if (role == QLatin1String("owner") || role == QLatin1String("manager")) return false;
    // The Vietnamese role name is compared in lower case, unlike the two exact comparisons above.
    if (nameKey(role).toLower() == QStringLiteral("quản lý")) return false;
    // The time clock has to stay open, or a gated member could not reach the place to clock in.
    return tab != kDashboard && tab != kTimeClock;
}

} // namespace app::NavTabs
