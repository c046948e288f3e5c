// The cash book in the shell, offscreen, against a real back end: header figures, day headers, the side panel's
// threshold, swipe and long press, the entry sheet, a store switch and the export.
#include "FinanceLiveFixture.h"

#include "core/providers/SessionProvider.h"
#include "main/shell/MainShell.h"
#include "modules/finance/providers/FinanceClock.h"
#include "modules/finance/providers/FinanceProviders.h"
#include "modules/finance/screens/AddTransactionSheet.h"
#include "modules/finance/screens/FinanceScreen.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "modules/finance/widgets/TransactionCard.h"
#include "core/repositories/KeptSave.h"
#include "platform/facades/Prefs.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Snack.h"
#include "shared/widgets/ElidedLabel.h"
#include "shared/widgets/ScrollAnchor.h"
#include "support/NavigatorWindow.h"
#include "support/Screenshot.h"
#include "support/RelayedClient.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace app;
using namespace financelive;
using app::cashbook::ChoicePill;
using app::cashbook::TransactionCard;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// Drives the cash book as a person would. A test seeds rows through the back end, calls
// openShell() to show the shell on tab 3, then acts by mouse and keyboard and waits with
// waitUntil(), because records reach the screen asynchronously. The lookup helpers read through
// root and screen, which are null until openShell() has run, so none of them may be called
// earlier. Rows may be seeded before or after the opening; those seeded after must show without
// the test asking for a refresh.
class FinanceShell : public FinanceLive {
protected:
    FinanceShell() : FinanceLive({.theme = true, .instantMotion = true, .startService = true}) {}
    void SetUp() override {
        // This delay and the long-press one are reached through static functions and so outlive
        // the test. TearDown() has to write 2000 and 500 back, or later tests in the process would
        // run with these values.
        MainShell::updateCheckDelayMs() = -1;
        TransactionCard::longPressMs() = 60;
        store = newStore();
        // The token, the stored preference and the session built in openShell() have to agree on
        // one person and one store. The delete test breaks that agreement on purpose, through the
        // preference alone.
        env.client()->setAccessToken(QString::fromLatin1(people->lanToken));
        setPreferredStore(store);
        // The ids of two categories are kept because the sheet names its chips after them; the one
        // in between is there just to be listed.
        marketing = category(store, QStringLiteral("Marketing"), QStringLiteral("expense"));
        category(store, QString::fromUtf8("Nhập hàng"), QStringLiteral("expense"));
        otherIncome = category(store, QString::fromUtf8("Thu khác"), QStringLiteral("income"));
    }
    void TearDown() override {
        // The window goes before the base class tears down, so no widget is left listening while
        // the environment beneath it is dismantled. shell and screen point into this window and
        // must not be used afterwards.
        delete root;
        root = nullptr;
        MainShell::updateCheckDelayMs() = 2000;
        TransactionCard::longPressMs() = 500;
        // Runs after every test, although just the midnight test installs a clock, so that a test
        // that fails early can't leave its fixed date behind.
        setFinanceClockForTests(nullptr);
        FinanceLive::TearDown();
    }
    void setPreferredStore(const QString &id) {
        // The preference is a second record of the current store, separate from the session:
        // changing it here leaves the session's storeId as it was.
        platform::Prefs *prefs = runSync(platform::Prefs::instance());
        runSync(prefs->setString(QStringLiteral("auth_store_id"), id));
    }
    // Returns the screen after switching to its tab. The checks inside are EXPECT, since gtest's
    // ASSERT needs a function returning void; after a failure the code carries on and may return
    // null.
    FinanceScreen *openShell(int width = 420, int height = 860) {
        SessionData s;
        s.userId = people->lan;
        s.userName = QStringLiteral("Lan");
        s.storeId = store;
        s.role = QStringLiteral("owner");
        s.isOwner = true;
        // The session is set before the shell exists, so its pages find a user and a store the
        // first time they look.
        env.container().notifier(sessionProvider).setSession(s);
        root = new testsupport::NavigatorWindow(QSize(width, height));
        root->nav->addRoute(QStringLiteral("/home"),
                            [](const platform::ui::RouteSettings &) -> QWidget * { return new MainShell; });
        root->nav->start(QStringLiteral("/home"));
        root->show();
        shell = qobject_cast<MainShell *>(root->nav->currentRoute());
        // The pages may not exist as soon as the route does, so the tab is switched once page 3 is
        // there.
        EXPECT_TRUE(waitUntil([&] { return shell->page(3) != nullptr; }));
        shell->_setTab(3);
        screen = qobject_cast<FinanceScreen *>(shell->page(3));
        EXPECT_TRUE(screen) << "tab 3 shows the cash book";
        return screen;
    }
    // Searches the whole window by object name and gives null when nothing matches. label()
    // dereferences the result directly, so it suits widgets known to exist.
    template <typename T = QWidget>
    T *find(const QString &name) const {
        return root->findChild<T *>(name);
    }
    QString label(const QString &name) const { return find<QLabel>(name)->text(); }
    // Keeps the order of cards(), newest first, which is why tests can read titles().first() as
    // the latest record.
    QStringList titles() const {
        QStringList out;
        for (TransactionCard *c : screen->cards()) out << c->titleText();
        return out;
    }
    // Returns the first match, so the titles seeded in a test need to differ. Look a card up again
    // after the list has changed instead of holding on to the pointer.
    TransactionCard *card(const QString &title) const {
        for (TransactionCard *c : screen->cards())
            if (c->titleText() == title) return c;
        return nullptr;
    }
    // The sheet or dialog on top (a closed route's widget may linger until its layer is deleted).
    template <typename T>
    T *onTop() const {
        // Both conditions count: a closed sheet can still be found among the children, and a sheet
        // under a dialog is visible without being the current route.
        for (auto *w : root->findChildren<T *>())
            if (w->isVisible() && root->nav->isCurrent(w)) return w;
        return nullptr;
    }
    AddTransactionSheet *sheet() const { return onTop<AddTransactionSheet>(); }
    platform::ui::AlertDialog *dialog() const { return onTop<platform::ui::AlertDialog>(); }
    // Compares the whole label, accents included, and gives null when no button has it.
    QPushButton *button(QWidget *in, const QString &text) const {
        for (auto *b : in->findChildren<QPushButton *>())
            if (b->text() == text) return b;
        return nullptr;
    }
    // The click is delivered straight to the widget, whatever lies over it and even if it is
    // scrolled out of view.
    void tap(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    // Drags left along the middle of the card in steps of 40, so the card sees a movement and not
    // one jump. A card 388 wide is pressed at x = 372, moved through 348, 308 and so on to 28, and
    // released at 16: 356 pixels in all, with no vertical drift.
    void swipe(TransactionCard *c) {
        const int y = c->height() / 2;
        QTest::mousePress(c, Qt::LeftButton, {}, QPoint(c->width() - 16, y));
        for (int x = c->width() - 40; x > 16; x -= 40) QTest::mouseMove(c, QPoint(x, y));
        QTest::mouseRelease(c, Qt::LeftButton, {}, QPoint(16, y));
    }
    // Holds for the threshold plus 80 ms, here 140 ms, so the press has outlasted it before the
    // button is released. The threshold is read at the call and follows whatever SetUp() chose.
    void longPress(TransactionCard *c) {
        QTest::mousePress(c, Qt::LeftButton, {}, c->rect().center());
        testsupport::settle(TransactionCard::longPressMs() + 80);
        QTest::mouseRelease(c, Qt::LeftButton, {}, c->rect().center());
    }
    QString snack() const { return platform::ui::Snack::currentText(root); }
    // Now, a minute ago (or just after midnight when the day is a minute old), so the record counts for today.
    static QDateTime justNow() {
        // The two-minute guard keeps the subtraction on the same day: at 00:01:30 the time is
        // returned unchanged, at 00:02:00 the result is 00:01:00.
        const QDateTime now = QDateTime::currentDateTime();
        return now.time() < QTime(0, 2) ? now : now.addSecs(-60);
    }

    // Made by openShell() and deleted in TearDown(); the two pointers below are borrowed from its
    // widget tree.
    testsupport::NavigatorWindow *root = nullptr;
    MainShell *shell = nullptr;
    FinanceScreen *screen = nullptr;
    // Category ids, as used in the object names "categoryChip_" + id.
    QString marketing, otherIncome;
};

} // namespace

