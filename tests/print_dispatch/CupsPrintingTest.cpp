// Receipts, kitchen tickets and cup labels on a system printer, printed for real: CUPS with a cups-pdf queue of this
// process and the host's printing plugin. A queue that refuses jobs takes none of them and every print path says
// which printer refused and the printing system's reason; a stopped queue takes the jobs, holds them and prints each
// once when started. Skipped only when CUPS cannot run here.
#include "modules/ban/checkout/TableBills.h"
#include "modules/ban/kitchen_send/KitchenRoundPrinter.h"
#include "modules/bill_printer/PrintFailure.h"
#include "modules/bill_printer/PrintingApi.h"
#include "modules/bill_printer/dispatch/StationPrinterDispatcher.h"
#include "modules/bill_printer/pdf/BillPdfGenerator.h"

#include "plugins/PrintingPlugin.h"

#include "platform/errors/AppError.h"
#include "platform/facades/Printing.h"

#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/CupsQueue.h"
#include "support/Screenshot.h"

#include <engine/PluginRegistry.h>
#include <velico/Channels.h>

#include <QBuffer>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPrinter>
#include <algorithm>
#include <gtest/gtest.h>

using namespace app::bill_printer;
using testsupport::CupsQueue;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// A code no other run or program prints.
QString uniqueCode(const char *prefix) {
    // The clock part repeats after 100000000 ms, about 28 hours, and the counter separates calls
    // within one millisecond. At 1700000012345 ms the first call with "CUPS" gives "CUPS12345X1".
    static int n = 0;
    return QString::fromLatin1(prefix) +
           QStringLiteral("%1X%2").arg(QDateTime::currentMSecsSinceEpoch() % 100000000).arg(++n);
}

BillItem line(const char *name, double qty, const char *station) {
    BillItem item;
    item.name = QString::fromUtf8(name);
    item.qty = qty;
    item.unitPrice = 45000;
    item.stationCode = QString::fromLatin1(station);
    return item;
}

// A counter sale: a hot dish and one drink (one cup label).
BillData sale(const QString &code) {
    BillData job;
    job.shopName = QStringLiteral("Quán In Thật");
    job.code = code;
    job.time = QDateTime::currentDateTime();
    job.tableLabel = QStringLiteral("Bàn 7");
    // The station codes decide the printouts: "bep_nong" leads to the hot kitchen's ticket, "bar"
    // to the bar's ticket and a cup label.
    job.items << line("Bún chả", 2, "bep_nong") << line("Trà đào", 1, "bar");
    // Set by hand, not summed from the items: 3 portions at the 45000 of line() make 135000.
    // Changing a quantity means changing this too.
    job.subtotal = job.total = 135000;
    job.paymentMethod = QStringLiteral("cash");
    return job;
}

QByteArray onePagePdf() {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    painter.drawText(QPointF(100, 100), QStringLiteral("Velico POS"));
    // Ending the painter completes the PDF. The buffer must not be read before that, or the
    // document would lack its closing part.
    painter.end();
    return buffer.data();
}

// What the printing system answers for a queue that refuses jobs.
QString refusal(const QString &queue) {
    // One arg() call fills both places of %1. The tests compare this text for equality, so every
    // character counts.
    return QStringLiteral("Máy in \"%1\" không nhận lệnh in: Destination \"%1\" is not accepting jobs."
                          " (server-error-not-accepting-jobs)")
        .arg(queue);
}

