// A counter sale whose printers refuse the connection (a loopback address where nothing listens; the print dialog a
// receipt or a cup label falls back to is cancelled): the cashier reads which stations and printer did not print —
// the receipt, the kitchen ticket and the cup labels — and again after "In hoá đơn"; the sale is written once.
#include "PosLiveFixture.h"

#include "core/providers/SessionProvider.h"
#include "core/providers/SharedCells.h"
#include "modules/bill_printer/PrinterSettingsKey.h"
#include "modules/bill_printer/dispatch/StationPrinterDispatcher.h"
#include "modules/pos/screens/CheckoutSheet.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Snack.h"
#include "support/LogCapture.h"
#include "support/LoopbackPrinter.h"
#include "support/NavigatorWindow.h"

#include <QDate>
#include <QPushButton>

using namespace app;
using namespace poslive;
using app::bill_printer::StationPrinterDispatcher;
using app::bill_printer::StationPrintersState;
using testsupport::waitUntil;

namespace {

// Takes the place of allModulesProvider in SetUp, so the module list is this one enabled entry,
// whatever the store's own rows say about printing.
const platform::state::FutureProvider<QList<ModuleConfig>>
    printingModuleOn([](platform::state::Ref) -> QCoro::Task<QList<ModuleConfig>> {
        QList<ModuleConfig> list;
        list << ModuleConfig{QStringLiteral("bill_printer"), QStringLiteral("In"), QString(), 0, true};
        co_return list;
    });

// Gives the cashier, hot kitchen and bar label stations one refusing address. PosLive::SetUp has
// to run first, since the settings row and the session below both need the store id it makes.
class CounterPrint : public PosLive {
protected:
    void SetUp() override {
        PosLive::SetUp();
        // port() is read on the next line, so a listener that could not start ends the set-up here
        // and the test body is skipped.
        ASSERT_TRUE(elsewhere.server.isListening()) << "loopback address unavailable";
        StationPrinterDispatcher::thermal().port = elsewhere.port();
        StationPrintersState s = StationPrintersState::initial();
        s.cashier = {kRefusing, QStringLiteral("network"), true};
        s.bepNong = {kRefusing, QStringLiteral("network"), true};
        s.barLabel = {kRefusing, QStringLiteral("network"), true};
        s.autoOpenDrawer = false;
        // The three stations go in as the store's own settings row, in JSON, before the checkout
        // sheet opens.
        be->query(QStringLiteral("INSERT INTO public.app_settings (store_id, key, value) VALUES ($1, $2, $3)"
                                 " RETURNING id"),
                  {store, app::bill_printer::printerSettingsKey(), s.toJsonText()});
        // Cancels the dialog that the receipt and the cup label fall back to, which gives the "đã
        // huỷ lệnh in" ending checked below.
        env.fake().printDialogAccepts = false;
        env.container().overrideWith(allModulesProvider, printingModuleOn);
        SessionData who;
        who.userId = people.alice;
        who.userName = QStringLiteral("Alice");
        who.storeId = store;
        who.isOwner = true;
        env.container().notifier(sessionProvider).setSession(who);
        platform::ui::Motion::setInstant(true);
    }
    // Undoes both process-wide changes, the instant motion and the printer port, before the base
    // class clears its own; later tests in the same run would otherwise inherit them.
    void TearDown() override {
        platform::ui::Motion::setInstant(false);
        StationPrinterDispatcher::thermal().port = 9100;
        PosLive::TearDown();
    }
    // " (127.31.7.9:<port>) — đã huỷ lệnh in <job>": the printer refused, then the dialog was cancelled.
    QString refusedThenCancelled(const QString &job) const {
        return QStringLiteral(" (%1:%2) — đã huỷ lệnh in ").arg(kRefusing).arg(elsewhere.port()) + job;
    }

    const QString kRefusing = QStringLiteral("127.31.7.9");
    testsupport::LoopbackPrinter elsewhere{QStringLiteral("127.31.7.1")}; // only its port: nothing listens at .9
};

} // namespace