TEST_F(FinanceShell, HeaderFiguresFollowTheRecords) {
    // A day with one expense and no income: the profit is negative, the margin falls back to 0.0%
    // instead of dividing by zero, and with nothing yesterday there is no growth to show.
    seed(store, {.type = "expense", .amount = 45000, .at = justNow(), .fund = "cash", .description = "Mua đá"});
    openShell();
    // Visibility is part of the wait, since the label can exist before its figure is shown.
    ASSERT_TRUE(
        waitUntil([&] { return find<QLabel>("profitText")->isVisible() && label("profitText") == "- 45,000"; }));
    EXPECT_EQ(label("marginText"), QString::fromUtf8("Biên lợi nhuận: 0.0%"));
    EXPECT_FALSE(find("growthBadge")->isVisible());

    // An hour before today's start, about 23:00 yesterday: inside the period that today is
    // compared with and outside today itself.
    const QDateTime yesterday = DateRange::today(QDateTime::currentDateTime()).from.addSecs(-3600);
    seed(store, {.type = "income", .amount = 100000, .at = yesterday, .fund = "cash"});
    seed(store, {.type = "income", .amount = 200000, .at = justNow(), .fund = "bank", .description = "Bán hàng"});
    seed(store, {.type = "expense", .amount = 5000, .at = justNow(), .fund = "cash"});
    // 200,000 in less 45,000 and 5,000 out leaves 150,000, and 150,000 / 200,000 is the 75.0%
    // below. Cash and bank count together because no fund is chosen.
    ASSERT_TRUE(waitUntil([&] { return label("profitText") == "+ 150,000"; }));
    EXPECT_EQ(label("marginText"), QString::fromUtf8("Biên lợi nhuận: 75.0%"));
    auto *badge = find<cashbook::GrowthBadge>("growthBadge");
    EXPECT_TRUE(badge->isVisible());
    // Growth compares income: 200,000 today against 100,000 yesterday is 100.0%. Comparing
    // profits, 150,000 against 100,000, would give 50.0%.
    EXPECT_EQ(badge->text(), QStringLiteral("100.0%"));
    EXPECT_TRUE(badge->isUp());
    EXPECT_EQ(find<cashbook::StatTile>("incomeTile")->amountText(), QString::fromUtf8("200 K Đ"));
    EXPECT_EQ(find<cashbook::StatTile>("expenseTile")->amountText(), QString::fromUtf8("50 K Đ"));
    // Four records are stored but three are listed: yesterday's income feeds the badge and stays
    // off today's list.
    ASSERT_TRUE(waitUntil([&] { return screen->cards().size() == 3; }));
    testsupport::saveScreenshot(root, QStringLiteral("finance_narrow"));
}

namespace {

// A hand entry written by another device, through its own client.
QCoro::Task<> addOn(platform::backend::BackendClient *device, Json row) {
    // The builder is a named local so that it lives in the coroutine's frame across the co_await.
    // The device is a plain pointer and must outlive the task, which runSync() sees to by waiting
    // for it.
    platform::backend::QueryBuilder insert = device->from(QStringLiteral("finance_records")).insert(std::move(row));
    co_await insert.execute();
}

} // namespace

