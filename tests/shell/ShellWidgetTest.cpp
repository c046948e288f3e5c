// The shell's pages, gate, tab correction, bottom bar and side bar, slot picker and role watcher, offscreen.
#include "ShellFixture.h"

#include "main/shell/NavTabs.h"
#include "main/shell/RoleWatcher.h"
#include "main/shell/ShellNavigation.h"
#include "main/shell/SlotPickerSheet.h"
#include "main/shell/StoreConfigWatch.h"
#include "core/providers/PermsVersionProvider.h"
#include "core/providers/PinEnabledProvider.h"
#include "core/providers/RecoveryEmailProvider.h"
#include "core/providers/SharedCells.h"
#include "modules/bill_printer/providers/PrinterSettingsProvider.h"
#include "platform/backend/RealtimeChannel.h"
#include "platform/ui/Snack.h"
#include "support/LogCapture.h"
#include "support/Screenshot.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace app;
using shelltest::Shift;
using shelltest::World;
using testsupport::waitUntil;

namespace {

// Adds what the tests below share: reading the bottom bar as plain tab numbers, and pressing
// widgets that are not buttons.
class Shell : public shelltest::ShellFixture {
protected:
    QList<int> barTabs(MainShell *shell) {
        QList<int> tabs;
        // The wide layout has no bottom bar. An empty list then makes a comparison fail, or a wait
        // go on, instead of following a null pointer.
        if (!shell->bottomBar()) return tabs;
        for (NavSlotItem *item : shell->bottomBar()->items()) tabs << item->tab();
        return tabs;
    }
    // The widget has to outlive the mouse press, as its rectangle is read again for the release.
    void press(QWidget *w) {
        QTest::mousePress(w, Qt::LeftButton, {}, w->rect().center());
        QTest::mouseRelease(w, Qt::LeftButton, {}, w->rect().center());
    }
};

} // namespace

TEST_F(Shell, PagesAreCreatedOnceAndKeptAcrossTabs) {
    signIn(shelltest::member(QStringLiteral("owner"), true));
    MainShell *shell = openShell();
    ASSERT_TRUE(shell);
    // A QPointer turns null when its widget is deleted, so the comparison below also fails if the
    // page was destroyed and a new one happened to get the same address.
    QPointer<QWidget> first = shell->page(1);
    // With no gate in the way all the pages exist from the start, including those of tabs nobody
    // has opened.
    for (int t = 0; t < NavTabs::kCount; ++t) ASSERT_TRUE(shell->page(t)) << t;
    shell->_setTab(1);
    shell->_setTab(5);
    shell->_setTab(1);
    EXPECT_EQ(shell->page(1), first.data());
    // One build covers the whole set of pages; the three tab changes above must not add to it.
    EXPECT_EQ(shell->pageBuilds(), 1);
    EXPECT_EQ(container().read(navTabProvider), 1);
    EXPECT_FALSE(shell->gateShown());
    EXPECT_EQ(barTabs(shell), (QList<int>{0, 1, 2, 11}));
    testsupport::saveScreenshot(root, QStringLiteral("shell_narrow_owner"));
}

TEST_F(Shell, WaiterWithoutShiftSeesTheGateExceptOnDashboardAndTimeClock) {
    World::get().shift = Shift::None;
    signIn(shelltest::member(QStringLiteral("waiter")));
    MainShell *shell = openShell();
    EXPECT_EQ(barTabs(shell), (QList<int>{0, 6, 7, 13}));
    // Tab 8 is not in this waiter's bar but is gated too: the gate goes by the tab that is
    // current, not by the slots on show.
    for (int t : {6, 7, 8, 13}) {
        container().set(navTabProvider, t);
        ASSERT_TRUE(waitUntil([&] { return shell->gateShown(); })) << t;
        EXPECT_FALSE(shell->page(t));  // the pages are taken down behind the gate
    }
    testsupport::saveScreenshot(root, QStringLiteral("shell_clock_in_gate"));
    for (int t : {0, 10}) {
        container().set(navTabProvider, t);
        // No wait here: the gate has to be gone, and the page back, by the time set() returns.
        EXPECT_FALSE(shell->gateShown()) << t;
        EXPECT_TRUE(shell->page(t));
    }
    // The gate's button goes to the time clock.
    container().set(navTabProvider, 7);
    ASSERT_TRUE(waitUntil([&] { return shell->gateShown(); }));
    // The button only changes the current tab to 10. The gate then lifts because that tab is
    // exempt, not because a shift was opened.
    QTest::mouseClick(shell->gateScreen()->findChild<QPushButton *>(QStringLiteral("gateButton")), Qt::LeftButton);
    EXPECT_EQ(container().read(navTabProvider), 10);
    EXPECT_FALSE(shell->gateShown());
}

