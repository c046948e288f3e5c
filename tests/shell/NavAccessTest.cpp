// Tab access, bottom-bar slots and the clock-in gate from the role, the owner flag and the store's roles.
#include "main/shell/NavAccess.h"
#include "main/shell/NavProviders.h"
#include "main/shell/NavTabs.h"
#include "modules/tinhluong/TinhLuongRouteScreen.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace app;

namespace {

// Id and name get the same text, so these cases give the same result whether a role is looked up
// by id or by name.
StoreRole role(const QString &name, QStringList modules) {
    StoreRole r;
    r.id = name;
    r.name = name;
    r.modules = std::move(modules);
    return r;
}

// A signed-in user of store s1 unless told otherwise. Passing std::nullopt as the store gives a
// session without one, which is different from having no session at all.
SessionData session(const QString &roleText, bool owner = false, std::optional<QString> store = QStringLiteral("s1")) {
    SessionData s;
    s.userId = QStringLiteral("u1");
    s.storeId = std::move(store);
    s.role = roleText;
    s.isOwner = owner;
    return s;
}

// The call's parentheses keep the commas of the braced list together inside the EXPECT_EQ macro; a
// bare QSet<int>{0, 6} there would be split into several macro arguments.
QSet<int> set(std::initializer_list<int> tabs) { return QSet<int>(tabs); }

// One row of the table below. The allowed tabs compare as a set, but the slots and the gated tabs
// are lists, so their order counts.
struct AccessCase {
    const char *name;
    std::optional<QString> role;
    bool owner;
    QList<StoreRole> roles;
    QSet<int> allowed;
    QList<int> slotList;                 // with the stored slots [0, 1, 2, 11]
    // Ascending, because the test collects them by counting tabs up from 0.
    QList<int> gatedTabs;             // tabs the gate covers (before the open shift)
};

} // namespace