// Newest first: with the list at its top, a record another device adds shows first, under "Hôm nay"; with the list
// scrolled into, the card in view keeps its place.
// In a tall window (the header above the list) and a low one (the header scrolling above the records).
class FinanceShellSized : public FinanceShell, public ::testing::WithParamInterface<QSize> {};
// The two heights lie on either side of the 600 the test uses to tell the layouts apart.
INSTANTIATE_TEST_SUITE_P(Windows, FinanceShellSized, ::testing::Values(QSize(420, 860), QSize(800, 540)),
                         [](const auto &info) {
                             // gtest allows letters, digits and underscores in these names, hence
                             // "420x860" with a plain x.
                             return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

TEST_P(FinanceShellSized, ARecordFromAnotherDeviceShowsAtTheTopAndAScrolledListKeepsItsPlace) {
    // Written straight into the table, before the second device connects with a token other than
    // the owner's and adds records to this store.
    be->exec(QStringLiteral("INSERT INTO public.store_roles (store_id, name, modules) VALUES ('%1', 'cashier',"
                            " '[\"pos\",\"finance\"]')")
                 .arg(store));
    const QDateTime now = justNow();
    // Sixteen cards, 30 seconds apart, from "Chi 0" at 30 seconds before now back to "Chi 15" at
    // 480: enough to overflow both windows, with room above "Chi 0" for newer records.
    for (int i = 0; i < 16; ++i)
        seed(store, {.type = "expense",
                     .amount = 1000.0 * (i + 1),
                     .at = now.addSecs(-30 * (i + 1)),
                     .fund = "cash",
                     .description = QStringLiteral("Chi %1").arg(i)});
    openShell(GetParam().width(), GetParam().height());
    ASSERT_TRUE(waitUntil([&] { return screen->cards().size() == 16; }));
    const bool low = GetParam().height() < 600;
    // At 540 the header and the records scroll as one page; at 860 they don't. Waiting for this
    // first matters, because the layout decides which area is measured below.
    ASSERT_TRUE(waitUntil([&] { return screen->scrollsAsOnePage() == low; }));
    // The area is found from a card, so the same steps serve both layouts.
    QScrollArea *area = ScrollAnchor::areaOf(screen->cards().first());
    ASSERT_TRUE(area);
    QScrollBar *bar = area->verticalScrollBar();
    // More than 400 of travel means that half of it, used further down, is over 200 pixels:
    // clearly away from the top, with room left below.
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 400; }));
    ASSERT_EQ(bar->value(), 0);
    // Measured from the top edge of the visible part: 0 is flush with it, a negative value is
    // scrolled out above.
    const auto topOf = [&](QWidget *w) { return w->mapTo(area->viewport(), QPoint(0, 0)).y(); };
    // A replaced header can remain a child for a while, hidden or marked "discarded", so those are
    // passed over. Null means that no live header has this text.
    const auto today = [&]() -> QWidget * {
        for (auto *h : area->widget()->findChildren<cashbook::DateHeader *>())
            if (!h->isHidden() && !h->property("discarded").toBool() && h->text() == QString::fromUtf8("Hôm nay"))
                return h;
        return nullptr;
    };
    // The pointer on a card of the list, as a person reading it.
    QCursor::setPos(area->viewport()->mapToGlobal(QPoint(area->viewport()->width() / 2, 140)));
    // Has to stay alive for the rest of the test, as add() hands out its raw pointer.
    auto hoa = device(people->hoaToken, store);
    // The time is sent in UTC with its trailing Z, so the server can't read it in another zone.
    const auto add = [&](const QString &description, const QDateTime &at) {
        runSync(addOn(hoa.get(), Json{{"store_id", store.toStdString()},
                                      {"type", "income"},
                                      {"amount", 20000},
                                      {"recorded_at", at.toUTC().toString(Qt::ISODateWithMs).toStdString()},
                                      {"fund_type", "cash"},
                                      {"description", description.toStdString()}}));
    };

    // justNow() is normally a minute ago, so 30 seconds later is still in the past while newer
    // than all sixteen seeded records. "Thu 2" follows at 40 seconds.
    add(QStringLiteral("Thu 1"), now.addSecs(30));
    ASSERT_TRUE(waitUntil([&] { return screen->cards().size() == 17 && titles().first() == QStringLiteral("Thu 1"); }));
    // The record can be in the list before its card and header are laid out and shown, so this is
    // a separate wait ahead of the measuring.
    ASSERT_TRUE(waitUntil([&] { return today() && card(QStringLiteral("Thu 1"))->isVisible(); }));
    EXPECT_EQ(bar->value(), 0);
    EXPECT_GE(topOf(today()), 0) << "\"Hôm nay\" shows";
    // The card must begin at or below the header's lower edge; a top of merely 0 or more could
    // still leave it hidden under the header.
    EXPECT_GE(topOf(card(QStringLiteral("Thu 1"))), topOf(today()) + today()->height()) << "the new card whole";

    // Scrolled into the list: the card in view stays where it is.
    bar->setValue(bar->maximum() / 2);
    // Lets the scroll take effect before any position is read.
    QCoreApplication::processEvents();
    // The first card whose top edge is in view; a card cut by the upper edge has a negative top
    // and is skipped.
    TransactionCard *kept = nullptr;
    for (TransactionCard *c : screen->cards())
        if (!kept && topOf(c) >= 0) kept = c;
    ASSERT_TRUE(kept);
    // The title is remembered along with the position, since the update may replace the card
    // widgets and leave the old pointer useless.
    const QString keptTitle = kept->titleText();
    const int keptTop = topOf(kept);
    add(QStringLiteral("Thu 2"), now.addSecs(40));
    ASSERT_TRUE(waitUntil([&] { return screen->cards().size() == 18 && titles().first() == QStringLiteral("Thu 2"); }));
    EXPECT_GT(bar->value(), 0);
    ASSERT_TRUE(card(keptTitle));
    // The new card goes in above the kept one, so an unchanged position means the scroll bar moved
    // by exactly the height that was added. One pixel of drift fails.
    EXPECT_EQ(topOf(card(keptTitle)), keptTop);
    // Takes the pointer off the window so that it doesn't hover over a card in the next test.
    QCursor::setPos(QPoint(-100, -100));
}