// Guards the way out of the gate. Were the time clock not among a role's allowed tabs, the tab
// correction would send the member back to the first slot and no shift could be started. None of
// the module lists below names the time clock, so the shell has to allow it by itself.
TEST_F(Shell, TheGateLeadsToTheTimeClockForEveryRoleANewStoreSeeds) {
    // The roles a new store starts with, as they stood before they listed the time clock.
    auto seeded = [](const char *name, QStringList modules) {
        StoreRole r;
        r.id = QString::fromUtf8(name);
        r.name = QString::fromUtf8(name);
        r.modules = std::move(modules);
        return r;
    };
    World::get().roles = {seeded("Thu ngân", {QStringLiteral("pos"), QStringLiteral("ban"), QStringLiteral("report")}),
                          seeded("Nhân viên", {QStringLiteral("ban")}),
                          seeded("Bếp", {QStringLiteral("kitchen"), QStringLiteral("ban")})};
    World::get().shift = Shift::None;
    // The first role has no entry in the seeded list, the other three match one by name, so both
    // ways of finding a member's tabs are covered.
    for (const char *role : {"waiter", "Thu ngân", "Nhân viên", "Bếp"}) {
        SCOPED_TRACE(role);
        // Each role gets a new shell. On the first pass root is null and the delete does nothing.
        delete root;
        root = nullptr;
        signIn(shelltest::member(QString::fromUtf8(role)));
        // Set before the shell opens, so that it starts on a gated tab.
        container().set(navTabProvider, 7);
        MainShell *shell = openShell(600, 800);
        // The roles have to be known at this point: the tab is corrected only once they are, so
        // with an empty list the checks below would pass without testing anything.
        ASSERT_EQ(container().read(storeRolesProvider).value().size(), 3);
        ASSERT_TRUE(waitUntil([&] { return shell->gateShown(); }));
        ASSERT_TRUE(shell->sideBar());
        EXPECT_TRUE(shell->sideBar()->tabs().contains(NavTabs::kTimeClock));
        QTest::mouseClick(shell->gateScreen()->findChild<QPushButton *>(QStringLiteral("gateButton")), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !shell->gateShown(); }));
        testsupport::settle(50);  // a correction to the first slot would have run by now
        EXPECT_EQ(container().read(navTabProvider), NavTabs::kTimeClock);
        // The provider holds the wanted tab and currentIndex the page on show; a correction that
        // touched just one of them would be caught here.
        EXPECT_EQ(shell->currentIndex(), NavTabs::kTimeClock);
        EXPECT_TRUE(shell->page(NavTabs::kTimeClock));
        if (QLatin1String(role) == QLatin1String("Nhân viên"))
            testsupport::saveScreenshot(root, QStringLiteral("shell_gate_to_time_clock"));
    }
}

