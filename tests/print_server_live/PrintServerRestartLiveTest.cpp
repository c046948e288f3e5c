// The print server of an application device across a restart: the shell starts it again without any print or
// settings screen, and a kitchen round and a table checkout sent from another device of the store reach the
// loopback printers once each; the receipt on paper is the saved template drawn for the order, every block with
// its data (payment, cashier, shop address and phone, the QR code).
#include "PrintServerWorld.h"

#include "core/providers/SessionProvider.h"
#include "main/shell/MainShell.h"
#include "modules/ban/checkout/TableCheckoutRepository.h"
#include "modules/bill_printer/dispatch/StationPrinterDispatcher.h"
#include "modules/bill_printer/models/BillBlockTemplate.h"
#include "modules/bill_printer/pdf/BillPdfGenerator.h"
#include "modules/bill_printer/providers/PrinterSettingsProvider.h"
#include "platform/ui/Navigator.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/LogCapture.h"
#include "support/LoopbackPrinter.h"
#include "support/MemberClient.h"
#include "support/NavigatorWindow.h"
#include "support/Screenshot.h"

#include <QBuffer>
#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <QPdfDocument>
#include <gtest/gtest.h>

using namespace printserver_test;
using namespace app::bill_printer;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

testsupport::TestBackend &backend() { return testsupport::TestBackend::instance(); }

// Meant for queries that return one column. Text comes back without quotes and other values as
// their JSON form, so a numeric count of 3 is "3". A result without rows gives an empty string,
// which a caller would pass on as an empty id.
QString scalarOf(const QString &sql, const QStringList &params) {
    const Json rows = backend().query(sql, params);
    if (!rows.is_array() || rows.empty()) return {};
    const Json &v = rows[0].begin().value();
    return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString::fromStdString(v.dump());
}

// The picture of one raster connection: ESC @, then GS v 0 bands.
QImage rasterOf(const QByteArray &bytes) {
    // Reading starts at 2 to step over ESC @. A band is an 8-byte header followed by its dots, and
    // the loop ends at the first bytes that are not a band header. The width of the last band is
    // applied to the whole picture, so the bands must share one width.
    int pos = 2, rows = 0, widthBytes = 0;
    QByteArray bits;
    while (bytes.mid(pos, 4) == QByteArray("\x1D\x76\x30\x00", 4)) {
        // Width and height are sent low byte first: 0x48 0x00 is 72 bytes, or 576 dots. The uchar
        // casts keep bytes of 0x80 and above from turning negative where char is signed.
        widthBytes = uchar(bytes[pos + 4]) | uchar(bytes[pos + 5]) << 8;
        const int height = uchar(bytes[pos + 6]) | uchar(bytes[pos + 7]) << 8;
        bits += bytes.mid(pos + 8, widthBytes * height);
        rows += height;
        pos += 8 + widthBytes * height;
    }
    QImage picture(widthBytes * 8, rows, QImage::Format_Grayscale8);
    picture.fill(Qt::white);
    // A set bit is a black dot and the highest bit is the leftmost one. For x = 10 that is byte 1
    // of the row with mask 0x20.
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < widthBytes * 8; ++x)
            if (uchar(bits[y * widthBytes + x / 8]) & (0x80 >> (x % 8))) picture.setPixel(x, y, qRgb(0, 0, 0));
    return picture;
}

// The bytes are taken by value because QBuffer needs an array it can point to. The document is
// declared after the buffer, so it is destroyed first and does not outlive its source. Just the
// first page is read, and a PDF that fails to load gives an empty string.
QString pdfText(QByteArray bytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&buffer);
    return doc.pageCount() > 0 ? doc.getAllText(0).text() : QString();
}

