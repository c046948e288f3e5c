// Raw ESC/POS output to a printer played by a loopback listener.
#include "core/services/ThermalPrinterService.h"

#include "platform/errors/AppError.h"
#include "support/Async.h"
#include "support/LogCapture.h"
#include "support/LoopbackPrinter.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace app;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// An address in the loopback block other than the usual one. Not every system answers on it by
// default, which is why SetUp checks that the listener came up.
const char *kPrinterIp = "127.31.0.9";

// A printer on a loopback address.
class LoopbackPrinter : public testsupport::LoopbackPrinter {
public:
    LoopbackPrinter() : testsupport::LoopbackPrinter(QString::fromLatin1(kPrinterIp)) {}
};

// A listener whose accept queue is full: connection attempts are never answered.
class FullBacklogListener {
public:
    // Binds to a port chosen by the system, then uses up the accept queue so that later attempts
    // get neither an acceptance nor a refusal. That is the one way to exercise the connect timeout
    // locally.
    FullBacklogListener() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zero-initialised, so the port is 0 and the system picks a free one; getsockname reads it
        // back below.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        ::inet_pton(AF_INET, kPrinterIp, &addr.sin_addr);
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        ::listen(m_fd, 0);
        socklen_t len = sizeof addr;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        // A backlog of 0 can still let a connection through, so several are made. Those that get
        // no answer use up their 200 ms wait, so building this object can take up to about 600 ms.
        for (int i = 0; i < 3; ++i) { // fill the queue; nobody accepts them
            auto *s = new QTcpSocket;
            s->connectToHost(QHostAddress(QString::fromLatin1(kPrinterIp)), m_port);
            s->waitForConnected(200);
            // Kept as long as the listener, because destroying a socket would end its connection
            // or attempt.
            m_fillers.emplace_back(s);
        }
    }
    ~FullBacklogListener() { ::close(m_fd); }
    quint16 port() const { return m_port; }

private:
    int m_fd = -1;
    quint16 m_port = 0;
    std::vector<std::unique_ptr<QTcpSocket>> m_fillers;
};

// A port on the printer's address with no listener: the system assigns one to the probe, which is
// then closed, so connecting to it is refused at once and does not time out.
quint16 refusedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress(QString::fromLatin1(kPrinterIp)), 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// The separator line of the ticket, 32 characters wide.
QByteArray rule() { return QByteArray(32, '-') + '\n'; }

// The items cover the optional parts: an empty modifier still prints its "   + " line, while a
// missing note and an empty note both print nothing. Quantities 2, 2.5 and 0.5 show that whole
// numbers print without decimals. The second name has 32 letters and is cut to 24 plus "..".
KitchenTicket sampleTicket() {
    KitchenTicket t;
    t.items = {
        {QStringLiteral("Cà phê sữa đá"), 2, {QStringLiteral("Ít đá"), QString()}, QStringLiteral("Không đường")},
        {QStringLiteral("Bánh mì thịt nướng đặc biệt ngon"), 2.5, {}, std::nullopt},
        {QStringLiteral("Chè"), 0.5, {}, QString()}};
    t.round = 2;
    // Built from local time, and the ticket prints local time, so the expected "09:05" holds in
    // whatever time zone the test runs.
    t.timeMs = QDateTime(QDate(2025, 7, 3), QTime(9, 5)).toMSecsSinceEpoch();
    t.tableLabel = QStringLiteral("Bàn 5");
    t.staffName = QStringLiteral("Mai Lan");
    t.zoneLabel = QStringLiteral("Sân vườn");
    return t;
}