// Walks the shift through failed, failed again, open and loading. Only a shift that was really
// read lifts the gate, so an error or a pending answer keeps a waiter or cashier out.
TEST_F(Shell, TheGateLiftsWhenAShiftIsReadAndStaysOnAFailedRead) {
    World::get().shift = Shift::Fails;
    signIn(shelltest::member(QStringLiteral("cashier")));
    container().set(navTabProvider, 1);
    MainShell *shell = openShell();
    ASSERT_TRUE(waitUntil([&] { return shell->gateShown(); }));
    // Taken as a baseline, because what matters is the one build that follows when the gate lifts.
    const int builds = shell->pageBuilds();

    container().invalidate(openShiftCCProvider);  // a failed read again: still gated
    // Waits for the second read to end, so the gate is judged on its result and not on the moment
    // in between.
    ASSERT_TRUE(waitUntil([&] { return env.loaded(openShiftCCProvider); }));
    EXPECT_TRUE(shell->gateShown());

    World::get().shift = Shift::Open;  // the time clock wrote a shift and invalidates the cell
    container().invalidate(openShiftCCProvider);
    ASSERT_TRUE(waitUntil([&] { return !shell->gateShown(); }));
    EXPECT_EQ(shell->pageBuilds(), builds + 1);  // the pages are built again
    EXPECT_TRUE(shell->page(1));

    // Managers are never gated, also while the shift is loading.
    World::get().shift = Shift::Loading;
    // The fake shift provider watches the session, so this sign-in starts a new read that stays
    // pending and replaces the open shift of the step before.
    signIn(shelltest::member(QStringLiteral("Quản lý")));
    EXPECT_FALSE(shell->gateShown());
    signIn(shelltest::member(QStringLiteral("waiter")));
    ASSERT_TRUE(waitUntil([&] { return shell->gateShown(); }));  // loading counts as no shift
}

// An empty role list is taken as not yet known, and nobody is moved off a tab on the strength of
// it. As soon as the list holds a role, a tab outside the allowed set is replaced by the first
// slot, which is tab 0 for a cashier.
TEST_F(Shell, AMemberOnAForbiddenTabMovesToTheFirstSlotOnceRolesAreKnown) {
    World::get().shift = Shift::Open;
    signIn(shelltest::member(QStringLiteral("cashier")));
    MainShell *shell = openShell();
    // No store roles yet: the page of tab 11 stays.
    container().set(navTabProvider, 11);
    // Gives a correction that should not happen the time to happen before the tab is read.
    testsupport::settle(50);
    EXPECT_EQ(container().read(navTabProvider), 11);

    StoreRole r;
    r.id = QStringLiteral("r1");
    r.name = QStringLiteral("Phục vụ");
    r.modules = {QStringLiteral("ban")};
    // This role is not the cashier's own. It only makes the list non-empty, which is what lets the
    // correction run.
    World::get().roles = {r};
    container().invalidate(storeRolesProvider);
    ASSERT_TRUE(waitUntil([&] { return container().read(navTabProvider) == 0; }));
    EXPECT_EQ(shell->currentIndex(), 0);
    // Tab 11 is missing from the set, which is why the member was moved. The single module of the
    // role added above plays no part in it: a cashier gets these same six tabs with no store roles
    // at all.
    EXPECT_EQ(shell->allowedTabs(), (QSet<int>{0, 1, 6, 7, 10, 13}));
}

