// Station dispatch: kitchen lines to their printers, the network cashier's raster receipt with the drawer pulses,
// stations that fail on their own, print-server jobs without a dialog, cup labels, and the note and round rules.
#include "modules/bill_printer/dispatch/StationPrinterDispatcher.h"

#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/LoopbackPrinter.h"
#include "support/QtPrinters.h"
#include "support/Screenshot.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace app::bill_printer;
using testsupport::runSync;
using testsupport::settle;

namespace {

// Drives the station dispatcher against loopback listeners that play the network printers and a
// fake printing backend that records system print jobs, then checks the bytes, the PDFs and the
// outcome of each station. The helpers build one bill with lines for several stations and the
// printer settings to send it with. The fixture's setup points the dispatcher's shared port and
// time limits at the listeners, so it has to run before a print. Network tests wait for the
// connections to close before they read what was received.
const QString kHotIp = QStringLiteral("127.31.1.1");
const QString kBarIp = QStringLiteral("127.31.1.2");
const QString kDeadIp = QStringLiteral("127.31.1.3"); // nobody listens there

BillItem line(const QString &name, double qty, const QString &station, std::optional<QString> note = std::nullopt) {
    BillItem item;
    item.name = name;
    item.qty = qty;
    item.unitPrice = 25000;
    item.stationCode = station;
    item.note = std::move(note);
    return item;
}

BillData job(BillType type, const QString &code) {
    BillData d;
    d.shopName = QStringLiteral("Quán Thử");
    d.code = code;
    d.time = QDateTime(QDate(2026, 3, 7), QTime(9, 5));
    d.tableLabel = QStringLiteral("Bàn 5");
    d.staffName = QStringLiteral("Lan");
    d.type = type;
    // The codes cover the routing cases: one line for the hot kitchen, two spellings of the bar
    // ("bep_bar" and "bar") that must land on the same ticket, and "thu_ngan", which no kitchen
    // ticket may show. The first note has an option line and a free note, so both kinds are
    // formatted.
    d.items = {line(QStringLiteral("Phở bò"), 2, QStringLiteral("bep_nong"),
                    QStringLiteral("+ Thêm món: Trứng, Hành\nGhi chú: ít cay")),
               line(QStringLiteral("Trà đá"), 2, QStringLiteral("bep_bar")),
               line(QStringLiteral("Cà phê"), 1, QStringLiteral("bar")),
               line(QStringLiteral("Khăn lạnh"), 1, QStringLiteral("thu_ngan"))};
    // 2 + 2 + 1 + 1 = 6 units at 25000 each make 150000. The sum is not computed, so a changed
    // quantity or price above needs a new figure here.
    d.subtotal = d.total = 150000;
    return d;
}

PrinterConfig station(const QString &name, const QString &type, bool enabled = true) {
    PrinterConfig c;
    c.name = name;
    c.type = type;
    c.enabled = enabled;
    return c;
}

// Flattens an outcome into station names in their order, with "!" after a station that failed, so
// one comparison covers which stations ran, their order and their result: "bepBar" printed,
// "bepNong!" did not.
QStringList stationsOf(const PrintOutcome &o) {
    QStringList out;
    for (const StationOutcome &s : o.stations) out << s.station + (s.printed ? QString() : QStringLiteral("!"));
    return out;
}

class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(hot.server.isListening()) << "loopback address unavailable";
        ASSERT_TRUE(bar.server.isListening()) << "loopback address unavailable";
        // thermal() hands out settings shared by the whole process, while the listeners are
        // created anew for each test, so the port has to be set again every time.
        StationPrinterDispatcher::thermal().port = hot.port();
        StationPrinterDispatcher::thermal().ticketTimeoutMs = 5000;
        StationPrinterDispatcher::thermal().drawerTimeoutMs = 5000;
        StationPrinterDispatcher::reachabilityTimeoutMs() = 5000;
        // "Quay" is the one system printer the fake knows; a station with another name stands for
        // an unknown printer.
        env.fake().printers = Json::array({{{"name", "Quay"}, {"isDefault", true}}});
    }
    PrintOutcome print(BillData d, StationPrintersState s, PrintOptions o = {}) {
        return runSync(StationPrinterDispatcher::printBill(d, s, o));
    }

    testsupport::AppEnvironment env;
    testsupport::LoopbackPrinter hot{kHotIp};
    // The dispatcher has a single port for all network printers, so the second listener must share
    // the first one's port on another address. Members are initialised in declaration order, so
    // this one has to stay below hot.
    testsupport::LoopbackPrinter bar{kBarIp, hot.port()};
};

} // namespace

