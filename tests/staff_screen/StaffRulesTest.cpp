// The staff screen's pure rules: the manager test, search and filter, counts, and the profile texts.
#include "modules/staff/StaffRules.h"

#include "core/models/RoleNames.h"

#include <gtest/gtest.h>

using namespace app;
using namespace app::staff;

namespace {

// The name doubles as the id, so members in one test need different names. The id has to be copied
// before the name is moved into `displayName`; the other way round it would be taken from a
// moved-from string.
StaffMember member(QString name, QString phone, QString role, bool onShift = false) {
    StaffMember m;
    m.id = name;
    m.displayName = std::move(name);
    m.phone = std::move(phone);
    m.role = std::move(role);
    m.isOnShift = onShift;
    return m;
}

// Keeps the list's order, so comparing the result checks the order of the members as well as who
// is among them.
QStringList names(const QList<StaffMember> &list) {
    QStringList out;
    for (const StaffMember &m : list) out.append(m.displayName);
    return out;
}

} // namespace

TEST(StaffRules, ManagerTest) {
    // The owner flag decides by itself: "waiter" with the flag passes, and the word "owner"
    // without it does not. Of the role texts, "quản lý" passes in the different cases tried, while
    // "manager" must be lower case. The whole text has to match, so "Quản lý ca" fails.
    struct Case {
        const char *role;
        bool owner;
        bool manager;
    } cases[] = {
        {"waiter", true, true},       {"owner", false, false},    {"manager", false, true},
        {"Quản Lý", false, true},     {"quản lý", false, true},  {"Manager", false, false},
        {"Quản lý ca", false, false}, {"cashier", false, false}, {"", false, false},
    };
    for (const Case &c : cases) {
        SessionData s;
        s.role = QString::fromUtf8(c.role);
        s.isOwner = c.owner;
        EXPECT_EQ(isManagerSession(s), c.manager) << c.role << " owner=" << c.owner;
    }
    // With no session at all the answer is no.
    EXPECT_FALSE(isManagerSession(std::nullopt));
}

TEST(StaffRules, SearchIsCaseBlindButNotAccentBlindAndFindsTypedPhones) {
    // Phones are held in the "+84" form, and the third name differs from the first only by its
    // accent. That lets one list show both the accent rule and the phone rule.
    const QList<StaffMember> staff = {
        member(QStringLiteral("Lan"), QStringLiteral("+84901234567"), QStringLiteral("cashier")),
        member(QStringLiteral("Hoàng Lan"), QStringLiteral("+84907000111"), QStringLiteral("waiter")),
        member(QStringLiteral("Lân"), QStringLiteral("+84912345678"), QStringLiteral("cashier"))};
    // A typed leading 0 stands for "+84": "090" is looked up as "+8490", which finds +84901234567
    // and +84907000111 but not +84912345678. An empty query keeps the whole list, and results stay
    // in list order.
    struct Case {
        const char *query;
        QStringList expected;
    } cases[] = {
        {"lan", {"Lan", "Hoàng Lan"}},
        {"LAN", {"Lan", "Hoàng Lan"}},
        {"lân", {"Lân"}},
        {"901234", {"Lan"}},     // the digits after the leading 0
        {"0901234567", {"Lan"}}, // typed with its leading 0: the "+84" form
        {"+8491", {"Lân"}},
        {"090", {"Lan", "Hoàng Lan"}},
        {" lan", {"Hoàng Lan"}}, // as typed, not trimmed
        {"", {"Lan", "Hoàng Lan", "Lân"}},
        {"xyz", {}},
    };
    // "all" switches the role filter off, so the query alone decides.
    for (const Case &c : cases)
        EXPECT_EQ(names(filterStaff(staff, QStringLiteral("all"), QString::fromUtf8(c.query))), c.expected) << c.query;
}