TEST_F(FinanceShell, DayHeadersSplitAtLocalMidnight) {
    setFinanceClockForTests([] { return local(2026, 12, 16, 9); }); // a Wednesday
    // 23:59 and 00:01 are two minutes apart yet belong under different headers. Grouping by
    // elapsed hours, or by the UTC date in a zone off UTC, would place them wrongly.
    seed(
        store,
        {.type = "income", .amount = 30000, .at = local(2026, 12, 15, 23, 59), .fund = "cash", .description = "Khuya"});
    seed(store,
         {.type = "expense", .amount = 10000, .at = local(2026, 12, 16, 0, 1), .fund = "cash", .description = "Sớm"});
    seed(store, {.type = "expense", .amount = 5000, .at = local(2026, 12, 14, 8), .fund = "cash"});
    openShell();
    // The three records span Monday to Wednesday, so the default period would not list them all;
    // this one reaches back to the 14th.
    tap(find("period_1"));
    ASSERT_TRUE(waitUntil([&] { return screen->cards().size() == 3; }));
    // Newest first: the 16th is today, the 15th yesterday, and the 14th, a Monday, is written with
    // its weekday and date.
    EXPECT_EQ(screen->dayHeaders(), QStringList({"Hôm nay", "Hôm qua", "T2, 14/12"}));
    EXPECT_EQ(card("Sớm")->timeText(), QString::fromUtf8("00:01  •  Hôm nay"));
    EXPECT_EQ(card("Khuya")->timeText(), QString::fromUtf8("23:59  •  Hôm qua"));
    // A record without a description goes by the default title of its type, which is how this one
    // is found.
    EXPECT_EQ(card(QString::fromUtf8("Chi tiền"))->amountText(), QStringLiteral("-5,000"));
    EXPECT_TRUE(find<ChoicePill>("period_1")->isSelected());
    EXPECT_FALSE(find<ChoicePill>("period_0")->isSelected());
}

TEST_F(FinanceShell, TheSidePanelNeedsMoreThanSevenHundred) {
    seed(store, {.type = "income", .amount = 2000000, .at = justNow(), .fund = "cash", .description = "Bán hàng"});
    seed(store, {.type = "expense", .amount = 500000, .at = justNow(), .fund = "cash"});
    openShell(1100);
    ASSERT_TRUE(waitUntil([&] { return screen->isWide() && find("todayMargin") != nullptr; }));
    // The width the shell takes beside the screen. The threshold concerns the screen's own width,
    // so this is added back to size the window.
    const int chrome = root->width() - screen->width();
    // 2,000,000 less 500,000 is 1,500,000, shown in millions as +1.5, and 1,500,000 / 2,000,000
    // gives 75.0%.
    EXPECT_EQ(find("todayIncome")->findChild<QLabel *>("value")->text(), QString::fromUtf8("2.0 Tr Đ"));
    EXPECT_EQ(find("todayProfit")->findChild<QLabel *>("value")->text(), QString::fromUtf8("+1.5 Tr Đ"));
    EXPECT_EQ(find("todayMargin")->findChild<QLabel *>("value")->text(), QStringLiteral("75.0%"));
    EXPECT_EQ(root->findChildren<QLabel *>("recentTitle").size(), 2);
    testsupport::saveScreenshot(root, QStringLiteral("finance_wide"));

    // Exactly 700 is still narrow and 701 is wide. Going back to 700 shows that the panel also
    // leaves again, with no memory of having been open.
    for (const auto &[width, wide] : {std::pair{700, false}, std::pair{701, true}, std::pair{700, false}}) {
        root->resize(width + chrome, 860);
        // Confirms that the screen really got this width, without which the check below would
        // prove nothing about the threshold.
        ASSERT_TRUE(waitUntil([&] { return screen->width() == width; })) << width;
        EXPECT_EQ(screen->isWide(), wide) << width;
    }
}