// The stored list holds four tab numbers in slot order, and the picker replaces the one at the
// slot it was opened for. The member here is a manager without the owner flag, so choosing slots
// does not depend on that flag.
TEST_F(Shell, OwnersChooseTheirSlotsOthersKeepTheFixedOnes) {
    fake->prefs["nav_slots_v2"] = "0,1,2,11";
    signIn(shelltest::member(QStringLiteral("manager")));
    MainShell *shell = openShell();
    ASSERT_TRUE(waitUntil([&] { return barTabs(shell) == QList<int>{0, 1, 2, 11}; }));

    // The argument is the position in the bar, not a tab. Position 2 of 0,1,2,11 holds tab 2, so
    // that tile is the current one and the tabs of the other three positions are taken.
    shell->_showSlotPicker(2);
    auto *picker = qobject_cast<SlotPickerSheet *>(nav->currentRoute()->findChild<SlotPickerSheet *>());
    ASSERT_TRUE(picker);
    testsupport::saveScreenshot(root, QStringLiteral("shell_slot_picker"));
    for (int t : {0, 1, 11}) EXPECT_TRUE(picker->tile(t)->isTaken()) << t;
    EXPECT_TRUE(picker->tile(2)->isCurrent());
    EXPECT_EQ(picker->tile(14)->tab(), 14);
    press(picker->tile(1));  // taken: nothing
    // The sheet is still open, so a press on a taken tile neither stores a choice nor closes the
    // picker.
    EXPECT_TRUE(nav->currentRoute()->findChild<SlotPickerSheet *>());
    press(picker->tile(5));
    // Position 2 goes from tab 2 to tab 5 and the other three stay: 0,1,2,11 becomes 0,1,5,11. The
    // bar is waited for separately, since it follows the stored value.
    ASSERT_TRUE(waitUntil([&] { return velico::jsonString(fake->prefs, "nav_slots_v2") == "0,1,5,11"; }));
    ASSERT_TRUE(waitUntil([&] { return barTabs(shell) == QList<int>{0, 1, 5, 11}; }));

    // A cashier's picker lists the cashier tabs and stores the choice; the bar keeps the fixed slots.
    signIn(shelltest::member(QStringLiteral("cashier")));
    World::get().shift = Shift::Open;
    ASSERT_TRUE(waitUntil([&] { return barTabs(shell) == QList<int>{0, 6, 1, 13}; }));
    shell->_showSlotPicker(0);
    picker = nav->currentRoute()->findChild<SlotPickerSheet *>();
    ASSERT_TRUE(picker);
    QList<int> listed;
    for (SlotTabTile *t : picker->tiles()) listed << t->tab();
    // The same six tabs the shell allows a cashier, in ascending order.
    EXPECT_EQ(listed, (QList<int>{0, 1, 6, 7, 10, 13}));
    press(picker->tile(7));
    // The choice is written into the list the manager left behind: position 0 of 0,1,5,11 becomes
    // 7. The cashier's own bar 0,6,1,13 is not derived from that list and so does not change.
    ASSERT_TRUE(waitUntil([&] { return velico::jsonString(fake->prefs, "nav_slots_v2") == "7,1,5,11"; }));
    EXPECT_EQ(barTabs(shell), (QList<int>{0, 6, 1, 13}));
}

// Pins the border between the layouts, with 600 px still wide and 599 px narrow, and shows that
// crossing it swaps the bar but keeps the pages.
TEST_F(Shell, WideWindowsListEveryAllowedTabInTheSideBar) {
    signIn(shelltest::member(QStringLiteral("owner"), true));
    container().set(navTabProvider, 9);  // opened by the dashboard, not one of the slots
    MainShell *shell = openShell(600, 800);
    ASSERT_TRUE(shell->isWideLayout());
    ASSERT_TRUE(shell->sideBar());
    EXPECT_FALSE(shell->bottomBar());
    EXPECT_EQ(shell->sideBar()->tabs().size(), 15);
    // A tab outside the four slots can still be marked active here, because the side bar lists all
    // the allowed tabs.
    EXPECT_EQ(shell->sideBar()->activeTab(), 9);
    testsupport::saveScreenshot(root, QStringLiteral("shell_wide_owner"));
    // Held as a QPointer, so a page destroyed and rebuilt by the change of layout would not pass
    // for the same one.
    QPointer<QWidget> page = shell->page(9);
    root->resize(599, 800);
    ASSERT_TRUE(waitUntil([&] { return shell->bottomBar() != nullptr; }));
    EXPECT_FALSE(shell->sideBar());
    EXPECT_EQ(shell->page(9), page.data());  // the pages move with the layout
    // Position 1 of an owner's default slots 0,1,2,11 is tab 1. The press also shows that a bar
    // created by a resize is wired to the tab provider.
    press(shell->bottomBar()->items().at(1));
    EXPECT_EQ(container().read(navTabProvider), 1);
}