// The queue is one object shared by the tests of this process, while the environment, printer
// state and dialog list are new for each. A test may refuse or stop the queue, so it is reset on
// both sides of the test.
class CupsPrinting : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping here leaves the rest of SetUp() undone, but TearDown() still runs, which is why
        // it checks the problem again.
        if (!queue.problem.isEmpty()) GTEST_SKIP() << "CUPS cannot run: " << queue.problem.toStdString();
        queue.reset();
        // The host's plugin on the printing channel; its print dialog (the fallback of a failed direct print) is
        // cancelled and says for which job it opened.
        engine::PluginRegistry::instance().registerPlugin(
            QString::fromLatin1(velico::channels::kPrinting.key),
            std::make_unique<hostplugins::PrintingPlugin>(hostplugins::FileDialogs::system(),
                                                          [this](QPrinter *p) -> QCoro::Task<bool> {
                                                              dialogs << p->docName();
                                                              co_return false;
                                                          }));
        // All four stations share one queue, so the tests tell the printouts apart by job name
        // alone.
        state.cashier = state.bepNong = state.bepBar = state.barLabel = PrinterConfig{queue.name, "system", true};
        state.autoOpenDrawer = false;
        // The same state is stored as a preference for print paths that are given no state, such
        // as printCounterSale(). Others receive it as an argument.
        env.fake().prefs["vl_station_printers_global"] = state.toJsonText().toStdString();
    }
    void TearDown() override {
        if (queue.problem.isEmpty()) queue.reset();
    }

    testsupport::AppEnvironment env;
    CupsQueue &queue = CupsQueue::get();
    StationPrintersState state = StationPrintersState::initial();
    QStringList dialogs;
};

} // namespace

TEST_F(CupsPrinting, AReceiptOnASystemCashierLandsAsAPdf) {
    const QString code = uniqueCode("CUPS");
    BillData job = sale(code);
    // The totals stay at 135000, which does no harm here: only page sizes are compared, and the
    // expected page is made from this same job.
    job.items.removeLast();
    PrintOptions options{.onlyReceipt = true, .allowDialog = false};

    const PrintOutcome out = runSync(StationPrinterDispatcher::printBill(job, state, options), 30000);
    ASSERT_TRUE(out.ok()) << out.failureText().toStdString();
    const QString name = QStringLiteral("hoa_don_") + code;
    // A good outcome means the queue took the job. The file is written later by the printing
    // system, so it has to be waited for.
    ASSERT_TRUE(waitUntil([&] { return !CupsQueue::printed(name).isEmpty(); }, 30000))
        << "no " << name.toStdString() << " in " << CupsQueue::outputDir().toStdString();

    const QString path = CupsQueue::outputDir() + QLatin1Char('/') + CupsQueue::printed(name).first();
    QPdfDocument pdf;
    // The file can be seen while it is still being written, so loading is retried until it parses
    // and has a page.
    ASSERT_TRUE(waitUntil([&] { return pdf.load(path) == QPdfDocument::Error::None && pdf.pageCount() > 0; }));
    const QSizeF size = pdf.pagePointSize(0);
    // The roll's receipt keeps its designed page.
    QPdfDocument designed;
    QBuffer receipt;
    // QBuffer ignores setData() once it is open, so the data goes in first.
    receipt.setData(runSync(BillPdfGenerator::generateReceipt(job)));
    receipt.open(QIODevice::ReadOnly);
    designed.load(&receipt);
    ASSERT_EQ(designed.pageCount(), 1);
    // Sizes are in points, so 1.5 allows about half a millimetre of rounding on the way through
    // the printing system.
    EXPECT_NEAR(size.width(), designed.pagePointSize(0).width(), 1.5);
    EXPECT_NEAR(size.height(), designed.pagePointSize(0).height(), 1.5);
    // Two pixels per point, or 144 dpi, keeps the small receipt type readable in the screenshot.
    const QImage page = pdf.render(0, (size * 2).toSize());
    ASSERT_FALSE(page.isNull());
    QLabel view;
    view.setPixmap(QPixmap::fromImage(page));
    view.resize(page.size());
    testsupport::saveScreenshot(&view, QStringLiteral("cups_receipt"));
    pdf.close();
    QFile::remove(path);
}