TEST(StaffRules, TheStoreRoleARoleTextCountsUnder) {
    // The expected values further down are positions in these lists: "Thu ngân" 0, "Nhân viên" 1,
    // "Bếp" 2, and "Phục vụ" 3 where it is appended.
    const QStringList seeded = {QStringLiteral("Thu ngân"), QStringLiteral("Nhân viên"), QStringLiteral("Bếp")};
    const QStringList withWaiters = seeded + QStringList{QStringLiteral("Phục vụ")};
    // std::nullopt means that the text counts under none of the store's roles. The word "waiter"
    // is the one built-in that is mapped: it looks for "Phục vụ" first and then for "Nhân viên",
    // so appending "Phục vụ" moves it from 1 to 3.
    struct Case {
        const char *role;
        QStringList names;
        std::optional<int> expected;
    } cases[] = {
        {"Bếp", seeded, 2},
        {" bếp ", seeded, 2},                                              // trimmed, any case
        {"Bếp", {QStringLiteral("bếp"), QStringLiteral("Bếp")}, 1},       // the exact name first
        {"waiter", seeded, 1},                                             // the default role: "Nhân viên"
        {"waiter", withWaiters, 3},                                        // … or the store's "Phục vụ"
        {"waiter", {QStringLiteral("Thu ngân")}, std::nullopt},
        {"Phục vụ", seeded, std::nullopt},                                 // a role text, not the default role
        {"cashier", seeded, std::nullopt},                                 // other built-in words as they are
        {"Bảo vệ", seeded, std::nullopt},
        {"", seeded, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(storeRoleIndexFor(QString::fromUtf8(c.role), c.names), c.expected)
            << c.role << " in " << c.names.join(QLatin1Char(',')).toStdString();
}

TEST(StaffRules, RoleChipsHoldTheMembersTheirRoleCountsUnder) {
    const QList<StaffMember> staff = {member(QStringLiteral("A"), {}, QStringLiteral("cashier")),
                                      member(QStringLiteral("B"), {}, QStringLiteral("Thu ngân")),
                                      member(QStringLiteral("C"), {}, QStringLiteral("waiter")),
                                      member(QStringLiteral("D"), {}, QStringLiteral("Nhân viên")),
                                      member(QStringLiteral("E"), {}, QStringLiteral("Barista"))};
    const QStringList roles = {QStringLiteral("Thu ngân"), QStringLiteral("Nhân viên"), QStringLiteral("Bếp")};
    // "A" is left out: the filter does not turn "cashier" into "Thu ngân", although the badge
    // shows that label and roleCounts() groups by it.
    EXPECT_EQ(names(filterStaff(staff, QStringLiteral("Thu ngân"), {}, roles)), QStringList{"B"});
    // "C" has the role "waiter", which counts under "Nhân viên" while the store has no "Phục vụ".
    EXPECT_EQ(names(filterStaff(staff, QStringLiteral("Nhân viên"), {}, roles)), QStringList({"C", "D"}));
    EXPECT_EQ(names(filterStaff(staff, QStringLiteral("Bếp"), {}, roles)), QStringList{});
    // Role and query must both hold: "C" and "D" pass the role, and the query "c" keeps one of
    // them.
    EXPECT_EQ(names(filterStaff(staff, QStringLiteral("Nhân viên"), QStringLiteral("c"), roles)), QStringList{"C"});
    // A store with its own "Phục vụ": the joined member is there, not under "Nhân viên".
    const QStringList withWaiters = roles + QStringList{QStringLiteral("Phục vụ")};
    EXPECT_EQ(names(filterStaff(staff, QStringLiteral("Phục vụ"), {}, withWaiters)), QStringList{"C"});
    EXPECT_EQ(names(filterStaff(staff, QStringLiteral("Nhân viên"), {}, withWaiters)), QStringList{"D"});
}

TEST(StaffRules, WithoutTheStoreRolesTheFilterIsExact) {
    const QList<StaffMember> staff = {member(QStringLiteral("A"), {}, QStringLiteral("cashier")),
                                      member(QStringLiteral("B"), {}, QStringLiteral("Thu ngân")),
                                      member(QStringLiteral("C"), {}, QStringLiteral("thu ngân"))};
    // Without the fourth argument the role text must equal the filter, so "thu ngân" in lower case
    // is left out.
    EXPECT_EQ(names(filterStaff(staff, QStringLiteral("Thu ngân"), {})), QStringList{"B"});
    EXPECT_EQ(names(filterStaff(staff, QStringLiteral("all"), {})), QStringList({"A", "B", "C"}));
    // The query "a" would find "A", but that member's role is "cashier". Nobody passes both
    // filters, so the list is empty.
    EXPECT_EQ(names(filterStaff(staff, QStringLiteral("Thu ngân"), QStringLiteral("a"))), QStringList{});
}

TEST(StaffRules, CountsByShownRoleNameInFirstSeenOrder) {
    const QList<StaffMember> staff = {member(QStringLiteral("A"), {}, QStringLiteral("owner"), true),
                                      member(QStringLiteral("B"), {}, QStringLiteral("Thu ngân")),
                                      member(QStringLiteral("C"), {}, QStringLiteral("cashier"), true),
                                      member(QStringLiteral("D"), {}, QStringLiteral("waiter")),
                                      member(QStringLiteral("E"), {}, QStringLiteral("Barista"))};
    // Here "cashier" does merge with "Thu ngân", because members are grouped by the label on their
    // badge. The merged entry stays where "B" first brought it in, and "Barista", which has no
    // built-in label, counts under its own text.
    EXPECT_EQ(roleCounts(staff), (QList<RoleCount>{{QStringLiteral("Chủ quán"), 1},
                                                   {QStringLiteral("Thu ngân"), 2},
                                                   {QStringLiteral("Phục vụ"), 1},
                                                   {QStringLiteral("Barista"), 1}}));
    EXPECT_EQ(headerCountText(staff), QString::fromUtf8("5 thành viên • 2 đang làm ca"));
    EXPECT_EQ(headerCountText({}), QString::fromUtf8("0 thành viên • 0 đang làm ca"));
}

TEST(StaffRules, MoneyAndDateTexts) {
    // The fraction is cut off and not rounded: 2500000.99 gives "2,500,000", not "2,500,001".
    struct Money {
        double amount;
        const char *text;
    } money[] = {{2500000, "2,500,000"}, {25000, "25,000"},         {999, "999"},
                 {1000, "1,000"},        {2500000.99, "2,500,000"}, {0, "0"}};
    for (const Money &m : money) EXPECT_EQ(_fmtMoney(m.amount), QString::fromUtf8(m.text)) << m.amount;
    // The display text and the field text differ on purpose of use: the display groups digits and
    // shows a dash for zero, while the field has bare digits and is blank for zero.
    EXPECT_EQ(amountDisplayText(2500000), QString::fromUtf8("2,500,000đ"));
    EXPECT_EQ(amountDisplayText(0), QString::fromUtf8("—"));
    EXPECT_EQ(amountFieldText(2500000.0), "2500000");
    EXPECT_EQ(amountFieldText(0), "");

    // A time after the date is dropped. Text that is not a date comes back unchanged, so free text
    // and blanks survive.
    struct Date {
        const char *in;
        const char *out;
    } dates[] = {
        {"2024-03-05", "05/03/2024"}, {"2024-03-05T10:15:00Z", "05/03/2024"}, {"hôm qua", "hôm qua"}, {"", ""}};
    for (const Date &d : dates) EXPECT_EQ(_fmtDate(QString::fromUtf8(d.in)), QString::fromUtf8(d.out)) << d.in;
}

TEST(StaffRules, SalaryTextsFollowTypedMoney) {
    // Blank text is a valid 0, while std::nullopt means refused, so a caller has to keep the two
    // apart. Commas, dots and spaces are all accepted between groups of three digits: "2.500.000"
    // is two and a half million, not a decimal number.
    struct Case {
        const char *text;
        std::optional<double> amount;
    } cases[] = {
        {"2,500,000", 2500000},
        {"2.500.000", 2500000},
        {"2500000", 2500000},
        {" 2 500 000 ", 2500000},
        {"", 0},
        {"   ", 0},
        {"2tr", std::nullopt},
        {"-5000", std::nullopt},
        {"25,5", std::nullopt}, // not grouped by three: refused, never 255
        {"abc", std::nullopt},
    };
    for (const Case &c : cases) EXPECT_EQ(parseSalaryText(QString::fromUtf8(c.text)), c.amount) << c.text;
}

TEST(StaffRules, InitialsAndShiftPresets) {
    // The first letter is raised to upper case, accented letters included, and an empty name gives
    // "?".
    EXPECT_EQ(initialOf(QStringLiteral("lan")), "L");
    EXPECT_EQ(initialOf(QString()), "?");
    EXPECT_EQ(initialOf(QString::fromUtf8("đức")), QString::fromUtf8("Đ"));

    // The result is the preset's position, and the name must match exactly, so "ca sáng" is no
    // preset.
    EXPECT_EQ(presetMatching(QString::fromUtf8("Ca Sáng")), 0);
    EXPECT_EQ(presetMatching(QString::fromUtf8("ca sáng")), std::nullopt);
    EXPECT_EQ(presetMatching(QString::fromUtf8("Ca Khuya")), 3);
    EXPECT_EQ(swatchMatching(QStringLiteral("#10B981")), 3);
    // Swatches compare as text too: the same colour written with a lower-case "b" matches none.
    EXPECT_EQ(swatchMatching(QStringLiteral("#10b981")), std::nullopt);
    EXPECT_EQ(shiftPalette().size(), 8);
}
