// The printer settings screen and the printing hub, offscreen against the real back end: type switching, the
// address saved on focus loss, a change from another device, found printers as chips, the error dialogs, the
// wide layout's station cards, and the hub's columns and reset.
#include "modules/bill_printer/providers/BillTemplateProvider.h"
#include "modules/bill_printer/providers/PrinterSettingsProvider.h"
#include "modules/bill_printer/screens/BillPrinterHub.h"
#include "modules/bill_printer/screens/PrinterSettingsScreen.h"

#include "core/providers/SessionProvider.h"
#include "platform/async/Delay.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Snack.h"
#include "support/AppEnvironment.h"
#include "support/EnterStore.h"
#include "support/Async.h"
#include "support/NavigatorWindow.h"
#include "support/QtPrinters.h"
#include "support/Screenshot.h"
#include "support/TcpProxy.h"
#include "support/TestBackend.h"
#include "support/TwoStores.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace app::bill_printer;
using testsupport::runSync;
using testsupport::settle;
using testsupport::waitUntil;

namespace {

// Whether `w` lies whole inside what its parents show: sideways always, up and down too unless a scroll area that
// scrolls that way holds it (a person scrolls to it).
bool shownWhole(QWidget *w, QWidget *window) {
    // The rectangle is carried up the parent chain by adding each child's position. A widget 100
    // wide at x 420 in a parent 500 wide spans 420 to 519, past the right edge at 499, and so
    // counts as cut.
    QRect r = w->rect();
    QWidget *child = w;
    for (QWidget *p = w->parentWidget(); p && child != window; child = p, p = p->parentWidget()) {
        r.translate(child->pos());
        // The content of a scroll area sits in its viewport, and the viewport's parent is the
        // scroll area; so p is tested as the viewport and its parent as the area.
        const auto *scroll = qobject_cast<QAbstractScrollArea *>(p->parentWidget());
        const bool scrollsDown =
            scroll && p == scroll->viewport() && scroll->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
        const QRect box = p->rect();
        // One pixel of slack on each side absorbs rounding in the layouts.
        if (r.left() < box.left() - 1 || r.right() > box.right() + 1) return false;
        if (!scrollsDown && (r.top() < box.top() - 1 || r.bottom() > box.bottom() + 1)) return false;
        // Above the viewport the rectangle means nothing vertically, as it moves with scrolling,
        // so the walk ends here with the sideways check of the viewport already made.
        if (scrollsDown) return true; // the rest is the scroll area's own place
    }
    return true;
}

// The visible texts that are cut: a button or label smaller than its text needs (labels that elide on purpose
// aside), or a control lying partly outside what its parents show.
QStringList cutTexts(QWidget *window) {
    QStringList cut;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // Skips what is hidden, what belongs to another window and what is marked "discarded",
        // since replaced widgets can remain in the tree for a while.
        if (!w->isVisible() || w->window() != window || w->property("discarded").toBool()) continue;
        QString text;
        bool tooSmall = false;
        // A button needs at least its size hint in both directions, less one pixel. One without
        // text is checked for its place alone.
        if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            text = b->text();
            tooSmall =
                !text.isEmpty() && (b->width() + 1 < b->sizeHint().width() || b->height() + 1 < b->sizeHint().height());
        } else if (auto *l = qobject_cast<QLabel *>(w)) {
            if (l->text().isEmpty() || l->inherits("app::ElidedLabel") ||
                l->objectName() == QLatin1String("hubCardSubtitle"))
                continue;
            text = l->text();
            // Three cases: a wrapping label must be tall enough for its text at its present width;
            // plain text on one line is measured with the font; rich text is not measured, because
            // font metrics would count its markup as letters.
            const QRect box = l->contentsRect();
            if (l->wordWrap())
                tooSmall = l->heightForWidth(l->width()) > l->height() + 1;
            else if (l->textFormat() != Qt::RichText && !Qt::mightBeRichText(text))
                tooSmall = l->fontMetrics().boundingRect(box, int(l->alignment()), text).width() > box.width() + 1 ||
                           l->fontMetrics().height() > box.height() + 1;
        } else if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)) {
            // These can scroll their own text, so a long value is no cut; their place is checked,
            // and the object name identifies them in the report.
            text = w->objectName();
        } else {
            continue;
        }
        // Each entry gives name, text and size, as in: hubReset "Reset" 80x24. Callers compare
        // with an empty list, so a failure prints the offending controls.
        if (tooSmall || !shownWhole(w, window))
            cut << QStringLiteral("%1 \"%2\" %3x%4").arg(w->objectName(), text).arg(w->width()).arg(w->height());
    }
    return cut;
}