TEST_F(CupsPrinting, ARefusingQueueTakesNoJobAndEveryPrintSaysWhichPrinterAndWhy) {
    queue.refuse();
    const QString code = uniqueCode("REF");
    // What the printing system answers, then the cancelled dialog the failure falls back to.
    const QString reason = refusal(queue.name);
    // This is the text of a direct print that was refused and whose fallback dialog was then
    // cancelled: the reason, followed by the name of the cancelled job.
    const auto refused = [&](const QString &job) { return reason + QStringLiteral(" — đã huỷ lệnh in ") + job; };

    // A counter sale: the receipt, both kitchens and the cup label.
    const std::optional<PrintOutcome> counter = runSync(printCounterSale(sale(code)), 60000);
    ASSERT_TRUE(counter.has_value());
    EXPECT_TRUE(counter->printedStations().isEmpty());
    // Receipt and kitchen failures stand on separate lines, each headed by the sale's code. Within
    // the kitchen line the stations are joined by "; ". The label's job name ends in _0, the first
    // and only cup of this sale.
    EXPECT_EQ(printFailureText(*counter, code),
              QStringLiteral("Lỗi in hoá đơn ") + code + QStringLiteral(": Thu Ngân: ") + refused("hoa_don_" + code) +
                  QStringLiteral("\nLỗi in phiếu bếp ") + code + QStringLiteral(": Bếp Nóng: ") +
                  refused("phieu_bep_nong_" + code) + QStringLiteral("; Bếp Bar: ") + refused("phieu_bep_bar_" + code) +
                  QStringLiteral("; Nhãn Dán Ly: ") + refused("tem_bar_" + code + "_0"));
    // One dialog per refused job, in printing order. This is checked before the prints below,
    // since their dialogs join the same list.
    EXPECT_EQ(dialogs, QStringList({"hoa_don_" + code, "phieu_bep_nong_" + code, "phieu_bep_bar_" + code,
                                    "tem_bar_" + code + "_0"}));

    // "In hoá đơn" again, the interim bill, a table's round with its cup label.
    const PrintOutcome reprint = runSync(printReceiptNow(sale(code)), 30000);
    EXPECT_EQ(reprint.failureText(), QStringLiteral("Thu Ngân: ") + refused("hoa_don_" + code));
    BillData interim = sale(QStringLiteral("TẠM TÍNH"));
    const PrintOutcome bill = runSync(app::ban::printInterimBillWith(interim, state), 30000);
    EXPECT_TRUE(bill.printedStations().isEmpty());
    EXPECT_EQ(bill.failureText(), QStringLiteral("Thu Ngân: ") + refused(QStringLiteral("hoa_don_TẠM TÍNH")));

    // mid(3) drops the "REF" prefix, so "REF12345X1" becomes "Bep-12345X1". The round stays unique
    // but no longer contains the sale's code, so its jobs are looked up separately at the end.
    const QString round = QStringLiteral("Bep-") + code.mid(3);
    app::ban::KitchenRoundPrint print;
    print.code = round;
    print.tableLabel = QStringLiteral("Bàn 4");
    print.time = QDateTime::currentDateTime();
    print.lines = {{QStringLiteral("Cà phê sữa"), 1, std::nullopt, QStringLiteral("bar")}};
    QString roundError;
    // A round reports its failure by throwing, not through an outcome. If nothing is thrown the
    // text stays empty and the comparison below fails.
    try {
        runSync(app::ban::KitchenRoundPrinter::instance()->print(print), 30000);
    } catch (const platform::AppError &e) {
        roundError = e.message();
    }
    EXPECT_EQ(roundError, QStringLiteral("Bếp Bar: ") + refused("phieu_bep_bar_" + round) +
                              QStringLiteral("; Nhãn Dán Ly: ") + refused("tem_bar_" + round + "_0"));

    // "In thử nghiệm" sends straight to the printer: the refusal is its error.
    QString testError;
    try {
        runSync(platform::Printing::directPrintPdf(queue.name, onePagePdf(), QStringLiteral("Velico POS test")));
    } catch (...) {
        testError = platform::errorText(std::current_exception());
    }
    // The bare reason, with no station name and no cancelled job, because this path opens no
    // dialog.
    EXPECT_EQ(testError, reason);

    // The queue took none of them.
    for (const QString &part : {code, round, QStringLiteral("TẠM TÍNH"), QStringLiteral("Velico POS test")})
        EXPECT_TRUE(queue.jobs(part).isEmpty()) << part.toStdString();
    EXPECT_TRUE(CupsQueue::printed(QStringLiteral("hoa_don_") + code).isEmpty());
}