TEST_F(Shell, TheSideBarKeepsTheChosenTabInView) {
    signIn(shelltest::member(QStringLiteral("owner"), true));
    container().set(navTabProvider, 0);
    MainShell *shell = openShell(800, 560);  // fifteen tabs of 64 px do not fit: the list scrolls
    SideBar *bar = shell->sideBar();
    ASSERT_TRUE(bar);
    // Items have no size until the layout has run, and a press at the centre of an empty rectangle
    // would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return bar->item(13)->width() > 0; }));
    QScrollBar *scroll = bar->list()->verticalScrollBar();
    // The range stays at zero until the list knows the height of its content, so scrolling down
    // before that would leave it at the top.
    ASSERT_TRUE(waitUntil([&] { return scroll->maximum() > 0; }));
    // scroll down and choose a tab low in the list: the same side bar stays, where it was, and shows the tab
    scroll->setValue(scroll->maximum());
    const int scrolled = scroll->value();
    press(bar->item(13));
    EXPECT_EQ(container().read(navTabProvider), 13);
    // A rebuilt side bar would start again at the top and lose the user's place, so the pointer
    // itself is compared.
    EXPECT_EQ(shell->sideBar(), bar);
    EXPECT_EQ(bar->activeTab(), 13);
    // With the list at its end tab 13 is already in view, so choosing it must not move anything.
    EXPECT_EQ(scroll->value(), scrolled);
    QWidget *chosen = bar->item(13);
    // The item's own position is relative to the content that scrolls. Mapped to the viewport it
    // tells whether the whole tile, not just a part of it, can be seen.
    const QRect inView(chosen->mapTo(bar->list()->viewport(), QPoint(0, 0)), chosen->size());
    EXPECT_TRUE(bar->list()->viewport()->rect().contains(inView)) << inView.y();
    // a tab set from elsewhere (the dashboard) is brought into view
    container().set(navTabProvider, 0);
    // Read without a wait: the list has to be in place when set() returns. Tab 0 needs the very
    // top and tab 14 the very bottom, so between them they check both directions.
    EXPECT_EQ(scroll->value(), 0);
    container().set(navTabProvider, 14);
    EXPECT_EQ(scroll->value(), scroll->maximum());
    EXPECT_TRUE(shell->findChild<SideBarShadow *>());
    testsupport::saveScreenshot(root, QStringLiteral("shell_wide_side_bar_scrolled"));
}

// The bar and its items have to survive a change of tab, since an item created anew would have no
// earlier state to animate from.
TEST_F(Shell, TheBottomBarChangesItsItemsInPlace) {
    signIn(shelltest::member(QStringLiteral("owner"), true));
    container().set(navTabProvider, 0);
    MainShell *shell = openShell();
    BottomBar *bar = shell->bottomBar();
    ASSERT_TRUE(bar);
    NavSlotItem *second = bar->items().at(1);
    ASSERT_TRUE(waitUntil([&] { return second->isVisible() && second->width() > 0; }));
    press(second);
    EXPECT_EQ(container().read(navTabProvider), 1);
    EXPECT_EQ(shell->bottomBar(), bar);  // not rebuilt: its items animate
    EXPECT_TRUE(second->isActive());
    EXPECT_FALSE(bar->items().at(0)->isActive());
    // The levels run from 0 for idle to 1 for active. They are at their ends straight away only
    // because the fixture turns animations off.
    EXPECT_DOUBLE_EQ(second->activeLevel(), 1.0);
    EXPECT_DOUBLE_EQ(bar->items().at(0)->activeLevel(), 0.0);
}

TEST_F(Shell, TheAssistantSheetOpensFromTheCentreButton) {
    signIn(shelltest::member(QStringLiteral("owner"), true));
    MainShell *shell = openShell();
    auto *tamu = shell->findChild<TamuButton *>();
    ASSERT_TRUE(tamu);
    press(tamu);
    // The sheet is a route of its own, so it is looked for under the navigator's current route and
    // not under the shell.
    ASSERT_TRUE(waitUntil([&] { return nav->currentRoute()->findChild<TamuComingSoonSheet *>() != nullptr; }));
}