// Drives the real screens in an offscreen window and checks them from three sides: the widgets,
// the provider's state and the stored row. The tests share one seeded store, hence the clearing
// before and the flush after each of them.
class PrinterScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Removes all settings of the store, not just the printers' row, so the bill template
        // starts fresh as well.
        be->exec(QStringLiteral("DELETE FROM public.app_settings WHERE store_id = '%1'").arg(w.s1));
        testsupport::enterStore(env.container(), {w.alice, QStringLiteral("Alice"), QStringLiteral("owner"), true},
                                w.s1, QStringLiteral("Quán Một"));
        // The system's one printer has a name that differs from its description, so a test can
        // tell which is shown in the list and which is saved.
        env.fake().printers = Json::array({{{"name", "Quay_HP"}, {"description", "HP Quầy"}, {"isDefault", true}}});
    }
    // Saves of this device still on their way would land on the next test's row: a save of nothing, queued
    // behind them, ends when they have.
    void TearDown() override { runSync(printers()._persist({})); }
    void open(QWidget *page, QSize size) {
        window = std::make_unique<testsupport::NavigatorWindow>(size);
        window->nav->addRoute("/", [page](const platform::ui::RouteSettings &) { return page; });
        window->nav->start("/");
        window->show();
        // A failed ASSERT in this helper returns from open() alone; the calling test is marked as
        // failed but carries on.
        ASSERT_TRUE(waitUntil([&] { return printers().isLoaded(); }));
        settle(100);
    }
    // The widget on screen with that name (a page that was redrawn leaves its old widgets until they are deleted).
    template <typename T = QWidget>
    T *find(const QString &name) {
        // Several widgets can bear the name during a redraw, so the first that is visible within
        // the window is taken, not simply the first found.
        for (T *w : window->findChildren<T *>(name))
            if (w->isVisibleTo(window.get())) return w;
        return nullptr;
    }
    // The widget once shown; a widget that never shows ends the test (the throw fails it) rather than handing
    // back null.
    template <typename T = QWidget>
    T *wait(const QString &name) {
        T *found = nullptr;
        if (!waitUntil([&] { return (found = find<T>(name)) != nullptr; }))
            throw std::runtime_error("not shown: " + name.toStdString());
        return found;
    }
    void click(const QString &name) {
        QWidget *w = wait(name);
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    platform::ui::AlertDialog *dialog() {
        platform::ui::AlertDialog *d = nullptr;
        // If several dialogs are visible, the last one found is returned. With none in time it
        // throws, so callers can use the pointer without a check.
        const bool shown = waitUntil([&] {
            const auto all = window->findChildren<platform::ui::AlertDialog *>();
            for (auto *x : all)
                if (x->isVisibleTo(window.get())) d = x;
            return d != nullptr;
        });
        if (!shown) throw std::runtime_error("no dialog shown");
        return d;
    }
    void closeDialog(const QString &button) {
        for (QAbstractButton *b : dialog()->findChildren<QAbstractButton *>())
            if (b->text() == button) QTest::mouseClick(b, Qt::LeftButton);
        // Waits until no dialog is visible, so the next click does not land on one that is still
        // closing. A button text that matches nothing also fails here.
        ASSERT_TRUE(waitUntil([&] {
            for (auto *x : window->findChildren<platform::ui::AlertDialog *>())
                if (x->isVisibleTo(window.get())) return false;
            return true;
        }));
    }
    PrinterSettingsNotifier &printers() { return env.container().notifier(printerSettingsProvider); }
    StationPrintersState state() { return env.container().read(printerSettingsProvider); }
    QString row() {
        // The inner SELECT inside coalesce gives an empty text when there is no row, so a test can
        // poll this before the first save has arrived.
        return be->scalar(
            QStringLiteral("SELECT coalesce((SELECT value FROM public.app_settings WHERE store_id = $1 AND"
                           " key = 'vl_station_printers_global'), '')"),
            {w.s1});
    }
    void writeRow(const StationPrintersState &s) {
        // Goes straight to the table, past the notifier, so the screen learns of it like any
        // change made elsewhere.
        be->query(QStringLiteral("INSERT INTO public.app_settings (store_id, key, value) VALUES ($1,"
                                 " 'vl_station_printers_global', $2) ON CONFLICT (store_id, key) DO UPDATE SET"
                                 " value = excluded.value RETURNING id"),
                  {w.s1, s.toJsonText()});
    }

    testsupport::TestBackend *be = &testsupport::TestBackend::instance();
    const testsupport::TwoStores &w = testsupport::TwoStores::seeded(QStringLiteral("PT"), '9');
    testsupport::AppEnvironment env{
        {.backend = testsupport::Backend::live(), .token = w.aliceToken, .theme = true, .instantMotion = true}};
    // Declared last and therefore destroyed first: the page in it goes while the environment it
    // uses still exists.
    std::unique_ptr<testsupport::NavigatorWindow> window;
};

} // namespace