// A laptop's 1280 × 800 with the cash fund chosen: the side panel shows no horizontal scroll bar, its figures and
// amounts are drawn whole inside it, even a billion đồng, and a long description gives way with an ellipsis.
TEST_F(FinanceShell, TheSidePanelFitsItsAmountsAt1280) {
    seed(store, {.type = "income", .amount = 5000, .at = justNow(), .fund = "cash", .description = "Bán hàng"});
    seed(store, {.type = "expense",
                 .amount = 1234567890,
                 .at = justNow(),
                 .fund = "cash",
                 .description = "Nhập hàng cả quý cho ba chi nhánh và kho trung tâm"});
    seed(store, {.type = "income", .amount = 999999, .at = justNow(), .fund = "cash"});
    seed(store, {.type = "income", .amount = 80000, .at = justNow(), .fund = "bank", .description = "Chuyển khoản"});
    openShell(1280, 800);
    tap(find("fundTab_cash"));
    // In the cash fund, 5,000 + 999,999 - 1,234,567,890 = -1,233,562,891. The 80,000 in the bank
    // must stay out of both the sum and the recent list, which leaves three amounts.
    ASSERT_TRUE(waitUntil([&] {
        return screen->isWide() && root->findChildren<QLabel *>("recentAmount").size() == 3 &&
               find("todayProfit") != nullptr &&
               find("todayProfit")->findChild<QLabel *>("value")->text() == QString::fromUtf8("-1233562891 Đ");
    }));
    QWidget *panel = screen->rightPanel();
    auto *scroll = panel->findChild<QScrollArea *>();
    // A widget has no useful geometry before it is laid out, so the measuring waits for a real
    // width.
    ASSERT_TRUE(waitUntil([&] { return panel->isVisible() && scroll->widget()->width() > 0; }));
    QApplication::processEvents();
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
    const QRect inside = scroll->viewport()->rect();
    QList<QLabel *> amounts = root->findChildren<QLabel *>("recentAmount");
    // The figures of today are added to the recent amounts, so one loop measures them all; a row
    // that isn't there is passed over.
    for (const char *row : {"todayIncome", "todayExpense", "todayProfit", "todayMargin"})
        if (QWidget *r = find(row)) amounts << r->findChild<QLabel *>("value");
    for (QLabel *amount : amounts) {
        // The label's rectangle in the viewport's coordinates, so that being cut off at any side
        // counts as a failure.
        const QRect at(amount->mapTo(scroll->viewport(), QPoint(0, 0)), amount->size());
        EXPECT_TRUE(inside.contains(at)) << amount->text().toStdString();
        // Lying inside the panel is not enough: a label squeezed narrower than its text would pass
        // that check and still cut off digits.
        EXPECT_GE(amount->width(), amount->fontMetrics().horizontalAdvance(amount->text()))
            << amount->text().toStdString();
    }
    QStringList recent;
    for (auto *title : root->findChildren<ElidedLabel *>("recentTitle")) {
        // The text as drawn, after shortening; text() keeps the full description.
        recent << title->shownText();
        EXPECT_LE(title->fontMetrics().horizontalAdvance(title->shownText()), title->width())
            << title->text().toStdString();
    }
    EXPECT_TRUE(recent.contains(QString::fromUtf8("Thu"))) << recent.join('|').toStdString();
    // Keeps the start of the description and ends in the single ellipsis character, not three
    // dots.
    EXPECT_TRUE(std::any_of(recent.begin(), recent.end(), [](const QString &t) {
        return t.startsWith(QString::fromUtf8("Nhập hàng")) && t.endsWith(QChar(0x2026));
    })) << recent.join('|').toStdString();
    testsupport::saveScreenshot(root, QStringLiteral("finance_cash_1280x800"));
}

TEST_F(FinanceShell, OnlyManualCardsSwipeOrLongPress) {
    const QString manual =
        seed(store, {.type = "expense", .amount = 20000, .at = justNow(), .fund = "cash", .description = "Mua đá"});
    seed(store, {.type = "income",
                 .amount = 120000,
                 .at = justNow(),
                 .fund = "bank",
                 .isAuto = true,
                 .description = "Bán hàng VL-1"});
    openShell();
    ASSERT_TRUE(waitUntil([&] { return screen->cards().size() == 2; }));
    TransactionCard *automatic = card(QString::fromUtf8("Bán hàng VL-1"));
    ASSERT_TRUE(automatic);
    EXPECT_FALSE(automatic->canDelete());
    swipe(automatic);
    longPress(automatic);
    // That nothing happens can't be waited for, so a dialog gets 50 ms to appear before its
    // absence is checked.
    testsupport::settle(50);
    EXPECT_FALSE(dialog());
    EXPECT_EQ(automatic->swipeOffset(), 0);
    tap(automatic->autoTag());
    EXPECT_EQ(snack(), QString::fromUtf8("Tự động từ: Bán hàng VL-1. Không thể xóa thủ công."));

    // A swipe asks; "Huỷ" keeps the card, which has sprung back.
    swipe(card(QString::fromUtf8("Mua đá")));
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    EXPECT_EQ(dialog()->titleLabel()->text(), QString::fromUtf8("Xoá giao dịch?"));
    EXPECT_EQ(dialog()->messageLabel()->text(), QString::fromUtf8("Mua đá sẽ bị xoá vĩnh viễn."));
    testsupport::saveScreenshot(root, QStringLiteral("finance_delete_dialog"));
    tap(button(dialog(), QString::fromUtf8("Huỷ")));
    ASSERT_TRUE(waitUntil([&] { return dialog() == nullptr; }));
    EXPECT_EQ(card(QString::fromUtf8("Mua đá"))->swipeOffset(), 0);
    // Asks the table itself: a card on the screen would not prove that the row survived.
    EXPECT_EQ(count(store, QStringLiteral("AND id = '%1'").arg(manual)), 1);

    // A delete that removes nothing (here: the preferences name another store) fails in red.
    setPreferredStore(people->minhStore);
    longPress(card(QString::fromUtf8("Mua đá")));
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    tap(button(dialog(), QString::fromUtf8("Xoá")));
    ASSERT_TRUE(waitUntil([&] { return snack() == QString::fromUtf8("Lỗi: Không thể xoá giao dịch này"); }));
    // The error has to match the data: the row is still stored after the red message.
    EXPECT_EQ(count(store, QStringLiteral("AND id = '%1'").arg(manual)), 1);

    // The same gesture and the same button now succeed, which ties the failure above to the
    // preference alone.
    setPreferredStore(store);
    longPress(card(QString::fromUtf8("Mua đá")));
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    tap(button(dialog(), QString::fromUtf8("Xoá")));
    ASSERT_TRUE(waitUntil([&] { return titles() == QStringList{QString::fromUtf8("Bán hàng VL-1")}; }));
    EXPECT_EQ(count(store, QStringLiteral("AND id = '%1'").arg(manual)), 0);
}