// The expected ticket, written out by hand and not derived from the service. Pieces with control
// bytes carry an explicit length because some contain a zero byte, at which a plain C string would
// end. The first one counts 11 command bytes plus the 11 of "VELICO POS" and its newline, giving
// 22. A change to the layout has to be made here as well.
QByteArray sampleTicketBytes() {
    return QByteArray("\x1B\x40\x1B\x61\x01\x1B\x21\x30\x1B\x45\x01"
                      "VELICO POS\n",
                      22) +
           QByteArray("\x1B\x21\x00\x1B\x45\x00", 6) + "Phieu Bep\n09:05 3/7/2025\n" + rule() +
           QByteArray("\x1B\x61\x00\x1B\x45\x01\x1B\x21\x20", 9) + "Ban 5  Dot 2\n" +
           QByteArray("\x1B\x21\x00\x1B\x45\x00", 6) + "Khu: San vuon\nNV Order: Mai Lan\n" + rule() +
           QByteArray("\x1B\x45\x01", 3) + "2x Ca phe sua da\n" + QByteArray("\x1B\x45\x00", 3) +
           "   + It da\n   + \n   Ghi chu: Khong duong\n" + QByteArray("\x1B\x45\x01", 3) +
           "2.5x Banh mi thit nuong dac b..\n" + QByteArray("\x1B\x45\x00", 3) + QByteArray("\x1B\x45\x01", 3) +
           "0.5x Che\n" + QByteArray("\x1B\x45\x00", 3) + rule() + QByteArray("\x1B\x61\x01", 3) +
           "--- HET PHIEU ---\n\n\n\n" + QByteArray("\x1D\x56\x42\x00", 4);
}

class ThermalPrinterTest : public ::testing::Test {
protected:
    LoopbackPrinter printer;
    ThermalPrinterService service;
    // A failed ASSERT here keeps the test body from running, so an unavailable address is reported
    // as such and not as a printing error.
    void SetUp() override {
        ASSERT_TRUE(printer.server.isListening()) << "loopback address " << kPrinterIp << " unavailable";
        // Points the service at the listener's port. Tests of failures overwrite it with a port of
        // their own.
        service.port = printer.port();
    }
};

} // namespace

TEST_F(ThermalPrinterTest, KitchenTicketBytes) {
    const PrintResult result = runSync(service.printKitchenTicket(sampleTicket(), kPrinterIp));
    EXPECT_TRUE(result.success) << result.toString().toStdString();
    EXPECT_EQ(result.toString(), "PrintResult.success");
    // The bytes are compared only once the connection has closed; before that the ticket might
    // have arrived in part.
    ASSERT_TRUE(printer.closed(1));
    EXPECT_EQ(printer.received[0], sampleTicketBytes());
}

TEST_F(ThermalPrinterTest, WithoutStaffOrZoneTheirLinesAreLeftOut) {
    KitchenTicket t = sampleTicket();
    // The two optional fields are emptied in different ways, one as an empty string and one as no
    // value. Both must drop the whole line, label included.
    t.staffName = QString();
    t.zoneLabel.reset();
    const QByteArray bytes = ThermalPrinterService::kitchenTicketBytes(t);
    EXPECT_FALSE(bytes.contains("NV Order"));
    EXPECT_FALSE(bytes.contains("Khu:"));
    // A zone of nothing but spaces counts as absent too.
    t.zoneLabel = QStringLiteral("  ");
    EXPECT_FALSE(ThermalPrinterService::kitchenTicketBytes(t).contains("Khu:"));
}