// Covers when the watcher listens (a member with a store), when it tries again (no store yet) and
// when it does neither (an owner), then feeds it rows by hand to see which of them change the
// session.
TEST_F(Shell, TheRoleWatcherFollowsOnlyTheCurrentStoresRow) {
    // Shared by all watchers and set before the shell opens, as opening the shell is what starts
    // the watcher.
    RoleWatcher::retryMs() = 20;
    SessionData noStore = shelltest::member(QStringLiteral("waiter"));
    noStore.storeId.reset();
    signIn(noStore);
    MainShell *shell = openShell();
    RoleWatcher *watcher = shell->roleWatcher();
    ASSERT_TRUE(waitUntil([&] { return watcher->retryPending(); }));  // no store: tries again
    EXPECT_FALSE(watcher->isWatching());

    signIn(shelltest::member(QStringLiteral("waiter")));
    ASSERT_TRUE(waitUntil([&] { return watcher->isWatching(); }));
    const SessionData s = shelltest::member(QStringLiteral("waiter"));
    // User and store are both part of the channel name, so a member of two stores has a channel
    // for each.
    EXPECT_EQ(watcher->channelName(), QStringLiteral("role_watch_") + s.userId + "_" + *s.storeId);

    // Hands the row straight to the watcher, as the back end of this environment sends none.
    auto change = [&](const QString &store, const QString &role) {
        platform::backend::PostgresChange c;
        c.eventType = QStringLiteral("UPDATE");
        c.table = QStringLiteral("store_members");
        c.record = Json{{"user_id", s.userId.toStdString()}, {"store_id", store.toStdString()}, {"role", role.toStdString()}};
        watcher->handleChange(c);
    };
    change(QStringLiteral("33333333-3333-3333-3333-333333333333"), QStringLiteral("manager"));  // another store
    // The row names the right user but another store, so the role in this store has to stay as it
    // was.
    EXPECT_EQ(container().read(sessionProvider)->role, QStringLiteral("waiter"));
    change(*s.storeId, QStringLiteral("waiter"));  // same role: no message
    EXPECT_TRUE(platform::ui::Snack::currentText(shell).isEmpty());
    change(*s.storeId, QStringLiteral("cashier"));
    // The session is updated before handleChange returns, and the allowed tabs checked below
    // follow from the new role without another sign-in.
    EXPECT_EQ(container().read(sessionProvider)->role, QStringLiteral("cashier"));
    // the role as the role list names it, not the stored word; a store role's name as it stands
    EXPECT_EQ(platform::ui::Snack::currentText(shell), QStringLiteral("🔄 Vai trò của bạn đã đổi sang: Thu ngân"));
    EXPECT_EQ(shell->allowedTabs(), (QSet<int>{0, 1, 6, 7, 10, 13}));
    change(*s.storeId, QStringLiteral("Barista"));
    EXPECT_EQ(platform::ui::Snack::currentText(shell), QStringLiteral("🔄 Vai trò của bạn đã đổi sang: Barista"));

    // Owners are not watched.
    signIn(shelltest::member(QStringLiteral("owner"), true));
    // Started by hand to show that the owner is turned away by the watcher itself: no channel is
    // opened and no retry is left waiting.
    watcher->start();
    EXPECT_FALSE(watcher->isWatching());
    EXPECT_FALSE(watcher->retryPending());
    RoleWatcher::retryMs() = 2000;
}