TEST_F(PrinterScreensTest, NarrowLayoutSavesWhatIsChosen) {
    open(new PrinterSettingsScreen, {500, 1000});
    testsupport::saveScreenshot(window.get(), QStringLiteral("printer_settings_500"));
    EXPECT_TRUE(find(QStringLiteral("printerSettingsMobile")));
    EXPECT_TRUE(find(QStringLiteral("openDrawer_cashier"))); // the cashier only
    EXPECT_FALSE(find(QStringLiteral("openDrawer_bepNong")));

    // System printer → network: the name becomes the (empty) address field's text.
    click(QStringLiteral("typeNetwork_cashier"));
    // The click starts a save that ends later, so the state is polled and not read at once; the
    // other clicks in these tests are followed up in the same way.
    ASSERT_TRUE(waitUntil([&] { return state().cashier.type == "network"; }));
    EXPECT_EQ(state().cashier.name, "");
    // An address typed and left is saved, trimmed; on the store's row too.
    QLineEdit *field = wait<QLineEdit>(QStringLiteral("ipField_cashier"));
    field->setFocus();
    // Typing alone saves nothing here; moving the focus to the scan button is what leaves the
    // field and triggers the save. The blanks around the address are there to show the trimming.
    QTest::keyClicks(field, QStringLiteral(" 10.1.2.3 "));
    wait(QStringLiteral("scanButton_cashier"))->setFocus();
    ASSERT_TRUE(waitUntil([&] { return state().cashier.name == "10.1.2.3"; }));
    EXPECT_TRUE(waitUntil([&] { return row().contains("10.1.2.3"); }));
    // A name that is not an address is refused and changes nothing.
    field = wait<QLineEdit>(QStringLiteral("ipField_cashier"));
    // The field was looked up again because a save may redraw the page, and the earlier pointer
    // could then be to a replaced widget.
    field->setFocus();
    field->setText(QStringLiteral("may in quay"));
    wait(QStringLiteral("scanButton_cashier"))->setFocus();
    // A refusal changes nothing that could be waited for, so a fixed pause gives a wrong save the
    // time to show.
    settle(300);
    EXPECT_EQ(state().cashier.name, "10.1.2.3");

    // Found printers become chips; a chip saves its address for the station whose box was tapped.
    PrinterSettingsScreen::searchService() = std::make_shared<app::NetworkPrinterSearchService>(
        [] {
            return QList<app::InterfaceAddress>{{"eth0", QHostAddress("127.45.1.10"), false}};
        },
        [](QHostAddress a, quint16, int) -> QCoro::Task<bool> {
            return [](bool printer) -> QCoro::Task<bool> { co_return printer; }(a.toString().endsWith(".7"));
        });
    click(QStringLiteral("scanButton_cashier"));
    click(QStringLiteral("chip_cashier_127.45.1.7"));
    ASSERT_TRUE(waitUntil([&] { return state().cashier.name == "127.45.1.7"; }));
    EXPECT_EQ(wait<QLineEdit>(QStringLiteral("ipField_cashier"))->text(), "127.45.1.7");
    testsupport::saveScreenshot(window.get(), QStringLiteral("printer_settings_500_chips"));
    // The service is shared by all screens of the process, so the ordinary one is put back for
    // what follows.
    PrinterSettingsScreen::searchService() = std::make_shared<app::NetworkPrinterSearchService>();

    // Back to the system printer: an address is no printer of this system, so none is chosen (nor stored) until
    // the user picks one of the list.
    click(QStringLiteral("typeSystem_cashier"));
    ASSERT_TRUE(waitUntil([&] { return state().cashier.type == "system"; }));
    EXPECT_EQ(state().cashier.name, "");
    // The row must not be empty as well, because an empty answer from row() would satisfy the
    // second half without anything having been saved.
    EXPECT_TRUE(waitUntil([&] { return !row().isEmpty() && !row().contains("127.45.1.7"); }));
    auto *choice = wait<QComboBox>(QStringLiteral("printerChoice_cashier"));
    // Index -1 means no entry is selected, so the screen does not suggest a printer that was not
    // chosen.
    EXPECT_EQ(choice->currentIndex(), -1);
    ASSERT_EQ(choice->count(), 1); // the system's printer, no cloud entry for the address
    EXPECT_EQ(choice->itemText(0), QStringLiteral("HP Quầy"));
    testsupport::saveScreenshot(window.get(), QStringLiteral("printer_settings_500_system"));
    // Emitted by hand because Qt sends activated for a user's choice, while setting the index from
    // code does not. The list shows the description, and the state then holds the name.
    emit choice->activated(0);
    ASSERT_TRUE(waitUntil([&] { return state().cashier.name == "Quay_HP"; }));
    // Chosen again while already a system printer: the choice stays.
    click(QStringLiteral("typeSystem_cashier"));
    settle(200);
    EXPECT_EQ(state().cashier.name, "Quay_HP");

    // Error dialogs: the drawer of a system printer, a test print without a printer.
    click(QStringLiteral("openDrawer_cashier"));
    // The drawer button leads to this message because the cashier now has a system printer; with
    // the network type chosen earlier the dialog would not belong here.
    EXPECT_EQ(dialog()->titleLabel()->text(), QStringLiteral("Mở Két Máy In Hệ Thống"));
    closeDialog(QStringLiteral("Đồng ý"));
    click(QStringLiteral("enabled_bepNong"));
    ASSERT_TRUE(waitUntil([&] { return state().bepNong.enabled; }));
    click(QStringLiteral("expand_bepNong"));
    click(QStringLiteral("testPrint_bepNong"));
    auto *d = dialog();
    EXPECT_EQ(d->titleLabel()->text(), QStringLiteral("Lỗi Kết Nối"));
    // The hot kitchen was switched on without being given a printer, which is the case this
    // message covers.
    EXPECT_EQ(d->messageLabel()->text(), QStringLiteral("Vui lòng chọn máy in hoặc nhập IP trước."));
    testsupport::saveScreenshot(window.get(), QStringLiteral("printer_settings_500_error"));
    closeDialog(QStringLiteral("Đồng ý"));
}

