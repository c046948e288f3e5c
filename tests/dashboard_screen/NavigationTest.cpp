// Opening modules from the tiles: the route map, the attendance gate, the pages of their own; the edit mode.
#include "DashboardFixture.h"
#include "modules/dashboard/rules/DashboardRules.h"
#include "modules/dashboard/widgets/DashboardHeader.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Motion.h"

#include <QPushButton>

using namespace dashtest;
using app::dashboard::DashboardScreen;

class DashboardNavigationTest : public DashboardFixture {
protected:
    int tab() { return container().read(app::navTabProvider); }
};

TEST_F(DashboardNavigationTest, GateByRoleText) {
    struct Case {
        const char *role;
        bool owner;
        bool gated;
    } cases[] = {
        {"waiter", false, true},   {"Quản Lý", false, false}, {"quản lý", false, false}, {"manager", false, false},
        {"Manager", false, true},  {"Owner", false, true},    {"owner", false, false},   {"waiter", true, false},
    };
    for (const Case &c : cases) {
        const auto s = member(QString::fromUtf8(c.role), c.owner);
        EXPECT_EQ(app::dashboard::gateCoversRoute(s, QStringLiteral("/table")), c.gated) << c.role << c.owner;
        EXPECT_FALSE(app::dashboard::gateCoversRoute(s, QStringLiteral("/chamcong"))) << c.role;
        // A gated member gets the time clock's tile, the way out of the gate.
        EXPECT_EQ(app::dashboard::withOps({QStringLiteral("ban")}, s).contains(QStringLiteral("chamcong")), c.gated)
            << c.role;
    }
    EXPECT_FALSE(app::dashboard::gateCoversRoute(std::nullopt, QStringLiteral("/table")));
}

TEST_F(DashboardNavigationTest, WaiterWithoutShiftMeetsTheGate) {
    World::get().shift = Shift::Loading;
    signIn(member(QStringLiteral("waiter")));
    DashboardScreen *page = open();

    // While the shift is read: the message, nothing opens.
    page->_navigateTo(QStringLiteral("/table"));
    EXPECT_EQ(platform::ui::Snack::currentText(page),
              QStringLiteral("Đang kiểm tra ca làm việc, vui lòng thử lại sau giây lát..."));
    EXPECT_EQ(tab(), 0);

    // No open shift: the dialog; "Đi chấm công" opens the time clock.
    World::get().shift = Shift::None;
    container().invalidate(app::openShiftCCProvider);
    ASSERT_TRUE(testsupport::waitUntil([&] { return env.loaded(app::openShiftCCProvider); }));
    page->_navigateTo(QStringLiteral("/table"));
    QWidget *dialog = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] { return (dialog = testsupport::newestVisible(root, QStringLiteral("attendanceDialog"))); }));
    auto *alert = qobject_cast<platform::ui::AlertDialog *>(dialog);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->titleLabel()->text(), QStringLiteral("Yêu cầu chấm công"));
    EXPECT_EQ(alert->messageLabel()->text(),
              QStringLiteral("Tính năng này tạm khóa vì bạn chưa vào ca làm việc.\n\nVui lòng thực hiện chấm công để "
                             "mở khóa các module của quán."));
    testsupport::saveScreenshot(root, QStringLiteral("dashboard_gate_dialog"));
    EXPECT_EQ(tab(), 0);
    testsupport::clickWidget(testsupport::buttonWithText(root, QStringLiteral("Đi chấm công")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return tab() == 10; }));

    // The time clock itself is never gated; with a shift the tables open.
    container().set(app::navTabProvider, 0);
    page->_navigateTo(QStringLiteral("/chamcong"));
    EXPECT_EQ(tab(), 10);
    World::get().shift = Shift::Open;
    container().invalidate(app::openShiftCCProvider);
    ASSERT_TRUE(testsupport::waitUntil([&] { return env.loaded(app::openShiftCCProvider); }));
    page->_navigateTo(QStringLiteral("/table"));
    EXPECT_EQ(tab(), 7);
}

TEST_F(DashboardNavigationTest, RoutesToTabsAndPagesOfTheirOwn) {
    signIn(member(QStringLiteral("owner"), true));
    DashboardScreen *page = open();
    const std::pair<const char *, int> map[] = {{"/pos", 1},      {"/kho", 2},       {"/finance", 3},   {"/loyalty", 4},
                                                {"/report", 5},   {"/table", 7},     {"/kitchen", 8},   {"/staff", 9},
                                                {"/chamcong", 10}, {"/kho_pro", 11}, {"/tinhluong", 12}, {"/log_viewer", 14}};
    for (const auto &[route, expected] : map) {
        container().set(app::navTabProvider, 0);
        page->_navigateTo(QString::fromLatin1(route));
        EXPECT_EQ(tab(), expected) << route;
    }
    container().set(app::navTabProvider, 0);
    page->_navigateTo(QStringLiteral("/nowhere"));
    EXPECT_EQ(tab(), 0);
    testsupport::clickWidget(page->header()->avatar());  // "VL": settings
    EXPECT_EQ(tab(), 6);
    container().set(app::navTabProvider, 0);

    // The operations checklists open as a page on top; the shell stays on tab 0.
    const int before = root->nav->depth();
    page->_navigateTo(QStringLiteral("/tarq_ops"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return root->nav->depth() == before + 1; }));
    EXPECT_EQ(tab(), 0);
    testsupport::saveScreenshot(root, QStringLiteral("dashboard_tarq_ops"));
    root->nav->pop();
    ASSERT_TRUE(testsupport::waitUntil([&] { return root->nav->depth() == before; }));
    page->_navigateTo(QStringLiteral("/bill_printer"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return root->nav->depth() == before + 1; }));
    EXPECT_EQ(tab(), 0);
}