// The check waits a while after the shell opens, so its timer can come due when the shell is gone.
// The first half closes the shell early and expects silence, the second leaves it open and expects
// exactly one attempt.
TEST_F(Shell, NoUpdateCheckOnceTheShellIsClosed) {
    signIn(shelltest::member(QStringLiteral("owner"), true));
    // Replaces the negative delay from SetUp, and has to come before openShell for the shell to
    // use it.
    MainShell::updateCheckDelayMs() = 80;
    testsupport::LogCapture log;
    openShell();
    delete root;  // closed within the wait
    root = nullptr;
    // 200 ms is well past the 80 ms delay, so a check that was still scheduled would have logged
    // something by now.
    testsupport::settle(200);
    EXPECT_EQ(log.count(QStringLiteral("[UpdateChecker]")), 0);

    openShell();  // left open: the check runs (and fails quietly on a back end that is not there)
    ASSERT_TRUE(waitUntil([&] { return log.count(QStringLiteral("[UpdateChecker] Error: ")) == 1; }));
    // Only the shell is on the navigator: a failed check shows no dialog.
    EXPECT_EQ(nav->depth(), 1);
}

TEST_F(Shell, TheFirstFrameSetsUpThePrintServerWithoutAnyPrint) {
    // No update check at all: the start tasks run anyway, once.
    signIn(shelltest::member(QStringLiteral("owner"), true));
    // Capturing starts before the shell opens, as the setup line is written soon after the first
    // frame.
    testsupport::LogCapture log;
    const QString setup = QStringLiteral("[Setup] storeId: 22222222-2222-2222-2222-222222222222, autoPrintServer: ");
    MainShell *shell = openShell();
    ASSERT_TRUE(waitUntil([&] { return log.count(setup) == 1; })) << log.lines().join('\n').toStdString();
    ASSERT_TRUE(waitUntil([&] { return container().notifier(bill_printer::printerSettingsProvider).isLoaded(); }));
    // Counted again once the printer settings have loaded, to catch a second setup set off by that
    // load.
    EXPECT_EQ(log.count(setup), 1);
    EXPECT_EQ(log.count(QStringLiteral("[UpdateChecker]")), 0);
    // What the print server fails to print shows over the shell, each time.
    const QString failed = QStringLiteral("Lỗi in phiếu bếp Bep-2 (Bàn 7): Bếp Nóng: Không kết nối được");
    for (int i = 0; i < 2; ++i) {
        // Without hiding the first message, the second pass would find the old text still there
        // and pass even if nothing new was shown.
        platform::ui::Snack::hide(shell);
        container().update(bill_printer::printServerFailureProvider, [&](const bill_printer::PrintServerFailure &f) {
            // The text is the same both times, so the higher count is what makes the second
            // failure a new value. Without it a repeated failure would look like no change.
            return bill_printer::PrintServerFailure{f.count + 1, failed};
        });
        EXPECT_EQ(platform::ui::Snack::currentText(shell), failed);
    }
}