TEST(NavAccess, AllowedTabsSlotsAndGateByRole) {
    const QSet<int> all = NavTabs::allTabs();
    // A role's module words add tabs to the base set {0, 6, 10, 13}: ban and kitchen add 7 and 8.
    // Of the last role's four words only pos and kho_pro have a tab, which gives {0, 1, 6, 10, 11,
    // 13}.
    const QList<StoreRole> storeRoles = {role(QStringLiteral("Phục vụ sảnh"), {QStringLiteral("ban"), QStringLiteral("kitchen")}),
                                         role(QStringLiteral("Trống"), {}),
                                         role(QStringLiteral("Pha chế"), {QStringLiteral("pos"), QStringLiteral("kho_pro"),
                                                                           QStringLiteral("bill_printer"), QStringLiteral("log_viewer")})};
    const QList<int> stored = {0, 1, 2, 11};
    // Owners and "manager" keep the stored slots. The other rows ignore them and get 0, 6, the
    // lowest allowed tab left, then 13: a cashier's {0, 1, 6, 7, 10, 13} gives {0, 6, 1, 13}.
    // "Quản lý" has every tab and no gate, yet takes this second path, so its slots depend on the
    // role text and not on the allowed set alone. Where the gate applies it covers each allowed
    // tab but 0 and 10.
    const QList<AccessCase> cases = {
        {"owner flag", QStringLiteral("waiter"), true, storeRoles, all, {0, 1, 2, 11}, {}},
        {"owner text", QStringLiteral("owner"), false, {}, all, {0, 1, 2, 11}, {}},
        {"manager", QStringLiteral("manager"), false, storeRoles, all, {0, 1, 2, 11}, {}},
        {"quản lý", QStringLiteral("Quản lý"), false, {}, all, {0, 6, 1, 13}, {}},
        {"cashier", QStringLiteral("cashier"), false, {}, set({0, 1, 6, 7, 10, 13}), {0, 6, 1, 13}, {1, 6, 7, 13}},
        {"waiter", QStringLiteral("waiter"), false, {}, set({0, 6, 7, 8, 10, 13}), {0, 6, 7, 13}, {6, 7, 8, 13}},
        {"kitchen", QStringLiteral("Bếp chính"), false, storeRoles, set({0, 1, 6, 8, 10, 13}), {0, 6, 1, 13}, {1, 6, 8, 13}},
        {"custom by keyword", QStringLiteral("Thu ngân ca sáng"), false, storeRoles, set({0, 1, 6, 7, 10, 13}),
         {0, 6, 1, 13}, {1, 6, 7, 13}},
        {"store role", QStringLiteral("Phục vụ sảnh"), false, storeRoles, set({0, 6, 7, 8, 10, 13}), {0, 6, 7, 13},
         {6, 7, 8, 13}},
        {"store role without modules", QStringLiteral("Trống"), false, storeRoles, set({0, 6, 10, 13}), {0, 6, 10, 13},
         {6, 13}},
        {"words without a tab", QStringLiteral("Pha chế"), false, storeRoles, set({0, 1, 6, 10, 11, 13}), {0, 6, 1, 13},
         {1, 6, 11, 13}},
        {"unknown role", QStringLiteral("Bảo vệ"), false, storeRoles, set({0, 6, 10, 13}), {0, 6, 10, 13}, {6, 13}},
        {"no role", std::nullopt, false, storeRoles, set({0, 6, 10, 13}), {0, 6, 10, 13}, {6, 13}},
    };
    for (const AccessCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A missing role reaches the session as an empty text, so "no role" still tests a
        // signed-in user.
        const std::optional<SessionData> s = session(c.role.value_or(QString()), c.owner);
        const QSet<int> allowed = NavTabs::allowedTabs(s, c.roles);
        EXPECT_EQ(allowed, c.allowed);
        EXPECT_TRUE(allowed.contains(13));
        // Whoever the gate covers can open the time clock it sends them to.
        EXPECT_EQ(allowed.contains(NavTabs::kTimeClock), NavTabs::gateApplies(s, NavTabs::kPos) || allowed == all);
        EXPECT_EQ(NavTabs::barSlots(allowed, stored, c.owner, c.role.value_or(QString())), c.slotList);
        // gateApplies sees only the session and the tab number, so its answer is narrowed to the
        // tabs the role can open.
        QList<int> gated;
        for (int t = 0; t < NavTabs::kCount; ++t)
            if (NavTabs::gateApplies(s, t) && allowed.contains(t)) gated << t;
        EXPECT_EQ(gated, c.gatedTabs);
    }
}

TEST(NavAccess, TheDecisionIsPrintedForMembers) {
    // Has to exist before the calls below, whose lines it counts.
    testsupport::LogCapture log;
    NavTabs::navBarTabsForRole(QStringLiteral("Phục vụ"), {role(QStringLiteral("Phục vụ"), {QStringLiteral("ban")})}, false);
    NavTabs::navBarTabsForRole(QStringLiteral("Bảo vệ"), {role(QStringLiteral("Phục vụ"), {})}, false);
    EXPECT_EQ(log.count(QStringLiteral("[NavTabs] role=Phục vụ storeRoles=[Phục vụ] isOwner=false")), 1);
    // The printed set has no 10, though allowedTabs includes it for a signed-in user.
    EXPECT_EQ(log.count(QStringLiteral("[NavTabs] matched role=Phục vụ → tabs={0, 6, 7, 13}")), 1);
    EXPECT_EQ(log.count(QStringLiteral("[NavTabs] no match for role=Bảo vệ in storeRoles")), 1);
}

TEST(NavAccess, SessionWithoutStoreOrShell) {
    // No store and no owner flag: the base set with the time clock, and the gate on 6 and 13 only.
    const std::optional<SessionData> s = session(QString(), false, std::nullopt);
    const QSet<int> allowed = NavTabs::allowedTabs(s, {});
    EXPECT_EQ(allowed, set({0, 6, 10, 13}));
    EXPECT_EQ(NavTabs::barSlots(allowed, {0, 1, 2, 11}, false, QString()), (QList<int>{0, 6, 10, 13}));
    // Without a session 10 is missing as well; a session without a store still has it.
    EXPECT_EQ(NavTabs::allowedTabs(std::nullopt, {}), set({0, 6, 13}));  // signed out
    EXPECT_TRUE(NavTabs::gateApplies(s, 6));
    EXPECT_FALSE(NavTabs::gateApplies(s, 0));
    EXPECT_FALSE(NavTabs::gateApplies(s, 10));
    EXPECT_FALSE(NavTabs::gateApplies(std::nullopt, 6));  // signed out: nothing to gate
}

