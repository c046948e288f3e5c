// The header by member, the wide layout's panel, the low-stock bell, sheet and cards, and the date line.
#include "DashboardFixture.h"
#include "modules/dashboard/rules/DashboardRules.h"
#include "modules/dashboard/widgets/CreateStoreCta.h"
#include "modules/dashboard/widgets/DashboardHeader.h"

using namespace dashtest;
using app::dashboard::DashboardScreen;

class DashboardHeaderTest : public DashboardFixture {};

// Each case gets a window of its own in the same container, so a sign-in replaces the previous
// case's member.
TEST_F(DashboardHeaderTest, TitlePillAndSectionByMember) {
    // `createCard` also decides the revenue: a member without a store gets the card and an empty
    // revenue text, anyone else a sum.
    struct Case {
        const char *name;
        std::optional<app::SessionData> session;
        QString title, pill;
        bool lockPill, createCard;
    };
    const Case cases[] = {
        {"owner", member(QStringLiteral("owner"), true), QStringLiteral("Quán Cà Phê Sen"), QStringLiteral("Velico · POS"),
         false, false},
        {"waiter", member(QStringLiteral("waiter")), QStringLiteral("Lan"), QStringLiteral("Quán Cà Phê Sen"), true, false},
        {"nostore", member(QStringLiteral("waiter"), false, false), QStringLiteral("Velico"),
         QStringLiteral("Velico · POS"), false, true},
    };
    for (const Case &c : cases) {
        if (c.session) signIn(*c.session);
        DashboardScreen *page = open();
        ASSERT_TRUE(page) << c.name;
        auto *header = page->header();
        EXPECT_EQ(header->title(), c.title) << c.name;
        EXPECT_EQ(header->pill(), c.pill) << c.name;
        EXPECT_EQ(page->moduleSection()->showsLockPill(), c.lockPill) << c.name;
        // The edit button and the lock pill exclude each other. isVisibleTo asks whether the
        // button would show along with the page, whatever the state of the window around it.
        EXPECT_EQ(page->moduleSection()->editButton()->isVisibleTo(page), !c.lockPill) << c.name;
        EXPECT_EQ(header->createStoreCta() != nullptr, c.createCard) << c.name;
        EXPECT_EQ(header->revenueText().isEmpty(), c.createCard) << c.name;
        if (!c.createCard) {
            // No `stats` function is set, so the sales request gets a 404 and the header falls
            // back to zero.
            EXPECT_EQ(header->revenueText(), QStringLiteral("0 đ")) << c.name;
        }
        testsupport::saveScreenshot(root, QStringLiteral("dashboard_header_") + QString::fromLatin1(c.name));
        // Clearing the pointer matters as much as the delete, since TearDown deletes root again
        // and the next open() replaces it.
        delete root;
        root = nullptr;
    }
}

// One page lives through three sign-ins, so this also checks that the tiles follow a change of
// member without the page being reopened.
TEST_F(DashboardHeaderTest, WaiterSeesTheRoleModulesActiveOrNot) {
    // The waiter's list (read failing here: its fallback) shows tables, kitchen and operations, inactive ones too,
    // and the time clock the clock-in gate asks for; the owner sees the active modules only.
    signIn(member(QStringLiteral("waiter")));
    DashboardScreen *page = open();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return shownTiles(page) == QStringList({QStringLiteral("table"), QStringLiteral("kitchen"),
                                                QStringLiteral("chamcong"), QStringLiteral("tarq_ops")});
    })) << shownTiles(page).join(',').toStdString();
    // The number counts the tiles shown, not the modules switched on: of these four only table is
    // among the active ones set up by the fixture.
    EXPECT_EQ(page->moduleSection()->subtitle(), QStringLiteral("4 đang bật • Giữ để sắp xếp"));

    signIn(member(QStringLiteral("Barista ca sáng")));  // no canonical role: the cashier's list
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return shownTiles(page) == QStringList({QStringLiteral("pos"), QStringLiteral("table"), QStringLiteral("chamcong"),
                                                QStringLiteral("tarq_ops")});
    })) << shownTiles(page).join(',').toStdString();

    signIn(member(QStringLiteral("owner"), true));
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return shownTiles(page) == QStringList({QStringLiteral("pos"), QStringLiteral("table"), QStringLiteral("kho")});
    })) << shownTiles(page).join(',').toStdString();
}

// Tries both sides of the limit, 700 and 701, and then goes back, so the panel must leave as well
// as appear.
TEST_F(DashboardHeaderTest, RightPanelOnlyAbove700) {
    signIn(member(QStringLiteral("owner"), true));
    // Set before open(), because the low-stock stream hands out its list once.
    World::get().lowStock = {item(QStringLiteral("Sữa đặc"), 0.26, QStringLiteral("l"))};
    DashboardScreen *page = open(700);
    EXPECT_FALSE(page->isWide());
    root->resize(701, 900);
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->isWide(); }));
    auto *panel = page->rightPanel();
    EXPECT_EQ(panel->rowValue(QStringLiteral("Doanh thu")), QStringLiteral("0 Đ"));
    EXPECT_EQ(panel->rowValue(QStringLiteral("Số đơn")), QStringLiteral("0"));
    // With no orders the average must come out as 0 instead of a division by zero.
    EXPECT_EQ(panel->rowValue(QStringLiteral("TB/đơn")), QStringLiteral("0 Đ"));
    EXPECT_EQ(panel->rowValue(QStringLiteral("Huỷ Bàn / Huỷ Bill")), QStringLiteral("0 lượt"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !panel->lowStockLines().isEmpty(); }));
    EXPECT_EQ(panel->lowStockLines(), QStringList{QStringLiteral("Sữa đặc — Còn 0.26 l")});
    testsupport::saveScreenshot(root, QStringLiteral("dashboard_wide_701"));
    root->resize(700, 900);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !page->isWide(); }));
}

