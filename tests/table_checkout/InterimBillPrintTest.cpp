// The interim bill as printed: the rendered receipt carries its figures, and a network cashier printer gets the
// picture without the cash-drawer pulse even when the drawer switch is on.
#include "modules/ban/checkout/TableBills.h"
#include "modules/bill_printer/dispatch/StationPrinterDispatcher.h"
#include "modules/bill_printer/pdf/BillPdfGenerator.h"

#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/LoopbackPrinter.h"
#include "support/Screenshot.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>
#include <gtest/gtest.h>

using namespace app;
using namespace app::ban;
using namespace app::bill_printer;
using testsupport::runSync;

namespace {

// The figures work out by hand. The goods are 300,000 and the fee 10,000, so the subtotal is
// 310,000. The voucher takes 30,000 and 20 points at 1,000 each take 20,000, so the discount is
// 50,000 and the total 260,000. The render test looks for these three sums, so changing a number
// here means changing them there.
bill_printer::BillData interimSample() {
    ShownRow lau;
    lau.item.productName = QStringLiteral("Lẩu thái");
    lau.item.unitPrice = 150000;
    lau.item.quantity = 2;
    CouponModel giam;
    giam.code = QStringLiteral("GIAM30");
    giam.discountType = QStringLiteral("fixed");
    giam.value = 30000;
    const CheckoutFigures f = figuresFor(300000, giam, 20, 1000, 10000);
    return interimBill(ShopInfo{QStringLiteral("Quán Lan"), {}, {}}, QStringLiteral("Bàn 5"), {lau}, f,
                       QStringLiteral("Hà"), QStringLiteral("Tuấn"));
}

} // namespace

TEST(InterimBillPrint, TheRenderedBillShowsSubtotalDiscountAndTotal) {
    testsupport::AppEnvironment env;
    QByteArray pdf = runSync(BillPdfGenerator::generateReceipt(interimSample()), 30000);
    // QBuffer keeps a pointer to the byte array and the document reads from the buffer. Declared
    // in this order, they are destroyed after the document that uses them.
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&buffer);
    ASSERT_EQ(doc.status(), QPdfDocument::Status::Ready);
    const QString text = doc.getAllText(0).text();
    // The fee has no sum of its own in this list: 310.000 is the goods plus the fee, and 50.000 is
    // voucher and points together.
    for (const char *shown : {"TẠM TÍNH", "Bàn 5", "Phí dịch vụ / Ship", "310.000", "50.000", "260.000", "Thu ngan:",
                              "Hà", "Nhan vien:", "Tuấn"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << "\n" << text.toStdString();
    // Printed before anything is paid: no payment method.
    EXPECT_FALSE(text.contains(QStringLiteral("Thanh toán"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Tiền mặt"))) << text.toStdString();
    const QSize px = (doc.pagePointSize(0) * 3).toSize();
    QImage page(px, QImage::Format_RGB32);
    // A new QImage holds undefined pixels and the rendered page can be transparent where nothing
    // is drawn, so the paper has to be painted first.
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawImage(0, 0, doc.render(0, px));
    // The painter must let go of the image before it is saved.
    painter.end();
    testsupport::saveImage(page, QStringLiteral("checkout_interim_bill"));
}

TEST(InterimBillPrint, ANetworkCashierPrintsItWithoutPulsingTheDrawer) {
    testsupport::AppEnvironment env;
    testsupport::LoopbackPrinter cashier(QStringLiteral("127.31.2.1"));
    ASSERT_TRUE(cashier.server.isListening()) << "loopback address unavailable";
    // These settings sit behind static accessors, outside the state passed to the print call, so
    // they have to be in place before printing starts.
    StationPrinterDispatcher::thermal().port = cashier.port();
    StationPrinterDispatcher::thermal().ticketTimeoutMs = 5000;
    StationPrinterDispatcher::thermal().drawerTimeoutMs = 5000;
    StationPrinterDispatcher::reachabilityTimeoutMs() = 5000;
    StationPrintersState state = StationPrintersState::initial();
    // For this network printer the name is the address to connect to, so it has to match the one
    // the loopback server listens on.
    state.cashier.name = QStringLiteral("127.31.2.1");
    state.cashier.type = QStringLiteral("network");
    state.cashier.enabled = true;
    // With the switch off, a missing pulse would prove nothing.
    state.autoOpenDrawer = true;

    const PrintOutcome out = runSync(printInterimBillWith(interimSample(), state));
    EXPECT_EQ(out.printedStations(), QStringList{QStringLiteral("cashier")});
    ASSERT_TRUE(cashier.closed(1));
    testsupport::settle(300); // a pulse would come on a connection of its own
    ASSERT_EQ(cashier.received.size(), 1);
    EXPECT_FALSE(cashier.received[0].startsWith("\x1B\x70"));
    // The length is given because the prefix ends in a zero byte; built from a plain C string, the
    // array would stop at five bytes and leave that one unchecked.
    EXPECT_TRUE(cashier.received[0].startsWith(QByteArray("\x1B\x40\x1D\x76\x30\x00", 6)));
}