TEST_F(ThermalPrinterTest, ControlCharactersInDataNeverReachThePrinter) {
    KitchenTicket dirty = sampleTicket();
    // An escape byte in a name could start a printer command. Only the control characters
    // themselves go; the letters after them stay, so the text around GS becomes "sữaVB".
    dirty.items[0].name = QString::fromUtf16(u"Cà phê\u001B@ sữa\u001DVB đá\u0000");
    dirty.items[0].modifiers = {QString::fromUtf16(u"Ít\u0010 đá\u007F"), QString()};
    // Carriage return and U+0085 are line breaks, so each turns into a space and keeps the words
    // apart; the other control characters vanish without a trace.
    dirty.items[0].note = QString::fromUtf16(u"Không\rđường\u0085");
    dirty.tableLabel = QString::fromUtf16(u"Bàn\u001B\u0064\u0005 5");
    dirty.staffName = QString::fromUtf16(u"Mai\u009B Lan");
    dirty.zoneLabel = QString::fromUtf16(u"Sân\u001D vườn");

    // What the dirty ticket must amount to. The modifiers and the staff name are not set here
    // because, with their control characters removed, they equal the sample's.
    KitchenTicket clean = sampleTicket();
    clean.items[0].name = QStringLiteral("Cà phê@ sữaVB đá");
    clean.items[0].note = QStringLiteral("Không đường ");
    // The trailing space is what remains of the U+0085 at the end of the dirty note.
    clean.tableLabel = QStringLiteral("Bànd 5");
    clean.zoneLabel = QStringLiteral("Sân vườn");

    const PrintResult result = runSync(service.printKitchenTicket(dirty, kPrinterIp));
    ASSERT_TRUE(result.success);
    ASSERT_TRUE(printer.closed(1));
    EXPECT_EQ(printer.received[0], ThermalPrinterService::kitchenTicketBytes(clean));
    // The comparison above runs both tickets through the same code, so a control byte that the
    // code itself let out on both sides would go unnoticed. These checks look at the received
    // bytes alone.
    EXPECT_FALSE(printer.received[0].contains('\r'));
    EXPECT_FALSE(printer.received[0].contains("\xC2\x85"));
    EXPECT_FALSE(printer.received[0].contains('\x10'));
    EXPECT_FALSE(printer.received[0].contains('\x7F'));
}

TEST_F(ThermalPrinterTest, EmojiAreLeftOutAndTheRestOfANamePrintsAsWritten) {
    KitchenTicket t = sampleTicket();
    t.tableLabel = QStringLiteral("Bàn <3> 🔥");
    t.staffName = QStringLiteral("Lan 🔥");
    t.zoneLabel = QStringLiteral("🌿");
    // Characters with a meaning in markup or in QString::arg must come out literally: the angle
    // brackets, the ampersand and "%1".
    t.items = {{QStringLiteral("Trà & Sữa <b>mới</b> %1 🧋"),
                1,
                {QStringLiteral("☕️ Thêm shot")},
                QStringLiteral("Ít đá 🧊")},
               {QStringLiteral("🍜🍜🍜 Bánh mì thịt nướng đặc bi"), 2, {}, std::nullopt}};
    // Checks the order of the steps as well. Emoji and the space left beside them go first, then
    // the length is measured: the last name has 32 UTF-16 units as typed but 25 without its emoji,
    // so it fits in 26 and is not cut. The two spaces before "Dot" are the ticket's own separator.
    const QByteArray bytes = ThermalPrinterService::kitchenTicketBytes(t);
    for (const char *piece : {"Ban <3>  Dot 2\n", "NV Order: Lan\n", "1x Tra & Sua <b>moi</b> %1\n", "   + Them shot\n",
                              "   Ghi chu: It da\n", "2x Banh mi thit nuong dac bi\n"})
        EXPECT_TRUE(bytes.contains(piece)) << piece << "\n" << bytes.toStdString();
    EXPECT_FALSE(bytes.contains("Khu:")); // a zone named only by an emoji
    // The cast matters: where char is signed, a byte from 0x80 up is negative and would pass the
    // comparison.
    for (const char c : bytes) EXPECT_LT(uchar(c), 0x80);
}