TEST_F(PrinterScreensTest, WideLayoutFollowsAnotherDevice) {
    StationPrintersState s = StationPrintersState::initial();
    s.cashier = PrinterConfig{"127.0.0.11", "network", true};
    writeRow(s);
    open(new PrinterSettingsScreen, {1100, 800});
    EXPECT_TRUE(find(QStringLiteral("printerSettingsWide")));
    EXPECT_EQ(wait<QLineEdit>(QStringLiteral("ipField_cashier"))->text(), "127.0.0.11");
    settle(800); // the settings feed is live

    s.cashier.name = "127.0.0.12"; // saved on another device
    writeRow(s);
    // The field is looked up on every poll, since following the change may replace the widget.
    ASSERT_TRUE(waitUntil([&] { return wait<QLineEdit>(QStringLiteral("ipField_cashier"))->text() == "127.0.0.12"; }));

    // A field being typed in is left alone.
    QLineEdit *field = wait<QLineEdit>(QStringLiteral("ipField_cashier"));
    // The focus is what marks the field as being edited; the text put in is not saved while the
    // focus stays.
    field->setFocus();
    field->setText(QStringLiteral("127.0.0.19"));
    s.cashier.name = "127.0.0.13";
    writeRow(s);
    ASSERT_TRUE(waitUntil([&] { return state().cashier.name == "127.0.0.13"; }));
    // The state has the new address already; the pause leaves time for a redraw that might
    // overwrite the field before its text is checked.
    settle(200);
    EXPECT_EQ(field->text(), "127.0.0.19");
    testsupport::saveScreenshot(window.get(), QStringLiteral("printer_settings_1100"));

    // Another station's card; switching it off hides its fields.
    click(QStringLiteral("stationCard_bepBar"));
    EXPECT_EQ(wait<QLabel>(QStringLiteral("selectedStationName"))->text(), QStringLiteral("Bếp Bar (Drinks)"));
    // The bar is off by default, so its card opens without fields; they appear after it has been
    // switched on.
    EXPECT_FALSE(find(QStringLiteral("fields_bepBar")));
    click(QStringLiteral("enabled_bepBar"));
    ASSERT_TRUE(waitUntil([&] { return state().bepBar.enabled; }));
    EXPECT_TRUE(wait(QStringLiteral("fields_bepBar")));
    click(QStringLiteral("switch_printServer"));
    ASSERT_TRUE(waitUntil([&] { return state().autoPrintServer; }));
    // Turning on print-server mode must leave the three other switches on, as the defaults had
    // them.
    EXPECT_TRUE(state().autoPrintCheckout && state().autoPrintKitchen && state().autoOpenDrawer);
    testsupport::saveScreenshot(window.get(), QStringLiteral("printer_settings_1100_bar"));
}

TEST_F(PrinterScreensTest, HubColumnsAndReset) {
    // The cards' heights by width, and that each card shows its icon, title and subtitle one under the other.
    const auto cardHeights = [&] {
        QList<int> heights;
        for (QWidget *card : window->findChildren<QWidget *>()) {
            if (!card->objectName().startsWith(QLatin1String("hubCard_")) || !card->isVisible()) continue;
            // Noted before the checks, so the list counts each visible card even if one lacks a
            // part.
            heights << card->height();
            auto *title = card->findChild<QLabel *>(QStringLiteral("hubCardTitle"));
            auto *sub = card->findChild<QLabel *>(QStringLiteral("hubCardSubtitle"));
            QLabel *icon = nullptr;
            // The icon is recognised by its width of 36, as it is not looked up by a name like the
            // two other labels.
            for (QLabel *l : card->findChildren<QLabel *>())
                if (l->width() == 36) icon = l;
            EXPECT_TRUE(icon && title && sub);
            if (!icon || !title || !sub) continue;
            // QRect::bottom() is the last row inside the rectangle, so labels that touch pass and
            // labels that overlap by two rows or more fail.
            EXPECT_LE(icon->geometry().bottom(), title->geometry().top()) << card->objectName().toStdString();
            EXPECT_LE(title->geometry().bottom(), sub->geometry().top()) << card->objectName().toStdString();
            EXPECT_LE(sub->geometry().bottom(), card->height() - 12) << card->objectName().toStdString();
            // Leaves room for two lines of subtitle in every card, whatever the length of its
            // text.
            EXPECT_GE(sub->height(), 2 * sub->fontMetrics().lineSpacing());
        }
        return heights;
    };
    struct Case {
        int width, columns;
        // Zero means that the ratio is not checked. With 1.6, a card 240 wide has to be 150 high,
        // give or take 2.
        double ratio; // of a card's width to its height, where the content leaves the ratio free
    };
    // 700 and 701 sit on both sides of the step from two columns to three; the larger widths check
    // that it stays at three.
    const Case cases[] = {{500, 2, 1.6}, {700, 2, 0}, {701, 3, 0}, {720, 3, 0}, {1024, 3, 2.2}, {1280, 3, 2.2}};
    QMap<int, QList<int>> heightsAt;
    for (const Case &c : cases) {
        auto *hub = new BillPrinterHub;
        open(hub, {c.width, 800});
        // columns() is 0 until the hub has been laid out, and the template is awaited because the
        // cards should be measured with their final content.
        ASSERT_TRUE(waitUntil([&] { return env.loaded(billTemplateProvider) && hub->columns() != 0; }));
        settle(50);
        EXPECT_EQ(hub->columns(), c.columns) << c.width;
        const QList<int> heights = cardHeights();
        ASSERT_EQ(heights.size(), 5);
        heightsAt[c.width] = heights;
        auto *card = find(QStringLiteral("hubCard_stations"));
        if (c.ratio > 0) { EXPECT_NEAR(card->width() / c.ratio, card->height(), 2.0) << c.width; }
        EXPECT_EQ(cutTexts(window.get()), QStringList()) << c.width;
        testsupport::saveScreenshot(window.get(), QStringLiteral("printer_hub_%1").arg(c.width));
        // Closes this window and its hub before the next width opens its own.
        window.reset();
    }
    // The same width gives the same cards: opened again, and after the window was narrowed and widened.
    auto *hub = new BillPrinterHub;
    open(hub, {1280, 800});
    ASSERT_TRUE(waitUntil([&] { return hub->columns() != 0; }));
    EXPECT_EQ(cardHeights(), heightsAt[1280]);
    window->resize(720, 800);
    // The poll runs cardHeights() again and again, and with it the checks inside, so the order of
    // icon, title and subtitle must hold on the passes before the heights settle too.
    ASSERT_TRUE(waitUntil([&] { return cardHeights() == heightsAt[720]; }));
    window->resize(1280, 800);
    ASSERT_TRUE(waitUntil([&] { return cardHeights() == heightsAt[1280]; }));
    window.reset();

    hub = new BillPrinterHub;
    open(hub, {701, 900});
    ASSERT_TRUE(waitUntil([&] { return env.loaded(billTemplateProvider); }));
    auto &bill = env.container().notifier(billTemplateProvider);
    // Moves the design away from its default of 80mm; without that, neither the cancelled nor the
    // confirmed reset could be told from doing nothing.
    bill.setPaperSize("58mm");
    click(QStringLiteral("hubReset"));
    closeDialog(QStringLiteral("Huỷ"));
    EXPECT_EQ(bill.current()->paperSize, "58mm");
    click(QStringLiteral("hubReset"));
    EXPECT_EQ(dialog()->titleLabel()->text(), QStringLiteral("Đặt lại thiết kế?"));
    closeDialog(QStringLiteral("Đặt lại"));
    // The pointer is tested first because the template may be absent for a moment while the reset
    // reloads it.
    ASSERT_TRUE(waitUntil([&] { return bill.current() && bill.current()->paperSize == "80mm"; }));
    EXPECT_EQ(bill.current()->blocks.size(), 15);
    // The stations card opens the printer settings.
    click(QStringLiteral("hubCard_stations"));
    EXPECT_TRUE(wait(QStringLiteral("printerSettingsScreen")));
}

