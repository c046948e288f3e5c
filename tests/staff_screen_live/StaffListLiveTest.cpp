// The staff screen's frame and its list: tabs by the manager test, the right panel by width, search and
// filters on real members, a clock-in seen through the store's broadcast, and a failed read.
#include "core/services/staff/ShiftBroadcast.h"
#include "modules/staff/StaffRightPanel.h"
#include "platform/ui/PullToRefresh.h"
#include "staff_screen_live/ScreenFixture.h"

#include <QLineEdit>

using namespace screentest;
using app::staff::StaffCard;

namespace {

QStringList cardNames(app::staff::StaffListTab *tab) {
    QStringList out;
    for (StaffCard *c : tab->cards()) out.append(c->member().displayName);
    return out;
}

} // namespace

TEST_F(ScreenFixture, TabsFollowTheManagerTestAndTheRightPanelTheWidth) {
    const Account lan = member(QStringLiteral("Lan"), QStringLiteral("cashier"));
    member(QString::fromUtf8("Hoa"), QString::fromUtf8("Thu ngân"));
    member(QStringLiteral("Mai"), QStringLiteral("cashier"));

    signInOwner();
    open(420);
    EXPECT_EQ(screen->tabCount(), 2);
    EXPECT_EQ(screen->tabBar()->tabText(1), QString::fromUtf8("Phân quyền"));
    EXPECT_TRUE(screen->actionButton()->isVisible());
    EXPECT_EQ(screen->actionButton()->text(), QString::fromUtf8("Thêm nhân viên"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return loadedList()->cards().size() == 4; }));
    EXPECT_EQ(screen->countText(), QString::fromUtf8("4 thành viên • 0 đang làm ca"));
    EXPECT_FALSE(screen->rightPanel()->isVisible());
    shot(QStringLiteral("staff_list_narrow"));

    window->resize(700, 860);
    QApplication::processEvents();
    EXPECT_EQ(screen->width(), 700);
    EXPECT_FALSE(screen->rightPanel()->isVisible());
    window->resize(701, 860);
    QApplication::processEvents();
    EXPECT_TRUE(screen->rightPanel()->isVisible());
    // Roles by their shown names, first-seen order: "cashier" and "Thu ngân" are one row.
    EXPECT_EQ(screen->rightPanel()->rows(),
              QStringList({"Tổng NV=4", "Đang làm ca=0", "Chưa vào ca=4", "Chủ quán=1", "Thu ngân=3"}));
    window->resize(1100, 800);
    QApplication::processEvents();
    shot(QStringLiteral("staff_list_wide"));

    // "Phân quyền" switches the action button; the list tab is built anew on the way back.
    QPointer<app::staff::StaffPage> firstList = screen->currentPage();
    screen->selectTab(1);
    EXPECT_TRUE(permsTab());
    EXPECT_EQ(screen->actionButton()->text(), QString::fromUtf8("Quản lý vai trò"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(firstList.isNull());
    screen->selectTab(0);
    EXPECT_TRUE(listTab());

    // A waiter: one tab, no button. The owner flag passes with any role text.
    delete window;
    window = nullptr;
    signIn(lan, QStringLiteral("waiter"), false);
    open(420);
    EXPECT_EQ(screen->tabCount(), 1);
    EXPECT_FALSE(screen->actionButton()->isVisible());
    signIn(lan, QStringLiteral("waiter"), true);
    EXPECT_EQ(screen->tabCount(), 2);
    EXPECT_EQ(screen->tabBar()->currentIndex(), screen->tabIndex());
    signIn(lan, QString::fromUtf8("Quản lý ca"), false);
    EXPECT_EQ(screen->tabCount(), 1);
    EXPECT_EQ(screen->tabIndex(), 0);
}

TEST_F(ScreenFixture, SearchAndRoleFilterOnRealMembers) {
    const Account lan = member(QStringLiteral("Lan"), QStringLiteral("cashier"));
    member(QString::fromUtf8("Hoàng Lan"), QString::fromUtf8("Thu ngân"));
    member(QString::fromUtf8("Lân"), QStringLiteral("waiter"));
    signInOwner();
    open();
    ASSERT_TRUE(testsupport::waitUntil([&] { return loadedList()->cards().size() == 4; }));
    app::staff::StaffListTab *tab = listTab();

    tab->searchField()->setText(QStringLiteral("lan"));
    EXPECT_EQ(cardNames(tab), QStringList({"Lan", "Hoàng Lan"}));
    // Phones are stored as "+84…": the digits after the leading 0, and the number as people type it.
    tab->searchField()->setText(lan.phone.mid(1));
    EXPECT_EQ(cardNames(tab), QStringList{"Lan"});
    tab->searchField()->setText(lan.phone);
    EXPECT_EQ(cardNames(tab), QStringList{"Lan"});
    tab->searchField()->setText(QStringLiteral("zzz"));
    EXPECT_EQ(tab->bodyState(), "empty");
    EXPECT_EQ(tab->emptyText(), QString::fromUtf8("Không tìm thấy kết quả"));
    tab->searchField()->clear();

    // The store role "Thu ngân" lists only that exact text; "cashier" shows the built-in label on its card.
    click(shown<QPushButton>(QString::fromUtf8("roleChip_Thu ngân"))); // the store's roles may come after the list
    EXPECT_EQ(cardNames(tab), QStringList{"Hoàng Lan"});
    // A member who joined with the default role is under the store's general staff role, "Phục vụ" on the card.
    click(shown<QPushButton>(QString::fromUtf8("roleChip_Nhân viên")));
    EXPECT_EQ(cardNames(tab), QStringList{"Lân"});
    EXPECT_EQ(tab->cards().front()->badge().label, QString::fromUtf8("Phục vụ"));
    testsupport::saveSettledScreenshot(window, QStringLiteral("staff_list_general_role_chip"));
    click(shown<QPushButton>(QStringLiteral("roleChip_all")));
    EXPECT_EQ(tab->cardFor(lan.id)->badge().label, QString::fromUtf8("Thu ngân"));
    EXPECT_EQ(tab->cardFor(lan.id)->badge().color, QColor(0x1D, 0x4E, 0xD8));
    EXPECT_EQ(tab->cardFor(owner.id)->badge().label, QString::fromUtf8("Chủ quán"));
}

TEST_F(ScreenFixture, AClockInBroadcastFromAnotherDeviceTurnsTheCardOnShift) {
    const Account lan = member(QStringLiteral("Lan"), QStringLiteral("waiter"));
    signInOwner();
    open();
    ASSERT_TRUE(testsupport::waitUntil([&] { return loadedList()->cards().size() == 2 && listTab()->isListening(); }));
    StaffCard *card = listTab()->cardFor(lan.id);
    EXPECT_EQ(card->shiftText(), QString::fromUtf8("Chưa vào ca"));

    onOtherDevice(lan, [&](platform::backend::BackendClient *hers) -> QCoro::Task<> {
        co_await app::StaffService::clockIn(lan.id, storeId, {}, {}, {}, {}, hers);
        co_await app::ShiftBroadcast::send(storeId, app::ShiftBroadcast::kClockIn, hers);
    });
    ASSERT_TRUE(testsupport::waitUntil([&] {
        StaffCard *c = listTab()->cardFor(lan.id);
        return c && c->shiftText() == QString::fromUtf8("Đang làm ca");
    }));
    StaffCard *after = listTab()->cardFor(lan.id);
    EXPECT_EQ(after, card); // the same card, its dot moved to green
    EXPECT_EQ(after->dot()->color(), QColor(0x22, 0xC5, 0x5E));
    EXPECT_EQ(screen->countText(), QString::fromUtf8("2 thành viên • 1 đang làm ca"));

    // A wheel turned up at the top of the list reads it again.
    QPointer<app::staff::StaffListTab> tab = listTab();
    be->exec(QStringLiteral("UPDATE public.staff_shifts SET clock_out = now() WHERE store_id = '%1'").arg(storeId));
    tab->pull()->trigger();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !tab->pull()->isRefreshing(); }));
    EXPECT_EQ(tab->cardFor(lan.id)->shiftText(), QString::fromUtf8("Chưa vào ca"));
}