// Vietnamese typed with combining marks (some keyboards, pasted text) prints as its composed form does: base
// letters, never the marks' bytes, and a long name cut where the composed one is.
TEST_F(ThermalPrinterTest, TextTypedWithCombiningMarksPrintsAsComposed) {
    using Put = void (*)(KitchenTicket &, const QString &);
    // One field per case: put writes the text into that field of a sample ticket, and printed is
    // the line expected from it.
    struct Case {
        const char *field;
        Put put;
        QString text;
        QByteArray printed;
    };
    // The name cases sit on both sides of the limit. "Cà phê sữa đá thêm kem dừa" has exactly 26
    // letters and prints whole; the 30 of "Bún bò Huế đặc biệt nhiều thịt" become 24 plus "..". If
    // marks were counted as letters, the first would be cut and the second cut too early.
    const Case cases[] = {
        {"table", [](KitchenTicket &t, const QString &s) { t.tableLabel = s; }, QStringLiteral("Bàn Cà"),
         "Ban Ca  Dot 2\n"},
        {"name", [](KitchenTicket &t, const QString &s) { t.items[0].name = s; }, QStringLiteral("Cà phê sữa đá"),
         "2x Ca phe sua da\n"},
        {"long name", [](KitchenTicket &t, const QString &s) { t.items[0].name = s; },
         QStringLiteral("Bún bò Huế đặc biệt nhiều thịt"), "2x Bun bo Hue dac biet nhie..\n"},
        {"name of 26", [](KitchenTicket &t, const QString &s) { t.items[0].name = s; },
         QStringLiteral("Cà phê sữa đá thêm kem dừa"), "2x Ca phe sua da them kem dua\n"},
        {"modifier", [](KitchenTicket &t, const QString &s) { t.items[0].modifiers.first() = s; },
         QStringLiteral("Ít đá"), "   + It da\n"},
        {"note", [](KitchenTicket &t, const QString &s) { t.items[0].note = s; }, QStringLiteral("Ít đá"),
         "   Ghi chu: It da\n"},
        {"staff", [](KitchenTicket &t, const QString &s) { t.staffName = s; }, QStringLiteral("Nguyễn Thị Ánh"),
         "NV Order: Nguyen Thi Anh\n"},
        {"zone", [](KitchenTicket &t, const QString &s) { t.zoneLabel = s; }, QStringLiteral("Sân vườn"),
         "Khu: San vuon\n"},
    };
    for (const Case &c : cases) {
        const QString decomposed = c.text.normalized(QString::NormalizationForm_D);
        // Guards the case itself: text without decomposable accents would be the same in both
        // forms and prove nothing.
        ASSERT_GT(decomposed.size(), c.text.size()) << c.field;
        KitchenTicket typed = sampleTicket();
        KitchenTicket asComposed = sampleTicket();
        c.put(typed, decomposed);
        c.put(asComposed, c.text);
        const QByteArray bytes = ThermalPrinterService::kitchenTicketBytes(typed);
        EXPECT_TRUE(bytes.contains(c.printed)) << c.field << "\n" << bytes.toStdString();
        // Equality alone would also hold if both forms printed wrongly, so the check before it
        // fixes the actual line. This one extends the match to the whole ticket.
        EXPECT_EQ(bytes, ThermalPrinterService::kitchenTicketBytes(asComposed)) << c.field;
        EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char b) { return uchar(b) < 0x80; }))
            << c.field << ": " << bytes.toHex(' ').toStdString();
    }

    // The whole sample typed with combining marks, sent: the printer receives what the composed one gives.
    const auto nfd = [](const QString &s) { return s.normalized(QString::NormalizationForm_D); };
    KitchenTicket t = sampleTicket();
    for (TicketItemData &item : t.items) {
        item.name = nfd(item.name);
        for (QString &m : item.modifiers) m = nfd(m);
        // A missing note stays missing; dereferencing it would be undefined.
        if (item.note) item.note = nfd(*item.note);
    }
    t.tableLabel = nfd(t.tableLabel);
    t.staffName = nfd(*t.staffName);
    t.zoneLabel = nfd(*t.zoneLabel);
    const PrintResult result = runSync(service.printKitchenTicket(t, kPrinterIp));
    ASSERT_TRUE(result.success) << result.toString().toStdString();
    ASSERT_TRUE(printer.closed(1));
    EXPECT_EQ(printer.received[0], sampleTicketBytes());
    // The third piece of the test page is the station line. QList::value returns an empty array if
    // there is none, so a changed layout shows up as a failed comparison and not as a crash.
    EXPECT_EQ(ThermalPrinterService::testPagePieces(kPrinterIp, nfd(QStringLiteral("Thu ngân Đồ uống"))).value(2),
              QByteArray("Station: Thu ngan Do uong\n"));
}