TEST_F(PrinterScreensTest, ASearchShowsItsProgressAndHowItEnded) {
    StationPrintersState s = StationPrintersState::initial();
    s.cashier = PrinterConfig{"127.46.1.7", "network", true};
    writeRow(s);
    open(new PrinterSettingsScreen, {500, 1000});
    const auto status = [&] {
        QStringList texts;
        for (QLabel *l : window->findChildren<QLabel *>())
            if (l->isVisibleTo(window.get())) texts << l->text();
        return texts;
    };
    // Compares beginnings, since the progress text goes on with numbers that change during the
    // sweep.
    const auto shows = [&](const QString &text) {
        const QStringList texts = status();
        return std::any_of(texts.begin(), texts.end(), [&](const QString &t) { return t.startsWith(text); });
    };
    const auto problem = [&] {
        QLabel *l = find<QLabel>(QStringLiteral("scanProblem_cashier"));
        // An empty text stands for no problem line on screen, so tests can wait for it to appear
        // and to vanish with the same helper.
        return l ? l->text() : QString();
    };

    // A device that has no address it may sweep: the search ends at once and says why.
    struct Case {
        const char *name;
        QList<app::InterfaceAddress> interfaces;
        QString line;
    };
    // The first device has an IPv4 address outside the local ranges, the second has IPv6 alone.
    // They end in different messages, and the first names the address so the user can see what was
    // rejected.
    const Case cases[] = {
        {"foreign",
         {{"eth0", QHostAddress("192.0.2.2"), false}},
         QStringLiteral("Không quét được: địa chỉ của thiết bị (192.0.2.2) không thuộc mạng nội bộ.")},
        {"ipv6_only",
         {{"eth0", QHostAddress("2001:db8::2"), false}},
         QStringLiteral("Không quét được: thiết bị chưa có địa chỉ IPv4 trong mạng nội bộ (Wifi/LAN).")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The service keeps the function after this statement, so the function captures a copy of
        // the list.
        const QList<app::InterfaceAddress> interfaces = c.interfaces;
        PrinterSettingsScreen::searchService() = std::make_shared<app::NetworkPrinterSearchService>(
            [interfaces] { return interfaces; },
            [](QHostAddress, quint16, int) -> QCoro::Task<bool> {
                return []() -> QCoro::Task<bool> { co_return false; }();
            });
        click(QStringLiteral("scanButton_cashier"));
        ASSERT_TRUE(waitUntil([&] { return problem() == c.line; })) << problem().toStdString();
        // The result is shown twice, as a line at the station and as a passing notice, and the
        // button must work again for another try.
        EXPECT_EQ(platform::ui::Snack::currentText(window.get()), c.line);
        EXPECT_TRUE(wait(QStringLiteral("scanButton_cashier"))->isEnabled());
        testsupport::saveScreenshot(window.get(), QStringLiteral("printer_settings_scan_") + c.name);
    }

    // A sweep: its progress while it runs, then the red line and the count when nothing answered.
    auto gate = std::make_shared<bool>(false);
    PrinterSettingsScreen::searchService() = std::make_shared<app::NetworkPrinterSearchService>(
        [] {
            return QList<app::InterfaceAddress>{{"eth0", QHostAddress("127.46.1.10"), false}};
        },
        [gate](QHostAddress, quint16, int) -> QCoro::Task<bool> {
            // The pointer is passed as a parameter because parameters are copied into the
            // coroutine's frame. A capture would stay in this temporary lambda, which is gone by
            // the time the first delay ends.
            return [](std::shared_ptr<bool> open) -> QCoro::Task<bool> {
                while (!*open) co_await platform::delay(5);
                co_return false;
            }(gate);
        });
    // Raised to a minute so that the checks held by the gate are not given up while the progress
    // is being looked at.
    PrinterSettingsScreen::searchService()->checkLimitMs = 60000;
    click(QStringLiteral("scanButton_cashier"));
    ASSERT_TRUE(waitUntil([&] { return shows(QStringLiteral("Đang quét dải mạng IP... (")); }));
    EXPECT_FALSE(wait(QStringLiteral("scanButton_cashier"))->isEnabled());
    QProgressBar *bar = nullptr;
    for (QProgressBar *b : window->findChildren<QProgressBar *>())
        if (b->isVisibleTo(window.get())) bar = b;
    EXPECT_TRUE(bar);
    // The line left by the previous case has to go when a new search starts, or old and new
    // results would stand together.
    EXPECT_TRUE(waitUntil([&] { return problem().isEmpty(); }));
    testsupport::saveScreenshot(window.get(), QStringLiteral("printer_settings_scan_running"));
    *gate = true;
    // With the gate open each check answers no, so the sweep runs to its end and finds nothing.
    ASSERT_TRUE(waitUntil([&] {
        return problem().startsWith(QStringLiteral("Không phát hiện máy in nào hoạt động trong dải IP này."));
    }));
    EXPECT_EQ(platform::ui::Snack::currentText(window.get()),
              QStringLiteral("✅ Đã quét xong mạng nội bộ. Tìm thấy 0 máy in."));
    // The button was disabled during the sweep and has to come back after an empty result as well.
    EXPECT_TRUE(wait(QStringLiteral("scanButton_cashier"))->isEnabled());
    testsupport::saveScreenshot(window.get(), QStringLiteral("printer_settings_scan_none"));
    PrinterSettingsScreen::searchService() = std::make_shared<app::NetworkPrinterSearchService>();
}

TEST_F(PrinterScreensTest, SettingsShowEveryControlWholeAtEveryWidth) {
    StationPrintersState s = StationPrintersState::initial();
    // Fifteen characters, the longest an IPv4 address can be, so a field that fits this fits the
    // others. The long name below does the same for the system printer list.
    s.cashier = PrinterConfig{"127.100.200.201", "network", true};
    s.bepNong = PrinterConfig{"EPSON_TM-T82III_Bep_Nong_Tang_Tret_Ben_Trai", "system", true};
    writeRow(s);
    struct Case {
        int width;
        bool wide;
        // Left empty for widths where either place of the preview is accepted; the checks below
        // then follow what the screen itself reports.
        std::optional<bool> previewBeside; // where the width leaves no doubt
    };
    const Case cases[] = {{500, false, {}}, {720, false, {}}, {820, true, false}, {900, true, {}},
                          {950, true, {}},  {1024, true, {}}, {1280, true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        auto *screen = new PrinterSettingsScreen;
        open(screen, {c.width, 800});
        EXPECT_EQ(screen->isWide(), c.wide);
        // The cashier's network fields, then the hot kitchen's system printer list.
        for (const QString &station : {QStringLiteral("cashier"), QStringLiteral("bepNong")}) {
            // The cashier's fields are open from the start. The hot kitchen has to be opened
            // first, by its card in the wide layout and by its expand button in the narrow one.
            if (station == QLatin1String("bepNong"))
                click((c.wide ? QStringLiteral("stationCard_") : QStringLiteral("expand_")) + station);
            ASSERT_TRUE(wait(QStringLiteral("testPrint_") + station));
            settle(50);
            // Run once per station, since network fields and the printer list are different
            // controls and can be cut at different widths.
            EXPECT_EQ(cutTexts(window.get()), QStringList()) << station.toStdString();
            EXPECT_TRUE(wait(QStringLiteral("enabled_") + station));
            testsupport::saveScreenshot(window.get(),
                                        QStringLiteral("printer_settings_fit_%1_%2").arg(c.width).arg(station));
        }
        if (c.wide) {
            QWidget *preview = find(QStringLiteral("stationPreview"));
            ASSERT_TRUE(preview);
            if (c.previewBeside) { EXPECT_EQ(screen->previewBeside(), *c.previewBeside); }
            // Beside the fields, the preview must keep its minimum width. Otherwise it has to
            // start below the test button, and both positions are mapped to the window so that
            // they can be compared.
            if (screen->previewBeside())
                EXPECT_GE(preview->width(), PrinterSettingsScreen::kPreviewMinWidth);
            else // under the fields, in the same scrolling pane
                EXPECT_GT(preview->mapTo(window.get(), QPoint(0, 0)).y(),
                          wait(QStringLiteral("testPrint_bepNong"))->mapTo(window.get(), QPoint(0, 0)).y());
        }
        window.reset();
    }
}

TEST_F(PrinterScreensTest, RedrawsKeepTheScrollPosition) {
    StationPrintersState s = StationPrintersState::initial();
    s.cashier = PrinterConfig{"127.0.0.11", "network", true};
    s.bepNong = PrinterConfig{"127.0.0.12", "network", true};
    s.bepBar = PrinterConfig{"127.0.0.13", "network", true};
    writeRow(s);
    open(new PrinterSettingsScreen, {500, 800});
    QScrollBar *bar = wait<QScrollArea>(QStringLiteral("printerSettingsMobile"))->verticalScrollBar();
    // Without enough room to scroll, setValue would be cut back to the maximum and the section
    // could not be brought near the top.
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 300; }));
    // The hot kitchen's section near the top of the view.
    QWidget *section = wait(QStringLiteral("section_bepNong"));
    bar->setValue(section->mapTo(section->parentWidget(), QPoint(0, 0)).y() - 40);
    // Read back from the bar, because the wanted value may have been limited to its range. It must
    // be above 0, or a redraw that jumps to the top would go unnoticed.
    const int at = bar->value();
    ASSERT_GT(at, 0);
    click(QStringLiteral("expand_bepNong"));
    ASSERT_TRUE(wait(QStringLiteral("fields_bepNong")));
    EXPECT_EQ(bar->value(), at) << "expanded";
    click(QStringLiteral("expand_bepNong"));
    // Waiting for the fields to vanish makes sure that the redraw has happened before the position
    // is compared.
    ASSERT_TRUE(waitUntil([&] { return !find(QStringLiteral("fields_bepNong")); }));
    EXPECT_EQ(bar->value(), at) << "collapsed";
    click(QStringLiteral("enabled_bepNong"));
    ASSERT_TRUE(waitUntil([&] { return !state().bepNong.enabled; }));
    // The state can change before the page is redrawn, so the label is awaited too; otherwise the
    // bar might be read while the old content is still there.
    ASSERT_TRUE(waitUntil([&] { return wait<QLabel>(QStringLiteral("subtitle_bepNong"))->text() == "Đang tắt"; }));
    EXPECT_EQ(bar->value(), at) << "switched off";
    click(QStringLiteral("enabled_bepNong"));
    ASSERT_TRUE(waitUntil([&] { return state().bepNong.enabled; }));
    ASSERT_TRUE(waitUntil([&] { return wait<QLabel>(QStringLiteral("subtitle_bepNong"))->text() != "Đang tắt"; }));
    EXPECT_EQ(bar->value(), at) << "switched on";
    window.reset();

    // Wide and low: the station list keeps its place when another station is chosen or switched.
    open(new PrinterSettingsScreen, {900, 560});
    QScrollBar *left = wait<QScrollArea>(QStringLiteral("printerSettingsStations"))->verticalScrollBar();
    // The window is low on purpose so that the station list has to scroll; the range must exceed
    // the 60 set next.
    ASSERT_TRUE(waitUntil([&] { return left->maximum() > 100; }));
    left->setValue(60);
    click(QStringLiteral("stationCard_bepBar"));
    ASSERT_TRUE(waitUntil([&] {
        return wait<QLabel>(QStringLiteral("selectedStationName"))->text() == QStringLiteral("Bếp Bar (Drinks)");
    }));
    EXPECT_EQ(left->value(), 60);
    click(QStringLiteral("switch_kitchen"));
    ASSERT_TRUE(waitUntil([&] { return !state().autoPrintKitchen; }));
    // Nothing in the list is awaited after this switch, so the pause gives the redraw time to
    // disturb the position.
    settle(100);
    EXPECT_EQ(left->value(), 60);
}