TEST_F(CupsPrinting, AStoppedQueueHoldsTheJobsAndPrintsEachOnceWhenStarted) {
    queue.stop();
    const QString code = uniqueCode("HELD");
    const std::optional<PrintOutcome> counter = runSync(printCounterSale(sale(code)), 60000);
    ASSERT_TRUE(counter.has_value());
    // A stopped queue still accepts jobs, so printing counts as successful before anything is on
    // paper, and no fallback dialog opens.
    EXPECT_TRUE(counter->ok()) << counter->failureText().toStdString();
    EXPECT_TRUE(dialogs.isEmpty());
    const QStringList jobs{"hoa_don_" + code, "phieu_bep_nong_" + code, "phieu_bep_bar_" + code,
                           "tem_bar_" + code + "_0"};
    for (const QString &job : jobs) {
        SCOPED_TRACE(job.toStdString());
        // Exactly one held job per name, and no output yet: the jobs are waiting, neither lost nor
        // sent twice.
        EXPECT_EQ(queue.count(job, &CupsQueue::Job::held), 1);
        EXPECT_TRUE(CupsQueue::printed(job).isEmpty());
    }

    queue.start();
    ASSERT_TRUE(waitUntil(
        [&] {
            return std::ranges::all_of(jobs,
                                       [&](const QString &job) { return queue.count(job, &CupsQueue::Job::done); });
        },
        60000));
    for (const QString &job : jobs) {
        SCOPED_TRACE(job.toStdString());
        // Finished jobs are still listed, so a size of 1 shows that starting the queue did not
        // send a second copy.
        EXPECT_EQ(queue.jobs(job).size(), 1);
        EXPECT_FALSE(CupsQueue::printed(job).isEmpty());
        for (const QString &file : CupsQueue::printed(job)) QFile::remove(CupsQueue::outputDir() + '/' + file);
    }
}

TEST_F(CupsPrinting, AQueueChosenInThePrintDialogCountsOnlyOnceItTookTheJob) {
    // Registering under the same key puts this dialog in place of the fixture's cancelling one. It
    // picks the test queue and confirms, as a user would.
    engine::PluginRegistry::instance().registerPlugin(
        QString::fromLatin1(velico::channels::kPrinting.key),
        std::make_unique<hostplugins::PrintingPlugin>(hostplugins::FileDialogs::system(),
                                                      [this](QPrinter *p) -> QCoro::Task<bool> {
                                                          p->setPrinterName(queue.name);
                                                          co_return true;
                                                      }));
    const QString job = QStringLiteral("bao_cao_") + uniqueCode("DLG");
    queue.refuse();
    QString error;
    try {
        runSync(platform::Printing::layoutPdf(onePagePdf(), job));
    } catch (...) {
        error = platform::errorText(std::current_exception());
    }
    // Confirming the dialog is not enough: the queue's refusal comes back as an error. It has no
    // cancelled-job ending, because the dialog was accepted.
    EXPECT_EQ(error, refusal(queue.name));
    EXPECT_TRUE(queue.jobs(job).isEmpty());

    // The queue accepts again and the same job name is reused. Finding exactly one job afterwards
    // shows that the refused attempt left nothing behind.
    queue.reset();
    EXPECT_TRUE(runSync(platform::Printing::layoutPdf(onePagePdf(), job)));
    EXPECT_EQ(queue.jobs(job).size(), 1);
    ASSERT_TRUE(waitUntil([&] { return !CupsQueue::printed(job).isEmpty(); }, 30000));
    for (const QString &file : CupsQueue::printed(job)) QFile::remove(CupsQueue::outputDir() + '/' + file);
}