TEST_F(ThermalPrinterTest, DrawerPulseAndTestPageBytes) {
    // Each call is finished before the next starts, so the drawer pulse is the first connection
    // and the test page the second.
    runSync(service.openCashDrawer(kPrinterIp));
    runSync(service.printTestPage(kPrinterIp, QString::fromUtf16(u"Bếp nóng\u001B")));
    ASSERT_TRUE(printer.closed(2));
    // Two pulses of five bytes, alike except for the third byte, which names the connector pin, so
    // a drawer wired to either one opens.
    EXPECT_EQ(printer.received[0], QByteArray("\x1B\x70\x00\x19\xFA\x1B\x70\x01\x19\xFA", 10));
    // De-accented like the tickets (no code page is chosen): every byte is ASCII.
    EXPECT_EQ(printer.received[1], QByteArray("\x1B\x40", 2) +
                                       "Velico POS - Test IP Printer\nStation: Bep nong\nIP: " + kPrinterIp +
                                       "\nStatus: Connected successfully!\n\n\n\n\n" + QByteArray("\x1D\x56\x01", 3));
    for (const char c : printer.received[1]) EXPECT_LT(uchar(c), 0x80);
    const QByteArray thu =
        ThermalPrinterService::testPagePieces(kPrinterIp, QStringLiteral("Thu ngân Đồ uống")).value(2);
    EXPECT_EQ(thu, QByteArray("Station: Thu ngan Do uong\n"));
}

TEST_F(ThermalPrinterTest, FailuresGiveTheirMessages) {
    // From here on nothing listens on the service's port, so a valid address is refused.
    service.port = refusedPort();
    const QString where = QStringLiteral("%1:%2").arg(kPrinterIp).arg(service.port);
    // Printing a ticket reports failure in its result, whereas the drawer and the test page below
    // throw an AppError with the same message.
    const PrintResult refused = runSync(service.printKitchenTicket(sampleTicket(), kPrinterIp));
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.message, "Không kết nối được: Connection refused (" + where + ")");
    EXPECT_EQ(refused.toString(), "PrintResult.error(Không kết nối được: Connection refused (" + where + "))");

    testsupport::LogCapture log;
    try {
        runSync(service.openCashDrawer(kPrinterIp));
        // Reached only if no exception came; without it a pulse that seemed to succeed would pass
        // the test.
        ADD_FAILURE() << "the pulse was sent";
    } catch (const platform::AppError &e) {
        EXPECT_EQ(e.message(), "Không kết nối được: Connection refused (" + where + ")");
    }
    EXPECT_EQ(log.count("[openCashDrawer Error] Failed to kick drawer on 127.31.0.9: Không kết nối được"), 1);
    EXPECT_THROW(runSync(service.printTestPage(kPrinterIp, "Thu ngân")), platform::AppError);

    // Only a literal IP address is accepted. The message differs from the refusal above, which
    // shows that the name is turned down before a connection is tried.
    const PrintResult named = runSync(service.printKitchenTicket(sampleTicket(), "printer.local"));
    EXPECT_EQ(named.message, "Địa chỉ IP máy in không hợp lệ: printer.local");
    try {
        runSync(service.printTestPage("printer.local", "Thu ngân"));
        ADD_FAILURE() << "a host name was connected to";
    } catch (const platform::AppError &e) {
        EXPECT_EQ(e.message(), "Địa chỉ IP máy in không hợp lệ: printer.local");
    }
}

TEST_F(ThermalPrinterTest, APrinterThatNeverAnswersTimesOut) {
    // Built before the clock starts, because filling the queue takes time that must not count
    // towards the timeout.
    FullBacklogListener silent;
    service.port = silent.port();
    // Tickets and drawer have separate limits, both shortened here to keep the test quick.
    service.ticketTimeoutMs = 300;
    service.drawerTimeoutMs = 200;
    QElapsedTimer clock;
    clock.start();
    const PrintResult result = runSync(service.printKitchenTicket(sampleTicket(), kPrinterIp));
    EXPECT_EQ(result.message, QStringLiteral("Hết thời gian kết nối (%1:%2)").arg(kPrinterIp).arg(silent.port()));
    // The lower bound shows that the service really waited and was not refused at once, with 50 ms
    // of slack for the timer. The upper one shows that the shortened limit was the one applied.
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_THROW(runSync(service.openCashDrawer(kPrinterIp)), platform::AppError);
}