namespace {

// The same screen with the back end behind a relay the test can stop, as a back end that goes away.
class PrinterSettingsAwayTest : public ::testing::Test {
protected:
    // The row is written over the direct connection, so the store has a known cashier address
    // before the application first loads through the relay.
    void SetUp() override {
        be->exec(QStringLiteral("DELETE FROM public.app_settings WHERE store_id = '%1'").arg(w.s1));
        StationPrintersState stored = StationPrintersState::initial();
        stored.cashier = PrinterConfig{QStringLiteral("127.0.0.1"), QStringLiteral("network"), true};
        be->query(QStringLiteral("INSERT INTO public.app_settings (store_id, key, value) VALUES ($1,"
                                 " 'vl_station_printers_global', $2) RETURNING id"),
                  {w.s1, stored.toJsonText()});
        enter();
    }
    // Kept apart from SetUp because a restart of the environment needs the same sign-in again.
    void enter() {
        testsupport::enterStore(env.container(), {w.alice, QStringLiteral("Alice"), QStringLiteral("owner"), true},
                                w.s1, QStringLiteral("Quán Một"));
    }
    void open() {
        window = std::make_unique<testsupport::NavigatorWindow>(QSize(500, 1000));
        window->nav->addRoute("/", [](const platform::ui::RouteSettings &) { return new PrinterSettingsScreen; });
        window->nav->start("/");
        window->show();
        ASSERT_TRUE(waitUntil([&] { return printers().isLoaded(); }));
    }
    // The back end goes away (connections cut, new ones refused) or comes back.
    void away(bool gone) {
        // New connections are refused before the open ones are cut; the other way round, a client
        // that reconnects at once could slip in between.
        proxy.setRefusing(gone);
        if (gone) proxy.dropAll();
    }
    template <typename T = QWidget>
    T *find(const QString &name) {
        for (T *x : window->findChildren<T *>(name))
            if (x->isVisibleTo(window.get())) return x;
        return nullptr;
    }
    void click(const QString &name) {
        QWidget *x = nullptr;
        // The ASSERT leaves the helper when the widget never shows, so the click below does not
        // use a null pointer.
        ASSERT_TRUE(waitUntil([&] { return (x = find(name)) != nullptr; })) << name.toStdString();
        QTest::mouseClick(x, Qt::LeftButton, {}, x->rect().center());
    }
    QString snack() { return platform::ui::Snack::currentText(window.get()); }
    PrinterSettingsNotifier &printers() { return env.container().notifier(printerSettingsProvider); }
    StationPrintersState state() { return env.container().read(printerSettingsProvider); }
    // Reads over the direct connection, not the relay, so it tells what is stored even while the
    // application is cut off.
    StationPrintersState row() {
        return StationPrintersState::fromJsonText(
            be->scalar(QStringLiteral("SELECT value FROM public.app_settings WHERE store_id = $1 AND"
                                      " key = 'vl_station_printers_global'"),
                       {w.s1}));
    }