TEST_F(ScreenFixture, TheListIsReadAgainOnItsTimer) {
    const Account lan = member(QStringLiteral("Lan"), QStringLiteral("waiter"));
    app::staff::StaffListTab::refreshIntervalMs() = 150;
    signInOwner();
    open();
    ASSERT_TRUE(testsupport::waitUntil([&] { return loadedList()->cards().size() == 2; }));
    be->exec(QStringLiteral("INSERT INTO public.staff_shifts (user_id, store_id, source) VALUES ('%1', '%2', 'manual')")
                 .arg(lan.id, storeId));
    ASSERT_TRUE(testsupport::waitUntil([&] {
        StaffCard *c = listTab()->cardFor(lan.id);
        return c && c->shiftText() == QString::fromUtf8("Đang làm ca");
    }));
}

TEST_F(ScreenFixture, AFailedReadShowsTheErrorNotAnEmptyStore) {
    signInOwner();
    app::SessionData s = *env.container().read(app::sessionProvider);
    s.storeId = QStringLiteral("not-a-store");
    env.container().notifier(app::sessionProvider).setSession(s);
    open();
    app::staff::StaffListTab *tab = loadedList();
    EXPECT_EQ(tab->bodyState(), "error");
    EXPECT_TRUE(tab->errorText().startsWith(QString::fromUtf8("Lỗi: "))) << tab->errorText().toStdString();
    EXPECT_NE(tab->emptyText(), QString::fromUtf8("Chưa có nhân viên nào"));

    // Without a store there is nobody to list: the empty state, with the hint for a manager.
    s.storeId.reset();
    env.container().notifier(app::sessionProvider).setSession(s);
    ASSERT_TRUE(testsupport::waitUntil([&] { return listTab() && listTab()->bodyState() == QLatin1String("empty"); }));
    EXPECT_EQ(listTab()->emptyText(), QString::fromUtf8("Chưa có nhân viên nào\nNhấn + Thêm nhân viên để bắt đầu"));
}
