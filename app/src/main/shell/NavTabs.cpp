#include "main/shell/NavTabs.h"

#include <algorithm>

namespace app::NavTabs {

const QList<NavTab> &catalog() {
    static const QList<NavTab> tabs = {
        {0, QStringLiteral("Trang chủ"), QStringLiteral("home"), {}, 0xFF1C2151},
        {1, QStringLiteral("Bán hàng"), QStringLiteral("cart"), QStringLiteral("pos"), 0xFFE07B39},
        {2, QStringLiteral("Kho"), QStringLiteral("boxes"), QStringLiteral("kho"), 0xFF00796B},
        {3, QStringLiteral("Thu Chi"), QStringLiteral("wallet"), QStringLiteral("finance"), 0xFF2E7D32},
        {4, QStringLiteral("Khách Hàng - Giảm Giá - Khuyến mãi"), QStringLiteral("loyalty"), QStringLiteral("loyalty"),
         0xFFAD1457},
        {5, QStringLiteral("Báo cáo"), QStringLiteral("bar_chart"), QStringLiteral("report"), 0xFF6A1B9A},
        {6, QStringLiteral("Cài đặt"), QStringLiteral("settings"), {}, 0xFF455A64},
        {7, QStringLiteral("Bàn"), QStringLiteral("table"), QStringLiteral("ban"), 0xFFF57F17},
        {8, QStringLiteral("Bếp"), QStringLiteral("flame"), QStringLiteral("kitchen"), 0xFFC62828},
        {9, QStringLiteral("Nhân viên"), QStringLiteral("badge"), QStringLiteral("staff"), 0xFF1565C0},
        {10, QStringLiteral("Chấm công"), QStringLiteral("fingerprint"), QStringLiteral("chamcong"), 0xFF283593},
        {11, QStringLiteral("Kho CN"), QStringLiteral("menu_book"), QStringLiteral("kho_pro"), 0xFF00838F},
        {12, QStringLiteral("Tính lương"), QStringLiteral("payments"), QStringLiteral("tinhluong"), 0xFF558B2F},
        {13, QStringLiteral("Vận Hành"), QStringLiteral("checklist"), QStringLiteral("tarq_ops"), 0xFF4527A0},
        // Tab 14 has no accent of its own: the deep navy.
        {14, QStringLiteral("Nhật ký"), QStringLiteral("history"), {}, 0xFF1C2151},
    };
    return tabs;
}

const NavTab &tab(int index) { return catalog().at(index >= 0 && index < kCount ? index : 0); }

std::optional<int> tabForModule(const QString &word) {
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

QList<int> sorted(const QSet<int> &tabs) {
    QList<int> list(tabs.begin(), tabs.end());
    std::sort(list.begin(), list.end());
    return list;
}

QList<int> padSlots(const QList<int> &slotList, const QSet<int> &allowed) {
    QList<int> out = slotList;
    for (int t : sorted(allowed)) {
        if (out.size() >= 4) break;
        if (!out.contains(t)) out << t;
    }
    while (!out.isEmpty() && out.size() < 4) out << out.first();
    return out.mid(0, 4);
}

bool hasFixedSlots(bool isOwner, const QString &rawRole) {
    return !isOwner && rawRole != QLatin1String("owner") && rawRole != QLatin1String("manager");
}

QList<int> fixedSlots(const QSet<int> &allowed) {
    int x = kSettings;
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
    QList<int> kept;
    for (int s : stored)
        if (allowed.contains(s)) kept << s;
    return padSlots(kept, allowed);
}

bool gateApplies(const std::optional<SessionData> &session, int tab) {
    if (!session || session->isOwner) return false;
    const QString &role = session->role;
    if (role == QLatin1String("owner") || role == QLatin1String("manager")) return false;
    if (role.toLower() == QStringLiteral("quản lý")) return false;
    return tab != kDashboard && tab != kTimeClock;
}

} // namespace app::NavTabs