    testsupport::TestBackend *be = &testsupport::TestBackend::instance();
    const testsupport::TwoStores &w = testsupport::TwoStores::seeded(QStringLiteral("PT"), '9');
    // Comes before env, which takes its address from the relay; so the relay also outlives the
    // environment when the fixture is taken apart.
    testsupport::TcpProxy proxy{be->port()};
    testsupport::AppEnvironment env{{.backend = {QUrl(proxy.url()), QString::fromLatin1(be->anonKey())},
                                     .token = w.aliceToken,
                                     .theme = true,
                                     .instantMotion = true}};
    std::unique_ptr<testsupport::NavigatorWindow> window;
};

// The fixed beginning of the warning. The reason after it depends on the error, so the tests
// compare this part and the ending.
const QString kNotSaved = QStringLiteral("⚠️ Chưa lưu: ");

} // namespace

TEST_F(PrinterSettingsAwayTest, ASettingTheBackEndDidNotStoreIsShownAsStoredAndARestartAgrees) {
    open();
    // The switch has to be on at the start, since the click is meant to turn it off and the failed
    // save to bring it back.
    ASSERT_TRUE(state().autoOpenDrawer);
    away(true);

    // A switch: the warning says it was not saved, and the switch shows the stored value again.
    click(QStringLiteral("switch_openDrawer"));
    // The warning is awaited first, as it marks the end of the failed save; the state and then the
    // button are checked for the stored value after it.
    ASSERT_TRUE(waitUntil([&] { return snack().startsWith(kNotSaved); })) << snack().toStdString();
    EXPECT_TRUE(snack().endsWith(QStringLiteral(". Vẫn dùng bản đã lưu trước đó."))) << snack().toStdString();
    ASSERT_TRUE(waitUntil([&] { return state().autoOpenDrawer; }));
    ASSERT_TRUE(waitUntil([&] {
        // Looked up afresh on each poll and tested for null, because showing the old value again
        // may redraw the page.
        auto *sw = find<QAbstractButton>(QStringLiteral("switch_openDrawer"));
        return sw && sw->isChecked();
    }));

    // A station's value (its switch) takes the same path.
    platform::ui::Snack::hide(window.get());
    click(QStringLiteral("enabled_bepNong"));
    ASSERT_TRUE(waitUntil([&] { return snack().startsWith(kNotSaved); })) << snack().toStdString();
    ASSERT_TRUE(waitUntil([&] { return !state().bepNong.enabled; }));
    // Going back to the stored state must not fall back to the defaults: the cashier's address
    // from the row is still there.
    EXPECT_EQ(state().cashier.name, "127.0.0.1");

    // A restart while the back end is still away shows what the store has.
    window.reset();
    // The window is gone before the restart, so no page is left using the environment that is
    // being replaced.
    env.restart();
    enter();
    open();
    // The relay still refuses connections, so these values come from what the device itself kept.
    // They match the row, which shows that the two failed changes were not kept as if saved.
    EXPECT_TRUE(state().autoOpenDrawer);
    EXPECT_FALSE(state().bepNong.enabled);
    EXPECT_TRUE(waitUntil([&] {
        auto *sw = find<QAbstractButton>(QStringLiteral("switch_openDrawer"));
        return sw && sw->isChecked();
    }));

    // Once the back end answers, the same switch is stored and says nothing.
    away(false);
    click(QStringLiteral("switch_openDrawer"));
    // Read from the table, so it proves a real save and not just a changed switch on screen.
    ASSERT_TRUE(waitUntil([&] { return !row().autoOpenDrawer; }));
    EXPECT_FALSE(state().autoOpenDrawer);
    // The save after the restart has to keep the rest of the row; an address gone here would mean
    // that defaults had been written over it.
    EXPECT_EQ(row().cashier.name, "127.0.0.1");
    EXPECT_FALSE(snack().startsWith(kNotSaved));
}