TEST(NavSlots, StoredTextAndCompletion) {
    struct Case {
        std::optional<QString> text;
        QList<int> slotList;
    };
    // Text that does not yield four numbers ends as {0, 1, 2, 11}. Four numbers are taken as they
    // stand: parse does not check the range, so 99 survives here and is dropped only by barSlots.
    const QList<Case> cases = {{std::nullopt, {0, 1, 2, 11}},
                               {QStringLiteral("0,1,2"), {0, 1, 2, 11}},
                               {QStringLiteral("0,1,x,2"), {0, 1, 2, 11}},
                               {QStringLiteral("0,1,99,5"), {0, 1, 99, 5}},
                               {QStringLiteral("3,4,5,6"), {3, 4, 5, 6}},
                               {QStringLiteral(""), {0, 1, 2, 11}}};
    for (const Case &c : cases) EXPECT_EQ(NavSlotsNotifier::parse(c.text), c.slotList) << c.text.value_or("none").toStdString();

    // An owner's slots drop what is not allowed and are completed from the allowed tabs.
    EXPECT_EQ(NavTabs::barSlots(NavTabs::allTabs(), {0, 1, 99, 5}, true, QString()), (QList<int>{0, 1, 5, 2}));
    // The bar needs four slots, so a single allowed tab is repeated until they are filled.
    EXPECT_EQ(NavTabs::padSlots({}, {13}), (QList<int>{13, 13, 13, 13}));
    // Duplicates already in the list stay. Of the allowed tabs only 0 is not in it yet, so it
    // comes next, and the last slot has to repeat a tab.
    EXPECT_EQ(NavTabs::padSlots({4, 4}, {0, 4}), (QList<int>{4, 4, 0, 4}));
}

TEST(NavTabsCatalogue, ModuleWordsMapToTabs) {
    // Words match whole: kho is 2 while kho_pro is 11. A word without a tab gives std::nullopt,
    // not 0, since 0 is a real tab.
    const QList<QPair<QString, std::optional<int>>> cases = {
        {"pos", 1},      {"kho", 2},     {"finance", 3}, {"loyalty", 4},    {"report", 5},
        {"ban", 7},      {"kitchen", 8}, {"staff", 9},   {"chamcong", 10},  {"kho_pro", 11},
        {"tinhluong", 12}, {"tarq_ops", 13}, {"table", std::nullopt}, {"bill_printer", std::nullopt},
        {"log_viewer", std::nullopt}, {"", std::nullopt}};
    for (const auto &c : cases) EXPECT_EQ(NavTabs::tabForModule(c.first), c.second) << c.first.toStdString();
}

TEST(PayrollRoute, ManagementOrOwnPayslips) {
    using V = TinhLuongRouteScreen::View;
    EXPECT_EQ(TinhLuongRouteScreen::viewFor(std::nullopt), V::Loading);
    // The owner flag outranks the role text: the same "waiter" without it sees only their own
    // payslips.
    EXPECT_EQ(TinhLuongRouteScreen::viewFor(session(QStringLiteral("waiter"), true)), V::Management);
    EXPECT_EQ(TinhLuongRouteScreen::viewFor(session(QStringLiteral("Quản lý"))), V::Management);
    EXPECT_EQ(TinhLuongRouteScreen::viewFor(session(QStringLiteral("accountant"))), V::Management);
    EXPECT_EQ(TinhLuongRouteScreen::viewFor(session(QStringLiteral("ketoan"))), V::Management);
    // The accountant words are case-sensitive, so a capital letter is enough to lose the
    // management view.
    EXPECT_EQ(TinhLuongRouteScreen::viewFor(session(QStringLiteral("Accountant"))), V::MyPayslips);
    EXPECT_EQ(TinhLuongRouteScreen::viewFor(session(QStringLiteral("waiter"))), V::MyPayslips);
}