TEST_F(DispatchTest, KitchenLinesGoToTheirNetworkPrinters) {
    StationPrintersState s = StationPrintersState::initial();
    s.bepNong = station(kHotIp, "network");
    s.bepBar = station(kBarIp, "network");
    const PrintOutcome out = print(job(BillType::kitchen, "Bep-3"), s);
    EXPECT_EQ(stationsOf(out), QStringList({"bepNong", "bepBar"})); // a kitchen job never prints a receipt
    ASSERT_TRUE(hot.closed(1));
    ASSERT_TRUE(bar.closed(1));
    const QByteArray h = hot.received.value(0), b = bar.received.value(0);
    // The round comes from the code "Bep-3", and the text arrives without Vietnamese accents: "Bàn
    // 5" is sent as "Ban 5".
    EXPECT_TRUE(h.contains("Ban 5  Dot 3\n"));
    EXPECT_TRUE(h.contains("2x Pho bo\n"));
    // The option line is split at its commas into one "+" line per option, and the free note keeps
    // its own line below them.
    EXPECT_TRUE(h.contains("   + Trung\n   + Hanh\n   Ghi chu: it cay\n"));
    EXPECT_FALSE(h.contains("Tra da"));
    EXPECT_TRUE(b.contains("2x Tra da\n") && b.contains("1x Ca phe\n"));
    EXPECT_FALSE(h.contains("Khan lanh") || b.contains("Khan lanh")); // "thu_ngan": the receipt only
}

TEST_F(DispatchTest, NetworkCashierGetsARasterReceiptAndTheDrawerPulses) {
    StationPrintersState s = StationPrintersState::initial();
    s.cashier = station(kHotIp, "network");
    PrintOptions receiptOnly{.onlyReceipt = true};
    const PrintOutcome out = print(job(BillType::receipt, "VL-20260307-001"), s, receiptOnly);
    EXPECT_EQ(stationsOf(out), QStringList({"cashier"}));
    // The receipt and the drawer pulses come over two separate connections, so both must have
    // closed.
    ASSERT_TRUE(hot.closed(2));
    QByteArray pulses, raster;
    // The order in which the two connections arrive is not relied on: what starts with ESC p is
    // the pulses, the rest is the raster.
    for (const QByteArray &r : hot.received) (r.startsWith("\x1B\x70") ? pulses : raster) = r;
    // Two ESC p commands of five bytes, one for each drawer output (0 and 1). The length is given
    // because the literal contains a zero byte, at which a plain conversion would stop.
    EXPECT_EQ(pulses, QByteArray("\x1B\x70\x00\x19\xFA\x1B\x70\x01\x19\xFA", 10));
    ASSERT_TRUE(raster.startsWith(QByteArray("\x1B\x40\x1D\x76\x30\x00", 6)));
    EXPECT_TRUE(raster.endsWith(QByteArray("\x1D\x56\x42\x00", 4)));

    // Bands of at most 256 rows, 70 mm at 8 dots/mm = 560 dots = 70 bytes a row.
    QImage picture;
    // Starts behind the two bytes of ESC @, at the first raster command.
    int pos = 2, rows = 0;
    QList<QByteArray> bands;
    // Each band is an 8-byte header (four command bytes, then width and height with the low byte
    // first) followed by width times height bytes. A height of 256 arrives as 00 01. The loop ends
    // at the first bytes that are not a band header, here the cut command.
    while (raster.mid(pos, 4) == QByteArray("\x1D\x76\x30\x00", 4)) {
        const int widthBytes = uchar(raster[pos + 4]) | uchar(raster[pos + 5]) << 8;
        const int height = uchar(raster[pos + 6]) | uchar(raster[pos + 7]) << 8;
        EXPECT_EQ(widthBytes, 70);
        EXPECT_LE(height, 256);
        bands << raster.mid(pos + 8, widthBytes * height);
        rows += height;
        pos += 8 + widthBytes * height;
    }
    // The receipt has to be taller than one band, otherwise the joining of bands would go
    // untested.
    ASSERT_GT(bands.size(), 1);
    picture = QImage(560, rows, QImage::Format_Mono);
    picture.fill(0);
    const QByteArray bits = bands.join();
    // The leftmost dot is the highest bit of its byte: x = 9 is in byte 1 under the mask 0x40.
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < 560; ++x)
            if (uchar(bits[y * 70 + x / 8]) & (0x80 >> (x % 8))) picture.setPixel(x, y, 1);
    int inked = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < 560; ++x) inked += picture.pixelIndex(x, y) ? 1 : 0;
    EXPECT_GT(inked, 2000); // the receipt's text, not a blank strip
    // A set bit is a black dot on paper, but index 1 of a Qt mono image is white by default, so
    // the picture is inverted for viewing. This has to follow the count, which would otherwise
    // count the blank dots.
    picture.invertPixels();
    QLabel view;
    view.setPixmap(QPixmap::fromImage(picture));
    view.resize(picture.size());
    testsupport::saveScreenshot(&view, QStringLiteral("print_raster_receipt"));

    // Kitchen only: no receipt, no pulse.
    hot.received.clear();
    hot.open.clear();
    PrintOptions kitchenOnly{.onlyKitchen = true};
    EXPECT_TRUE(print(job(BillType::receipt, "VL-2"), s, kitchenOnly).stations.isEmpty());
    // Something that must not happen cannot be waited for, so a stray connection gets 300 ms to
    // show up.
    settle(300);
    EXPECT_TRUE(hot.received.isEmpty());
}