TEST_F(FinanceShell, TheEntrySheet) {
    openShell();
    // Waits for the empty state, so the fund and sheet checks start from a list that has finished
    // loading.
    ASSERT_TRUE(waitUntil([&] { return find("listEmpty")->isVisible(); }));
    EXPECT_EQ(find("listEmpty")->findChild<QLabel *>("emptyMessage")->text(),
              QString::fromUtf8("Chưa có giao dịch nào"));

    // A press that slides off the button opens nothing.
    QWidget *addIncome = find("addIncome");
    // The release lands at (-30, -30), outside the button, so press and release don't add up to a
    // click.
    QTest::mousePress(addIncome, Qt::LeftButton, {}, addIncome->rect().center());
    QTest::mouseRelease(addIncome, Qt::LeftButton, {}, QPoint(-30, -30));
    testsupport::settle(50);
    EXPECT_FALSE(sheet());

    tap(find("addExpense"));
    ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
    AddTransactionSheet *s = sheet();
    EXPECT_EQ(s->type(), QStringLiteral("expense"));
    EXPECT_TRUE(s->findChild<ChoicePill *>("typeTabExpense")->isSelected());
    EXPECT_FALSE(s->fund()); // opened from "Tất cả": no fund chosen
    EXPECT_EQ(s->submitButton()->text(), QStringLiteral("Ghi chi"));
    EXPECT_FALSE(s->submitButton()->isEnabled());

    // Typed key by key, so the field regroups the digits as it goes: 1500000 becomes 1,500,000,
    // and the button repeats it.
    QTest::keyClicks(s->findChild<QLineEdit *>("amountField"), QStringLiteral("1500000"));
    EXPECT_EQ(s->findChild<QLineEdit *>("amountField")->text(), QStringLiteral("1,500,000"));
    EXPECT_EQ(s->submitButton()->text(), QString::fromUtf8("Ghi chi • 1,500,000đ"));
    EXPECT_FALSE(s->submitButton()->isEnabled()) << "a fund is needed";
    EXPECT_TRUE(s->findChild<QWidget *>("fundHint")->isVisible());

    // The chips arrive after the sheet is open, and each carries its category's id in its name.
    ASSERT_TRUE(waitUntil([&] { return s->findChild<ChoicePill *>("categoryChip_" + marketing) != nullptr; }));
    tap(s->findChild<ChoicePill *>("categoryChip_" + marketing));
    EXPECT_EQ(s->categoryId(), marketing);
    tap(s->findChild<ChoicePill *>("typeTabIncome"));
    // A category belongs to one type, so changing the type drops the choice; otherwise an income
    // could be saved under an expense category.
    EXPECT_FALSE(s->categoryId());
    ASSERT_TRUE(waitUntil([&] { return s->findChild<ChoicePill *>("categoryChip_" + otherIncome) != nullptr; }));
    EXPECT_EQ(s->submitButton()->text(), QString::fromUtf8("Ghi thu • 1,500,000đ"));
    tap(s->findChild<ChoicePill *>("typeTabExpense"));
    tap(s->findChild<ChoicePill *>("fundCash"));
    // An amount and a fund are enough: no chip has been tapped since the type changed, so the
    // category is optional.
    EXPECT_TRUE(s->submitButton()->isEnabled());
    QApplication::processEvents();
    testsupport::saveScreenshot(root, QStringLiteral("finance_sheet"));

    // Closing refreshes nothing.
    int changes = 0;
    // Declared after the counter it writes to, so it is destroyed first and can't touch a counter
    // that is gone.
    platform::Subscription watch = env.container().listen(financeRecordsProvider, [&](const auto &) { ++changes; });
    tap(s->findChild<QToolButton *>("closeSheet"));
    ASSERT_TRUE(waitUntil([&] { return sheet() == nullptr; }));
    // A refresh set off by the closing would arrive late, so it gets 300 ms to show up in the
    // counter.
    testsupport::settle(300);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(count(store), 0);

    // From "Tiền mặt" the sheet starts in that fund; a save writes the record and the list shows it.
    tap(find("fundTab_cash"));
    tap(find("addIncome"));
    ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
    // A new sheet is a new widget; the pointer from the first one must not be used again.
    s = sheet();
    EXPECT_TRUE(s->findChild<ChoicePill *>("fundCash")->isSelected());
    QTest::keyClicks(s->findChild<QLineEdit *>("amountField"), QStringLiteral("250000"));
    // Typed with combining marks (some keyboards, pasted text): stored composed, byte for byte.
    const QString typed = QString::fromUtf8("Bán ve chai").normalized(QString::NormalizationForm_D);
    // Makes sure the typed text really differs from the composed form, without which the check on
    // the stored bytes would pass for nothing.
    ASSERT_NE(typed, QString::fromUtf8("Bán ve chai"));
    s->findChild<QPlainTextEdit *>("noteField")->insertPlainText(typed);
    tap(s->submitButton());
    ASSERT_TRUE(waitUntil([&] { return sheet() == nullptr; }));
    // The cast to bigint drops decimals, so the amount reads 250000 however the column stores it.
    EXPECT_EQ(be->scalar(QStringLiteral("SELECT type || ' ' || amount::bigint || ' ' || fund_type || ' ' || description"
                                        " FROM public.finance_records WHERE store_id = $1"),
                         {store}),
              QString::fromUtf8("income 250000 cash Bán ve chai"));
    // In hex a mismatch is plain to see: a composed "á" is c3a1, the decomposed one 61cc81, though
    // both look the same in print.
    EXPECT_EQ(be->scalar(QStringLiteral("SELECT encode(convert_to(description, 'UTF8'), 'hex')"
                                        " FROM public.finance_records WHERE store_id = $1"),
                         {store}),
              QString::fromLatin1(QString::fromUtf8("Bán ve chai").toUtf8().toHex()));
    ASSERT_TRUE(waitUntil([&] { return titles() == QStringList{QString::fromUtf8("Bán ve chai")}; }));
}