TEST_F(DashboardNavigationTest, EditModeRemovesAndAddsTiles) {
    // An owner without a store: the module list is stored nowhere, so the fake catalogue plays it.
    signIn(member(QStringLiteral("owner"), true, false));
    DashboardScreen *page = open();
    auto *section = page->moduleSection();
    ASSERT_EQ(shownTiles(page), QStringList({QStringLiteral("pos"), QStringLiteral("table"), QStringLiteral("kho")}));
    // Two columns in a narrow window, each tile 1.15 times as wide as it is high.
    ASSERT_EQ(section->columns(), 2);
    auto *first = section->tiles().first();
    ASSERT_TRUE(testsupport::waitUntil([&] { return first->height() > 0; }));
    EXPECT_NEAR(double(first->width()) / first->height(), 1.15, 0.02);
    EXPECT_GT(first->width() * 2 + app::dashboard::ModuleSection::kSpacing, section->width() - 4);

    testsupport::clickWidget(section->editButton());
    ASSERT_TRUE(section->isEditMode());
    EXPECT_EQ(section->editButton()->text(), QStringLiteral("Xong"));
    EXPECT_EQ(section->subtitle(), QStringLiteral("Nhấn  –  để xoá · Nhấn  +  để thêm"));
    EXPECT_TRUE(section->addTile());
    EXPECT_TRUE(section->editHint());
    EXPECT_TRUE(page->todayCard()->isHidden());
    testsupport::saveScreenshot(root, QStringLiteral("dashboard_edit_mode"));

    // Switch "kho" off: the sheet, then the tile goes and stays gone while the edit lasts.
    section->_removeModule(QStringLiteral("kho"));
    QWidget *sheet = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] { return (sheet = testsupport::newestVisible(root, QStringLiteral("removeModuleSheet"))); }));
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("sheetTitle"))->text(), QStringLiteral("Tắt module \"Kho hàng\"?"));
    testsupport::clickWidget(testsupport::buttonWithText(root, QStringLiteral("Tắt module")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !section->tileOrder().contains(QStringLiteral("kho")); }));
    EXPECT_TRUE(section->removedKeys().contains(QStringLiteral("kho")));
    container().invalidate(app::allModulesProvider);  // the catalogue still lists it: not merged back
    ASSERT_TRUE(testsupport::waitUntil([&] { return env.loaded(app::allModulesProvider); }));
    EXPECT_FALSE(shownTiles(page).contains(QStringLiteral("kho")));

    // "Giữ lại" keeps a tile.
    section->_removeModule(QStringLiteral("pos"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::buttonWithText(root, QStringLiteral("Giữ lại")); }));
    testsupport::clickWidget(testsupport::buttonWithText(root, QStringLiteral("Giữ lại")));
    testsupport::settle(50);
    EXPECT_TRUE(section->tileOrder().contains(QStringLiteral("pos")));

    // The picker's choice is appended and highlighted for a moment.
    World::get().catalog = catalogWith({QStringLiteral("pos"), QStringLiteral("table"), QStringLiteral("kho"),
                                        QStringLiteral("finance")});
    section->_openModulePicker();
    app::ModulePickerScreen *picker = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] { return (picker = qobject_cast<app::ModulePickerScreen *>(root->nav->currentRoute())); }));
    EXPECT_FALSE(picker->card(QStringLiteral("pos")));
    app::ModulePickerScreen::firstWaitMs() = 0;
    app::ModulePickerScreen::secondWaitMs() = 0;
    picker->choose(picker->card(QStringLiteral("finance")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return section->tileOrder().endsWith(QStringLiteral("finance")); }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !section->justAddedKey(); }));

    // Leaving the edit reloads the catalogue: what it lists active comes back in its place.
    testsupport::clickWidget(section->editButton());
    EXPECT_FALSE(section->isEditMode());
    EXPECT_TRUE(section->removedKeys().isEmpty());
    ASSERT_TRUE(testsupport::waitUntil([&] { return shownTiles(page).contains(QStringLiteral("kho")); }))
        << shownTiles(page).join(QLatin1Char(',')).toStdString() << " / " << section->tileOrder().join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(page->todayCard()->isHidden());
    app::ModulePickerScreen::firstWaitMs() = 80;
    app::ModulePickerScreen::secondWaitMs() = 350;
}

TEST_F(DashboardNavigationTest, PushedPageEntersSmoothly) {
    signIn(member(QStringLiteral("owner"), true));
    DashboardScreen *page = open();
    platform::ui::Motion::setInstant(false);
    const int before = root->nav->depth();
    page->_navigateTo(QStringLiteral("/tarq_ops"));
    ASSERT_EQ(root->nav->depth(), before + 1);
    // A picture over the navigator plays the entrance, then goes; the shell stays on tab 0.
    auto entrance = [&] {
        testsupport::dropDeleted();
        return root->nav->findChild<QWidget *>(QStringLiteral("pageEntrance"), Qt::FindDirectChildrenOnly) != nullptr;
    };
    EXPECT_TRUE(entrance());
    EXPECT_TRUE(testsupport::waitUntil([&] { return !entrance(); }));
    platform::ui::Motion::setInstant(true);
    EXPECT_EQ(tab(), 0);
}