class PrintServerRestart : public ::testing::Test {
protected:
    void SetUp() override {
        store = testsupport::newStoreOf(w.alice, w.carol, QStringLiteral("Quán In Lại"));
        StationPrinterDispatcher::thermal().port = cashierPrinter.port();
        PrinterSettingsNotifier::serverOptions() = fastOptions();
        app::MainShell::updateCheckDelayMs() = -1;

        // The printer setup is saved with the store on the back end, while the device's own prefs
        // receive nothing but the store id. A restarted device therefore has to fetch
        // autoPrintServer again.
        StationPrintersState state = StationPrintersState::initial();
        state.bepNong = {QStringLiteral("127.61.0.1"), QStringLiteral("network"), true};
        state.cashier = {QStringLiteral("127.61.0.2"), QStringLiteral("network"), true};
        state.autoPrintServer = true;
        setting(QStringLiteral("vl_station_printers_global"), state.toJsonText());
        setting(QStringLiteral("shop_address"), QStringLiteral("12 Hàng Bạc"));
        setting(QStringLiteral("shop_phone"), QStringLiteral("0901 234 567"));

        // The designer's saved template: the default blocks, a QR with an account and a free text.
        BillBlockTemplate t = BillBlockTemplate::defaultTemplate();
        BillBlock qr = BillBlock::create(BillBlockType::qrCode);
        qr.config["accountNo"] = "0123456789";
        qr.config["accountName"] = "NGUYEN VAN A";
        BillBlock words = BillBlock::create(BillBlockType::customText);
        words.config["text"] = "Wifi: quan-in / 12345678";
        // The position is worked out anew for each insert, so both blocks land before the last two
        // and stay in order. With 10 default blocks the QR goes to index 8, the list grows to 11,
        // and the text goes to index 9. The default template needs at least two blocks for this.
        t.blocks.insert(t.blocks.size() - 2, qr);
        t.blocks.insert(t.blocks.size() - 2, words);
        // The test later draws its expected receipt from this copy, so it must equal the template
        // stored on the next line.
        saved = t;
        setting(BillBlockTemplate::settingsKey(), t.toJsonText());
    }
    // The shell goes before the environment because it was built on that environment's container.
    // The options, delay and port are static and outlive the fixture, so they are put back for
    // whatever test runs next in the process.
    void TearDown() override {
        closeShell();
        env.reset();
        app::MainShell::updateCheckDelayMs() = 2000;
        PrinterSettingsNotifier::serverOptions() = {};
        StationPrinterDispatcher::thermal().port = 9100;
    }
    // An upsert, so a key that the store already holds is overwritten and does not break the
    // unique pair of store and key.
    void setting(const QString &key, const QString &value) {
        backend().query(QStringLiteral("INSERT INTO public.app_settings (store_id, key, value) VALUES ($1, $2, $3)"
                                       " ON CONFLICT (store_id, key) DO UPDATE SET value = EXCLUDED.value RETURNING id"),
                        {store, key, value});
    }

    // Device P as the application: Alice signed in, the store entered, the shell on screen.
    void startDevice() {
        // The first call builds the environment and a later one restarts the same object, which
        // makes the second launch the same device coming back and not a new one.
        if (!env)
            env = std::make_unique<testsupport::AppEnvironment>(testsupport::AppOptions{
                .backend = testsupport::Backend::live(), .token = w.aliceToken, .startService = true});
        else
            env->restart();
        env->fake().prefs["auth_store_id"] = store.toStdString();
        app::SessionData s;
        s.userId = w.alice;
        s.storeId = store;
        s.role = QStringLiteral("owner");
        s.isOwner = true;
        // The session is set before the navigator opens /home, so the shell is created with a
        // signed-in owner and a store already in place.
        env->container().notifier(app::sessionProvider).setSession(s);
        root = new testsupport::NavigatorWindow(QSize(420, 860));
        root->nav->addRoute(QStringLiteral("/home"),
                            [](const platform::ui::RouteSettings &) -> QWidget * { return new app::MainShell; });
        root->nav->start(QStringLiteral("/home"));
        root->show();
    }
    // Clearing the pointer lets TearDown call this again after the test has closed the shell
    // itself; deleting a null pointer does nothing.
    void closeShell() {
        delete root;
        root = nullptr;
    }
    // Looked up on each call and not kept, so that after a restart the caller gets the print
    // server of the current container.
    std::shared_ptr<PrintServer> server() {
        return env->container().notifier(printerSettingsProvider).printServer();
    }
    // Safe to poll while the device is still starting: a missing server counts as not running. Two
    // channels are the pair of feeds a started server holds.
    bool running() {
        const std::shared_ptr<PrintServer> s = server();
        return s && s->isRunning() && s->channelCount() == 2;
    }