// One name is one chip however its accents were stored: "Điện - Nước" written decomposed by an older device beside
// the composed row shows once, as the composed row, which a record then takes.
TEST_F(FinanceShell, TheEntrySheetListsANameOnceHoweverItsAccentsWereStored) {
    const QString name = QString::fromUtf8("Điện - Nước");
    // The decomposed row is stored first, so a rule that simply kept the first of two equal names
    // would pick the wrong one.
    const QString decomposed =
        category(store, name.normalized(QString::NormalizationForm_D), QStringLiteral("expense"));
    const QString composed = category(store, name, QStringLiteral("expense"));
    // Has no composed twin, to show that decomposed names are merged with their match and not just
    // dropped.
    const QString alone = category(store, QString::fromUtf8("Sửa chữa").normalized(QString::NormalizationForm_D),
                                   QStringLiteral("expense"));
    openShell();
    tap(find("addExpense"));
    ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
    AddTransactionSheet *s = sheet();
    // The category made in SetUp() serves as the sign that the list has loaded; counting chips
    // earlier could miss some.
    ASSERT_TRUE(waitUntil([&] { return s->findChild<ChoicePill *>("categoryChip_" + marketing) != nullptr; }));
    QStringList chips;
    // The labels are composed before comparing, since a name stored only decomposed may be shown
    // as stored.
    for (ChoicePill *chip : s->findChildren<ChoicePill *>())
        if (chip->objectName().startsWith(QStringLiteral("categoryChip_")))
            chips << chip->text().normalized(QString::NormalizationForm_C);
    // Sorting goes by character code, so "Đ" comes after "S" and the shared name is last in the
    // expected list.
    chips.sort();
    EXPECT_EQ(chips, (QStringList{QStringLiteral("Marketing"), QString::fromUtf8("Nhập hàng"),
                                  QString::fromUtf8("Sửa chữa"), name}))
        << chips.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(s->findChild<ChoicePill *>("categoryChip_" + decomposed), nullptr);
    EXPECT_TRUE(s->findChild<ChoicePill *>("categoryChip_" + alone)) << "a name stored only decomposed is listed";
    tap(s->findChild<ChoicePill *>("categoryChip_" + composed));
    // The record will point to the composed row, whose id differs from that of its twin.
    EXPECT_EQ(s->categoryId(), composed);
}

TEST_F(FinanceShell, ARetryAfterALostAnswerNeverSavesTheEditedAmountAsWritten) {
    // Set up before the shell opens, so that the saves made from the sheet pass through the proxy.
    testsupport::RelayedClient relayed(people->lanToken, store);
    testsupport::TcpProxy &proxy = relayed.proxy;
    openShell();
    // Matches the start of the insert request, so answers to reads of the same table still come
    // through.
    const QByteArray insert = "POST /rest/v1/finance_records";
    // Reads through the back end and not through the proxy, so it shows what was stored whatever
    // the sheet was told. Sorting by amount makes the text comparable.
    auto amounts = [&] {
        return be
            ->query(QStringLiteral("SELECT amount::bigint AS a FROM public.finance_records WHERE store_id = $1"
                                   " ORDER BY amount"),
                    {store})
            .dump();
    };
    // Selecting everything first makes the new digits replace the old amount instead of being
    // added to it.
    auto type = [&](AddTransactionSheet *s, const QString &digits) {
        auto *field = s->findChild<QLineEdit *>("amountField");
        field->selectAll();
        QTest::keyClicks(field, digits);
    };
    // Leaves the sheet open after a save that was stored but whose answer never came. Answers are
    // dropped just around this one save, so the next attempt gets through. Returns the open sheet,
    // ready for a retry.
    auto lostSave = [&](const QString &digits) {
        tap(find("addIncome"));
        EXPECT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
        AddTransactionSheet *s = sheet();
        tap(s->findChild<ChoicePill *>("fundCash"));
        type(s, digits);
        proxy.loseAnswersTo(insert);
        tap(s->submitButton());
        // Waiting for the sheet to be idle as well matters: a retry tapped while it is still busy
        // might not count.
        EXPECT_TRUE(waitUntil([&] { return !s->isBusy() && s->saveNotice()->isVisible(); }));
        EXPECT_EQ(s->saveNotice()->text(), rows::outcomeUnknownNotice());
        EXPECT_TRUE(snack().startsWith(QString::fromUtf8("Lỗi: "))) << snack().toStdString();
        proxy.keepAnswers();
        return s;
    };

    // The same entry saved again after the lost answer: success, one row.
    AddTransactionSheet *s = lostSave(QStringLiteral("300000"));
    EXPECT_EQ(amounts(), R"([{"a":300000}])") << "the first attempt landed";
    // Unedited, the second save is recognised as the same entry: it reports success, and the table
    // still holds one row of 300,000.
    tap(s->submitButton());
    ASSERT_TRUE(waitUntil([&] { return sheet() == nullptr; }));
    EXPECT_EQ(amounts(), R"([{"a":300000}])");

    // Edited before saving again: never the success of the new amount; the sheet says what was stored.
    s = lostSave(QStringLiteral("500000"));
    // 500,000 is already stored at this point while the field now says 100,000. Neither a plain
    // success nor a silent change of the stored row would be true to both.
    type(s, QStringLiteral("100000"));
    tap(s->submitButton());
    const QString stored = QString::fromUtf8("Giao dịch đã được lưu trước đó với số tiền 500,000đ (Thu, Tiền mặt). Sổ "
                                             "quỹ đã cập nhật; bấm lưu lần nữa sẽ ghi một giao dịch mới.");
    ASSERT_TRUE(waitUntil([&] { return !s->isBusy() && s->saveNotice()->text() == stored; }))
        << s->saveNotice()->text().toStdString();
    EXPECT_EQ(sheet(), s) << "the sheet stays open";
    EXPECT_EQ(snack(), stored);
    // The typed 100,000 has not been written: the retry only found out what the first attempt had
    // stored.
    EXPECT_EQ(amounts(), R"([{"a":300000},{"a":500000}])");
    ASSERT_TRUE(waitUntil([&] { return screen->cards().size() == 2; }));
    QStringList shown;
    for (TransactionCard *c : screen->cards()) shown << c->amountText();
    // The stored amount must also reach the list, since the message says the book has been
    // updated.
    EXPECT_TRUE(shown.contains(QStringLiteral("+500,000"))) << shown.join(' ').toStdString();
    platform::ui::Snack::hide(root); // the sheet under the message
    testsupport::saveScreenshot(root, QStringLiteral("finance_sheet_stored_earlier"));

    // Saving again is a new record with the typed amount.
    tap(s->submitButton());
    // After the notice the sheet treats the entry as new, so a third row appears beside 300,000
    // and 500,000.
    ASSERT_TRUE(waitUntil([&] { return sheet() == nullptr; }));
    EXPECT_EQ(amounts(), R"([{"a":100000},{"a":300000},{"a":500000}])");
}