// Sells one tea and one coffee so that a single confirm sends work to three stations: the receipt
// to the cashier's, the tea to the hot kitchen, the coffee's label to the bar. A failed print must
// leave the sale standing, and printing again must add no rows.
TEST_F(CounterPrint, PrintersThatRefuseAreSaidByStationAndTheSaleIsWrittenOnce) {
    ProductModel coffee = product({.name = QStringLiteral("Cà phê sữa"), .price = 30000});
    // Set on the model after its row was inserted, so the station comes from the cart's product
    // and not from public.products.
    coffee.stationCode = QStringLiteral("bar");
    cart().addProduct(product());
    cart().addProduct(coffee);
    testsupport::NavigatorWindow window;
    window.show();
    auto *page = new QWidget;
    window.nav->push(page);
    pos::CheckoutSheet::open(page);
    pos::CheckoutSheet *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = window.findChild<pos::CheckoutSheet *>()) != nullptr; }));
    // Starts before the first click, so both exact log counts below cover the automatic print and
    // the repeated one.
    testsupport::LogCapture log;
    sheet->confirmButton()->click();

    const QString number =
        QStringLiteral("VL-") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("-001");
    ASSERT_TRUE(waitUntil([&] { return platform::ui::Snack::currentText(&window).startsWith("Lỗi in"); }));
    EXPECT_TRUE(sheet->isSuccess());
    EXPECT_TRUE(platform::ui::Snack::current(&window)->isWindow()) << "above the sheet";
    const QStringList notice = platform::ui::Snack::currentText(&window).split(QLatin1Char('\n'));
    ASSERT_EQ(notice.size(), 2) << notice.join(" | ").toStdString();
    // Start and end are compared apart because the text between them is the connection error
    // itself, whose wording is not fixed here.
    EXPECT_TRUE(notice[0].startsWith(QStringLiteral("Lỗi in hoá đơn ") + number +
                                     QStringLiteral(": Thu Ngân: Không kết nối được: ")))
        << notice[0].toStdString();
    EXPECT_TRUE(notice[0].endsWith(refusedThenCancelled(QStringLiteral("hoa_don_") + number)))
        << notice[0].toStdString();
    EXPECT_TRUE(notice[1].startsWith(QStringLiteral("Lỗi in phiếu bếp ") + number +
                                     QStringLiteral(": Bếp Nóng: Không kết nối được: ")))
        << notice[1].toStdString();
    EXPECT_TRUE(notice[1].contains(QStringLiteral("; Nhãn Dán Ly: Không kết nối được: "))) << notice[1].toStdString();
    EXPECT_TRUE(notice[1].endsWith(refusedThenCancelled(QStringLiteral("tem_bar_") + number + QStringLiteral("_0"))))
        << notice[1].toStdString();
    EXPECT_EQ(log.count("[POS AutoPrint] Tự động in bill phân trạm lỗi: Thu Ngân: Không kết nối được: "), 1);
    EXPECT_EQ(count("orders", "store_id = $1", {store}), 1);

    // "In hoá đơn": the cashier's printer still refuses, and says so; nothing more is written.
    platform::ui::Snack::hide(&window);
    // The first notice was hidden just above; left up, it would satisfy the next wait at once,
    // before the second print had failed.
    ASSERT_TRUE(waitUntil([&] { return sheet->printButton()->isVisible(); }));
    sheet->printButton()->click();
    ASSERT_TRUE(waitUntil([&] { return platform::ui::Snack::currentText(&window).startsWith("Lỗi in"); }));
    const QString again = platform::ui::Snack::currentText(&window);
    EXPECT_TRUE(again.startsWith(QStringLiteral("Lỗi in hoá đơn ") + number +
                                 QStringLiteral(": Thu Ngân: Không kết nối được: ")))
        << again.toStdString();
    // Ending with the receipt's job also shows that no kitchen line follows this time.
    EXPECT_TRUE(again.endsWith(refusedThenCancelled(QStringLiteral("hoa_don_") + number))) << again.toStdString();
    EXPECT_EQ(log.count("[POS Print] In lại hoá đơn lỗi: Thu Ngân: Không kết nối được: "), 1);
    EXPECT_EQ(count("orders", "store_id = $1", {store}), 1);
    EXPECT_EQ(count("order_items", "order_id IN (SELECT id FROM public.orders WHERE store_id = $1)", {store}), 2);
    EXPECT_EQ(count("finance_records", "store_id = $1", {store}), 1);
    // The listener shares the port but sits at .1, so bytes here would mean a print went to the
    // wrong address.
    EXPECT_TRUE(elsewhere.received.isEmpty());
}