// Feeds rows to the watch and counts what is read again. Rows of another store and keys the app
// does not follow cost nothing, a role or permission row raises the permissions version, and the
// remaining keys lead to a new read of their own provider alone.
TEST_F(Shell, StoreChangesReadAgainOnlyWhatChanged) {
    // Static, so that the coroutine lambdas need no captures, which would be gone if the lambda
    // were destroyed before the coroutine ended. A static keeps its value when the test is
    // repeated in one process, hence the reset.
    static int moduleReads = 0;
    moduleReads = 0;
    container().overrideWith(activeModulesProvider,
                             platform::state::FutureProvider<QList<ModuleConfig>>(
                                 [](platform::state::Ref) -> QCoro::Task<QList<ModuleConfig>> {
                                     ++moduleReads;
                                     co_return QList<ModuleConfig>{};
                                 }));
    // The settings the settings page shows, counted as they are read.
    static int shopReads = 0, pinReads = 0, emailReads = 0;
    shopReads = pinReads = emailReads = 0;
    using platform::state::FutureProvider;
    using platform::state::Ref;
    container().overrideWith(shopNameProvider, FutureProvider<QString>([](Ref) -> QCoro::Task<QString> {
                                 ++shopReads;
                                 co_return QStringLiteral("Quán");
                             }));
    container().overrideWith(pinEnabledProvider, FutureProvider<bool>([](Ref) -> QCoro::Task<bool> {
                                 ++pinReads;
                                 co_return false;
                             }));
    container().overrideWith(recoveryEmailProvider,
                             FutureProvider<std::optional<QString>>([](Ref) -> QCoro::Task<std::optional<QString>> {
                                 ++emailReads;
                                 co_return std::nullopt;
                             }));
    QObject shown; // a page showing them
    // The callbacks are empty on purpose: they keep the three settings in use, while the counting
    // is done inside the providers.
    container().watch(&shown, shopNameProvider, [](const auto &) {});
    container().watch(&shown, pinEnabledProvider, [](const auto &) {});
    container().watch(&shown, recoveryEmailProvider, [](const auto &) {});
    const SessionData s = shelltest::member(QStringLiteral("waiter"));
    signIn(s);
    // Created directly and without a shell, so that no other watch can add reads to the counts.
    StoreConfigWatch watch;
    watch.start();
    ASSERT_TRUE(watch.isWatching());
    EXPECT_EQ(watch.channelName(), QStringLiteral("store_config_") + *s.storeId);
    ASSERT_TRUE(waitUntil([&] { return env.loaded(activeModulesProvider); }));
    // Baselines taken after the first load. From here on only the differences matter, not how many
    // reads the start took.
    const int reads = moduleReads;
    const int version = container().read(permsVersionProvider);

    auto change = [&](const char *table, Json row) {
        platform::backend::PostgresChange c;
        c.eventType = QStringLiteral("UPDATE");
        c.table = QString::fromLatin1(table);
        c.record = std::move(row);
        watch.handleChange(c);
        // Lets queued work run before the caller looks at the counters, so that an unwanted read
        // would show up in them.
        QApplication::processEvents();
    };
    const std::string store = s.storeId->toStdString();
    change("store_roles", {{"store_id", "33333333-3333-3333-3333-333333333333"}, {"name", "Bếp"}});  // another store
    change("app_settings", {{"store_id", store}, {"key", "tax_rate"}, {"value", "8"}});
    EXPECT_EQ(container().read(permsVersionProvider), version);
    change("store_roles", {{"store_id", store}, {"name", "Bếp"}});
    change("app_settings", {{"store_id", store}, {"key", "perm_Bếp"}, {"value", "[\"kho\"]"}});
    // One step for the store_roles row and one for the perm_ key. The two rows before them, from
    // another store and with an unrelated key, added none.
    EXPECT_EQ(container().read(permsVersionProvider), version + 2);

    // The module list is read again once per new value (a re-read that stores the same list stops there).
    for (int i = 0; i < 2; ++i) {
        change("app_settings", {{"store_id", store}, {"key", "module_config_v2"}, {"value", "[\"pos\",\"kitchen\"]"}});
        ASSERT_TRUE(waitUntil([&] { return env.loaded(activeModulesProvider); }));
        // The total is the same after both passes: the first brings a new list and is read, the
        // second repeats the value and is dropped. Reading on each event could go round for ever,
        // as a read may store the list and so cause the next event.
        EXPECT_EQ(moduleReads, reads + 1) << i;
    }
    EXPECT_EQ(container().read(permsVersionProvider), version + 2);

    // A shop name, PIN switch or recovery e-mail saved on another device: that one setting is read again.
    const struct {
        const char *key;
        int *reads;
    } settings[] = {{"shop_name", &shopReads}, {"pin_enabled", &pinReads}, {"recovery_email", &emailReads}};
    for (const auto &setting : settings) {
        // Both are taken anew for each key, so the check is that this counter rises by one and the
        // sum of the three rises by no more than that.
        const int before = *setting.reads, all = shopReads + pinReads + emailReads;
        // The value is a dummy: the fake providers do not look at it, and the key alone decides
        // which of them is read.
        change("app_settings", {{"store_id", store}, {"key", setting.key}, {"value", "x"}});
        ASSERT_TRUE(waitUntil([&] { return *setting.reads == before + 1; })) << setting.key;
        EXPECT_EQ(shopReads + pinReads + emailReads, all + 1) << setting.key; // the other two are not read
    }
    EXPECT_EQ(moduleReads, reads + 1);
}