TEST_F(FinanceShell, AStoreSwitchShowsOnlyTheNewStoresRecords) {
    const QString storeB = newStore();
    const QString fromA =
        seed(store, {.type = "income", .amount = 1000, .at = justNow(), .fund = "cash", .description = "Thu quán A"});
    seed(storeB, {.type = "income", .amount = 2000, .at = justNow(), .fund = "cash", .description = "Thu quán B"});
    openShell();
    ASSERT_TRUE(waitUntil([&] { return titles() == QStringList{QString::fromUtf8("Thu quán A")}; }));

    bool sawA = false;
    // Listens to the provider as well as watching the screen: a record of the old store passed on
    // for a moment could slip between two looks at the titles. The value is null while nothing has
    // loaded, hence the check.
    platform::Subscription watch = env.container().listen(filteredRecordsProvider, [&](const auto &v) {
        if (const auto *list = v.valueOrNull())
            for (const FinanceRecordModel &r : *list) sawA = sawA || r.id == fromA;
    });
    // The task is held and not awaited; the test follows the switch by what the list shows.
    auto switching = env.container().notifier(sessionProvider).updateStore({storeB, "Quán B", "VL-B", "owner", true});
    ASSERT_TRUE(waitUntil([&] { return titles() == QStringList{QString::fromUtf8("Thu quán B")}; }));
    // Gives a late answer for the old store time to arrive and, if it were accepted, to replace
    // the new list.
    testsupport::settle(300);
    EXPECT_EQ(titles(), QStringList{QString::fromUtf8("Thu quán B")});
    EXPECT_FALSE(sawA);
}

TEST_F(FinanceShell, ExportSharesTheFundLedger) {
    // The description holds what could upset an export: a "%1" that text formatting might replace,
    // a comma and quotes.
    seed(store,
         {.type = "expense", .amount = 20000, .at = justNow(), .fund = "cash", .description = "Mua đá %1, \"lạnh\""});
    openShell();
    ASSERT_TRUE(waitUntil([&] { return screen->cards().size() == 1; }));

    // The one record is an expense, so this filter empties the list, and the export must refuse
    // without sharing a file.
    tap(find("filter_income")); // nothing of that type on the list
    tap(find("exportButton"));
    EXPECT_EQ(snack(), QString::fromUtf8("Không có dữ liệu để xuất file!"));
    EXPECT_TRUE(env.fake().shares.isEmpty());

    tap(find("filter_all"));
    tap(find("exportButton"));
    // The share is recorded before the export need be over, so both are awaited before the file is
    // read.
    ASSERT_TRUE(waitUntil([&] { return !env.fake().shares.isEmpty() && !screen->isExporting(); }));
    const auto &share = env.fake().shares.first();
    EXPECT_EQ(share.mimeTypes, QStringList{"text/csv"});
    EXPECT_EQ(share.text, QString::fromUtf8("Báo cáo Sổ chi tiết quỹ TẤT CẢ QUỸ"));
    // value(0) gives an empty path when nothing was shared, so the opening below fails cleanly
    // instead of reading past the list.
    QFile file(share.paths.value(0));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    EXPECT_EQ(lines.value(0), QString::fromUtf8("\uFEFFSỔ CHI TIẾT QUỸ TẤT CẢ QUỸ"));
    // The comma a space, the quotes kept: the field quoted as CSV needs.
    EXPECT_TRUE(lines.value(6).endsWith(QString::fromUtf8(",\"Mua đá %1  \"\"lạnh\"\"\",0,20000,-20000")))
        << lines.value(6).toStdString();

    // The export is called directly, because the screen in this test has a store. Without one it
    // must return an empty path and show the reason, not throw.
    FundLedgerRequest noStore{{}, std::nullopt, DateRange::today(QDateTime::currentDateTime()), "all", std::nullopt};
    const QString path = runSync(FundLedgerExport::run(QPointer<QWidget>(screen), noStore));
    EXPECT_TRUE(path.isEmpty());
    EXPECT_EQ(snack(), QString::fromUtf8("Lỗi xuất file: Không tìm thấy thông tin cửa hàng"));
}