// Each place cuts the nine items at its own length: the bell counts 9, the card lists 3, the panel
// 5 and the sheet 8, while the sheet's title still gives the full 9.
TEST_F(DashboardHeaderTest, NineLowStockItems) {
    signIn(member(QStringLiteral("owner"), true));
    for (int i = 1; i <= 9; ++i)
        World::get().lowStock << item(QStringLiteral("Món %1").arg(i), i == 1 ? 2 : (i == 2 ? 2.5 : 1), QStringLiteral("kg"));
    DashboardScreen *page = open(900);
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->header()->bellCount() == 9; }));
    EXPECT_TRUE(page->header()->bellHighlighted());
    EXPECT_EQ(page->lowStockCard()->lines(),
              QStringList({QStringLiteral("• Món 1"), QStringLiteral("• Món 2"), QStringLiteral("• Món 3")}));
    EXPECT_EQ(page->rightPanel()->lowStockLines().size(), 5);

    page->showLowStock();
    QWidget *sheet = nullptr;
    // The assignment inside the condition is intended: the wait ends once a visible sheet is
    // found, and the pointer is kept for the checks below.
    ASSERT_TRUE(testsupport::waitUntil([&] { return (sheet = testsupport::newestVisible(root, QStringLiteral("lowStockSheet"))); }));
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("sheetTitle"))->text(), QStringLiteral("⚠️ Hàng sắp hết (9 mặt hàng)"));
    QStringList lines;
    for (QWidget *row : sheet->findChildren<QWidget *>(QStringLiteral("lowStockSheetRow"))) lines << row->property("line").toString();
    // Has to be an ASSERT, because the next lines index into the list and would run past the end
    // of a shorter one.
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[0], QStringLiteral("Món 1 — Còn 2 kg"));
    EXPECT_EQ(lines[1], QStringLiteral("Món 2 — Còn 2.5 kg"));
    testsupport::saveScreenshot(root, QStringLiteral("dashboard_low_stock_sheet"));
}

TEST_F(DashboardHeaderTest, EmptyBellSaysStockIsFine) {
    signIn(member(QStringLiteral("owner"), true));
    DashboardScreen *page = open();
    EXPECT_FALSE(page->header()->bellHighlighted());
    EXPECT_TRUE(page->lowStockCard()->isHidden());
    // With nothing low the same call shows a message instead of a sheet, and the text is there as
    // soon as the call returns.
    page->showLowStock();
    EXPECT_EQ(platform::ui::Snack::currentText(page), QStringLiteral("✅ Kho ổn định, không có hàng sắp hết"));
}

TEST_F(DashboardHeaderTest, DateLineOnASunday) {
    // Set before the page opens, so its very first date line already uses this day.
    app::DashboardRepository::setClockForTests([] { return QDateTime(QDate(2026, 12, 13), QTime(9, 5)); });
    signIn(member(QStringLiteral("owner"), true));
    DashboardScreen *page = open();
    EXPECT_EQ(page->header()->date(), QStringLiteral("Chủ nhật, 13/12/2026"));
    // Weekdays are numbered one above Qt's: Monday, 1 in Qt, reads Thứ 2 and Saturday, 6, reads
    // Thứ 7. Sunday has a name instead of a number.
    EXPECT_EQ(app::dashboard::dateLine(QDate(2026, 12, 14)), QStringLiteral("Thứ 2, 14/12/2026"));
    EXPECT_EQ(app::dashboard::dateLine(QDate(2026, 12, 19)), QStringLiteral("Thứ 7, 19/12/2026"));
    testsupport::saveScreenshot(root, QStringLiteral("dashboard_sunday"));
}

// At most three decimals are kept and trailing zeros dropped: 1/3 gives 0.333, 2.5 stays 2.5 and 2
// has no point. Negative stock keeps its sign.
TEST_F(DashboardHeaderTest, RemainingQuantityText) {
    EXPECT_EQ(app::dashboard::remainingLabel(2, QStringLiteral("kg")), QStringLiteral("Còn 2 kg"));
    EXPECT_EQ(app::dashboard::remainingLabel(2.5, QStringLiteral("kg")), QStringLiteral("Còn 2.5 kg"));
    EXPECT_EQ(app::dashboard::remainingLabel(0.26, QStringLiteral("l")), QStringLiteral("Còn 0.26 l"));
    EXPECT_EQ(app::dashboard::remainingLabel(1.0 / 3, QStringLiteral("l")), QStringLiteral("Còn 0.333 l"));
    EXPECT_EQ(app::dashboard::remainingLabel(-1.5, QStringLiteral("cái")), QStringLiteral("Còn -1.5 cái"));
}