TEST_F(DispatchTest, AFailingStationDoesNotStopTheOthers) {
    StationPrintersState s = StationPrintersState::initial();
    s.cashier = station("Không có", "system"); // unknown printer: the direct print fails
    s.bepNong = station(kDeadIp, "network");
    s.bepBar = station(kBarIp, "network");
    PrintOptions serverJob{.allowDialog = false};
    const PrintOutcome out = print(job(BillType::receipt, "AB12CD34"), s, serverJob);
    // The bar comes last, so its success shows that two failures before it did not end the run.
    EXPECT_EQ(stationsOf(out), QStringList({"cashier!", "bepNong!", "bepBar"}));
    EXPECT_FALSE(out.ok());
    EXPECT_TRUE(out.stations[1].error.startsWith("Không kết nối được: ")) << out.stations[1].error.toStdString();
    // The failure names the stations as people read them.
    EXPECT_TRUE(out.failureText().startsWith("Thu Ngân: ")) << out.failureText().toStdString();
    EXPECT_TRUE(out.failureText().contains("; Bếp Nóng: Không kết nối được: ")) << out.failureText().toStdString();
    EXPECT_TRUE(bar.closed(1));
    EXPECT_EQ(env.fake().count("layoutPdf"), 0); // a print-server job opens no dialog

    // The retry leaves out what printed; with the dialog allowed the receipt falls back to it.
    PrintOptions retry{.skipStations = {"bepBar", "bepNong"}};
    const PrintOutcome again = print(job(BillType::receipt, "AB12CD34"), s, retry);
    EXPECT_EQ(stationsOf(again), QStringList({"cashier"}));
    // A single job after both prints: the failed direct print recorded none, and the fallback to
    // the dialog counts as printed.
    ASSERT_EQ(env.fake().printJobs.size(), 1);
    EXPECT_EQ(env.fake().printJobs[0].kind, "dialog");
    EXPECT_EQ(env.fake().printJobs[0].name, "hoa_don_AB12CD34");
}

TEST_F(DispatchTest, SystemStationsPrintPdfsDirectlyAndLabelsPerUnit) {
    StationPrintersState s = StationPrintersState::initial();
    s.cashier = station("Quay", "system");
    s.bepNong = station("", "system"); // enabled without a name: nothing
    s.bepBar = station("Quay", "system");
    s.barLabel = station("", "system"); // labels go to the dialog
    const PrintOutcome out = print(job(BillType::receipt, "C1"), s);
    EXPECT_EQ(stationsOf(out), QStringList({"cashier", "bepBar", "barLabel"}));
    QStringList names;
    for (const auto &j : env.fake().printJobs) names << j.kind + ":" + j.name;
    // The bar has 2 Trà đá and 1 Cà phê, so three labels are printed, one per unit, numbered from
    // 0 across the lines.
    EXPECT_EQ(names, QStringList({"direct:hoa_don_C1", "direct:phieu_bep_bar_C1", "dialog:tem_bar_C1_0",
                                  "dialog:tem_bar_C1_1", "dialog:tem_bar_C1_2"}));
    for (const auto &j : env.fake().printJobs) EXPECT_TRUE(j.pdf.startsWith("%PDF"));

    // A report goes to the cashier's printer even when that station is off.
    s.cashier.enabled = false;
    // The content does not matter here, so the receipt's PDF serves as the report.
    const QByteArray report = env.fake().printJobs[0].pdf;
    EXPECT_TRUE(runSync(StationPrinterDispatcher::printReport(report, s)).ok());
    EXPECT_EQ(env.fake().printJobs.last().name, "bao_cao_doanh_thu");
    EXPECT_EQ(env.fake().printJobs.last().printer, "Quay");
}

TEST(DispatchRules, RoundsAndTicketLines) {
    // Only a kitchen code or the word "đợt" gives a round, in either case and with or without a
    // space. The trailing 001 of a receipt number is no round, and a code without one counts as
    // round 1.
    const struct {
        const char *code;
        int round;
    } rounds[] = {{"Bep-3", 3}, {"VL-20260307-001", 1}, {"Bàn 2 - Đợt 4", 4}, {"đợt12", 12}, {"", 1}};
    for (const auto &c : rounds)
        EXPECT_EQ(StationPrinterDispatcher::roundOfCode(QString::fromUtf8(c.code)), c.round) << c.code;

    const app::TicketItemData t = StationPrinterDispatcher::ticketLine(
        line("Phở", 2.5, "nong", QStringLiteral("+ Thêm món: +Trân châu ×2, Ít đá\nGhi chú:  ít cay \nkhông hành")));
    // The options lose their heading and are split at the comma, keeping their own "+" and "×2". A
    // line with neither heading, "không hành", becomes a modifier too, while the text behind "Ghi
    // chú:" is trimmed into the note.
    EXPECT_EQ(t.modifiers, QStringList({"+Trân châu ×2", "Ít đá", "không hành"}));
    EXPECT_EQ(t.note, QStringLiteral("ít cay"));
    EXPECT_EQ(t.quantity, 2.5);
    EXPECT_TRUE(StationPrinterDispatcher::ticketLine(line("Phở", 1, "nong")).modifiers.isEmpty());
}