    World &w = World::get();
    QString store;
    BillBlockTemplate saved;
    testsupport::LoopbackPrinter cashierPrinter{QStringLiteral("127.61.0.2")};
    // Members are initialised in the order they are declared, so cashierPrinter must stay above
    // this line: its port has to be known before the kitchen printer can listen on the same one.
    testsupport::LoopbackPrinter kitchenPrinter{QStringLiteral("127.61.0.1"), cashierPrinter.port()};
    std::unique_ptr<testsupport::AppEnvironment> env;
    testsupport::NavigatorWindow *root = nullptr;
};

} // namespace

// The device is launched twice, then another member's client sends a round and pays. The test
// counts what reached each printer, and finally redraws the receipt from known data and compares
// it with the received bytes.
TEST_F(PrintServerRestart, TheOnlyPrintServerComesBackAndPrintsTheOtherDevicesJobsOnce) {
    ASSERT_TRUE(cashierPrinter.server.isListening());
    ASSERT_TRUE(kitchenPrinter.server.isListening()) << "127.61.0.1 has no listener on the shared port";
    // Capture has to begin before the first launch, because the waits below count the setup line:
    // once after the first start and twice after the second.
    testsupport::LogCapture log;
    const QString setup = QStringLiteral("[Setup] storeId: ") + store + QStringLiteral(", autoPrintServer: true");

    startDevice();
    ASSERT_TRUE(waitUntil([&] { return log.count(setup) == 1 && running(); }));

    // The application closes and starts again; nothing is printed and no settings screen is opened.
    closeShell();
    startDevice();
    // A running server alone would not prove that setup ran again. The second log line shows that
    // the new launch reached it with autoPrintServer read as true.
    ASSERT_TRUE(waitUntil([&] { return log.count(setup) == 2 && running(); }))
        << log.matching(QStringLiteral("[Setup]")).join('\n').toStdString();

    // Device C: Carol opens a table, sends a round and takes the payment.
    auto carol = testsupport::memberClient(w.carol, store);
    const QString zone = scalarOf(
        QStringLiteral("INSERT INTO public.ban_zones (store_id, name) VALUES ($1, 'Sân') RETURNING id"), {store});
    const QString table = scalarOf(QStringLiteral("INSERT INTO public.ban_dining_tables (store_id, zone_id, name)"
                                                  " VALUES ($1, $2, 'Bàn 7') RETURNING id"),
                                   {store, zone});
    const QString session = testsupport::newUuid();
    runSync(carol->rpc(QStringLiteral("open_table_session"),
                       Json{{"p_session_id", session.toStdString()}, {"p_table_id", table.toStdString()},
                            {"p_guest_count", 2}})
                .execute());
    QStringList lines;
    // One Pho bo at 55000 and two Com ga at 45000 make the 145000 that is paid below. The expected
    // receipt lists them in this same order.
    for (const auto &[name, price, qty] : {std::tuple{"Pho bo", "55000", "1"}, std::tuple{"Com ga", "45000", "2"}})
        lines << scalarOf(QStringLiteral("INSERT INTO public.ban_session_items (store_id, session_id, product_name,"
                                         " unit_price, quantity, added_at) VALUES ($1, $2, $3, $4::numeric,"
                                         " $5::numeric, clock_timestamp()) RETURNING id"),
                          {store, session, QString::fromLatin1(name), QString::fromLatin1(price),
                           QString::fromLatin1(qty)});
    const QString round = testsupport::newUuid();
    runSync(carol->rpc(QStringLiteral("send_kitchen_round"),
                       Json{{"p_ticket_id", round.toStdString()},
                            {"p_session_id", session.toStdString()},
                            {"p_item_ids", Json::array({lines[0].toStdString(), lines[1].toStdString()})},
                            {"p_table_label", "Ban 7"},
                            {"p_zone_label", "San"}})
                .execute());
    // The bytes are read after the connection has closed, since a ticket still arriving might lack
    // its last dishes.
    ASSERT_TRUE(kitchenPrinter.closed(1, 20000));
    const QByteArray ticket = kitchenPrinter.received.value(0);
    EXPECT_TRUE(ticket.contains("Ban 7")) << ticket.toStdString();
    EXPECT_TRUE(ticket.contains("Pho bo") && ticket.contains("Com ga")) << ticket.toStdString();

    app::ban::TableCheckoutRequest pay;
    pay.orderId = testsupport::newUuid();
    pay.sessionId = session;
    pay.itemsTotal = 145000;
    pay.localDate = QDate::currentDate();
    // This and the time taken after the print bracket the moment of printing, which the test
    // cannot know exactly but needs for redrawing the receipt.
    const QDateTime before = QDateTime::currentDateTime();
    const app::ban::TableSale sale = runSync(app::ban::TableCheckoutRepository(carol.get()).checkout(pay));
    // The receipt is whole once its connection has ended (the drawer pulse, on a connection of its own, may end
    // first).
    const auto receiptDone = [&] {
        // received and open run in parallel, one entry per connection. ESC @ at the start picks
        // out the receipt, and a closed connection means it is complete; checking the start alone
        // would accept a half-sent picture.
        for (qsizetype i = 0; i < cashierPrinter.received.size(); ++i)
            if (cashierPrinter.received[i].startsWith("\x1B\x40") && !cashierPrinter.open[i]) return true;
        return false;
    };
    ASSERT_TRUE(waitUntil(receiptDone));
    const QDateTime after = QDateTime::currentDateTime();

    // Once each: a later ticket prints, and nothing before it came twice.
    insertTicket(store, QStringLiteral("Sentinel"), 1);
    ASSERT_TRUE(kitchenPrinter.closed(2, 20000));
    // The three printed claims are the kitchen round, the paid order and the Sentinel ticket.
    // Waiting for them puts the counts below after the server has recorded its work.
    ASSERT_TRUE(waitUntil([&] {
        return scalarOf(QStringLiteral("SELECT count(*) FROM public.print_server_claims WHERE store_id = $1"
                                       " AND printed_at IS NOT NULL"),
                        {store}) == QStringLiteral("3");
    }));
    // The drawer pulse may still be open here. Its first bytes are needed below to tell it from a
    // receipt, so every cashier connection must have ended.
    ASSERT_TRUE(waitUntil([&] { return !cashierPrinter.open.contains(true); }));
    EXPECT_EQ(kitchenPrinter.received.size(), 2);
    EXPECT_TRUE(kitchenPrinter.received.value(1).contains("Sentinel"));
    // The cashier's connections: the receipt, and the drawer pulse on a connection of its own.
    QList<QByteArray> receipts;
    // ESC p is the drawer command. Whatever does not begin with it counts as a receipt, so a
    // second copy would make the size 2.
    for (const QByteArray &r : cashierPrinter.received)
        if (!r.startsWith("\x1B\x70")) receipts << r;
    ASSERT_EQ(receipts.size(), 1);

    // The receipt: the saved template drawn for this order, with its number, the order's payment, its cashier and
    // waiter and the shop's address and phone. The picture on paper is exactly that drawing, QR code included.
    const QByteArray receipt = receipts[0];
    // rasterOf skips exactly two bytes, so the first band has to follow ESC @ directly.
    ASSERT_TRUE(receipt.startsWith(QByteArray("\x1B\x40\x1D\x76\x30\x00", 6)));
    BillData expected;
    // The expected data is written out from what this test stored and sent, not taken from the
    // print job, so a field lost on the way shows up as a difference. The order number is the
    // exception, as it is known only from the checkout's result.
    expected.shopName = QStringLiteral("Quán In Lại");
    expected.address = QStringLiteral("12 Hàng Bạc");
    expected.phone = QStringLiteral("0901 234 567");
    expected.code = sale.orderNumber; // the number the books use
    ASSERT_TRUE(expected.code.startsWith(QStringLiteral("VL-"))) << expected.code.toStdString();
    expected.tableLabel = QStringLiteral("Bàn 7");
    expected.items = {BillItem{QStringLiteral("Pho bo"), 1, 55000, std::nullopt, QStringLiteral("thu_ngan")},
                      BillItem{QStringLiteral("Com ga"), 2, 45000, std::nullopt, QStringLiteral("thu_ngan")}};
    expected.subtotal = expected.total = 145000;
    expected.paymentMethod = QStringLiteral("cash");
    expected.staffName = QStringLiteral("Carol");  // the cashier
    expected.waiterName = QStringLiteral("Carol"); // she also opened the table
    expected.note = QString();
    const BillPdfGenerator::FontFamilies fonts = runSync(BillPdfGenerator::loadFonts());
    const QImage paper = rasterOf(receipt);
    testsupport::saveImage(paper, QStringLiteral("print_server_receipt"));
    bool same = false;
    // The time on the receipt is the minute it was printed.
    for (QDateTime minute(before.date(), QTime(before.time().hour(), before.time().minute()));
         minute <= after && !same; minute = minute.addSecs(60)) {
        // The minutes from before to after are tried until one matches. If the checkout began at
        // 10:14:58 and the print was seen at 10:15:03, both 10:14 and 10:15 are drawn.
        expected.time = minute;
        const QImage drawn = BillPdfGenerator::renderReceiptImage(expected, saved, fonts.regular, fonts.bold,
                                                                  StationPrinterDispatcher::kRasterDotsPerMm,
                                                                  app::ThermalPrinterService::kRasterMaxDots);
        const QList<QByteArray> pieces = app::ThermalPrinterService::rasterPieces(drawn);
        // The joined pieces must equal the whole connection, so a difference in a single dot, in
        // the band headers or in anything after the picture fails the test.
        same = pieces.join() == receipt;
        if (!same) testsupport::saveImage(rasterOf(pieces.join()), QStringLiteral("print_server_receipt_expected"));
    }
    EXPECT_TRUE(same) << "the paper differs from the saved template drawn for the order (see the screenshots)";

    // The decoded text next to the template's blocks.
    const QString text = pdfText(BillPdfGenerator::renderReceipt(expected, saved, fonts.regular, fonts.bold));
    for (const char *line : {"Thanh toán:", "Tiền mặt", "Thu ngan:", "Nhan vien:", "Carol", "12 Hàng Bạc", "0901 234 567",
                             "Quét để thanh toán", "0123456789", "Wifi: quan-in", "Bàn 7", "Pho bo", "Com ga"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();
    QStringList blocks;
    for (const BillBlock &b : saved.blocks)
        if (b.enabled) blocks << QString::fromLatin1(billBlockTypeInfo(b.type).name);
    // The picture is saved again to learn its folder, and the text file goes beside it. That file
    // is an aid for the reader: if it cannot be opened, the test result does not change.
    const QString folder = QFileInfo(testsupport::saveImage(paper, QStringLiteral("print_server_receipt"))).path();
    QFile out(folder + QStringLiteral("/print_server_receipt.txt"));
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write((QStringLiteral("Blocks of the saved template:\n  ") + blocks.join(QStringLiteral("\n  ")) +
                   QStringLiteral("\n\nText of the receipt printed by the print server:\n") + text)
                      .toUtf8());
}
