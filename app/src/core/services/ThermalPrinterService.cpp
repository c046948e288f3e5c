/*
 * Builds ESC/POS byte sequences and sends them to a printer over a new TCP connection for each
 * job. The static builders make the bytes without touching the network, and the public print
 * operations pass them on with a time-out and port copied from the service. All jobs meet in send,
 * which checks the address, writes the pieces in order and turns connection failures into an
 * AppError. Only the kitchen ticket path converts that error into a PrintResult; the others let
 * the caller catch it.
 */
#include "core/services/ThermalPrinterService.h"

#include "core/utils/DecimalText.h"
#include "core/utils/DeviceText.h"
#include "core/utils/Diacritics.h"
#include "platform/async/Delay.h"
#include "platform/services/RawTcp.h"

#include <QDateTime>
#include <QDebug>
#include <QTextBoundaryFinder>

namespace app {

namespace {

const QByteArray kInit("\x1B\x40", 2);
const QByteArray kAlignCenter("\x1B\x61\x01", 3);
// The explicit lengths matter: this sequence ends in a zero byte, and without a length QByteArray
// would stop in front of it.
const QByteArray kAlignLeft("\x1B\x61\x00", 3);
const QByteArray kDoubleSize("\x1B\x21\x30", 3);
const QByteArray kDoubleWidth("\x1B\x21\x20", 3);
const QByteArray kNormalSize("\x1B\x21\x00", 3);
const QByteArray kBold("\x1B\x45\x01", 3);
const QByteArray kBoldOff("\x1B\x45\x00", 3);
const QByteArray kCutPartial("\x1D\x56\x42\x00", 4);
const QByteArray kTestCut("\x1D\x56\x01", 3);
const QByteArray kRule = QByteArray(32, '-') + '\n';

// Fixed text of the ticket, de-accented.
QByteArray fixed(const QString &text) { return latinize(text).toUtf8(); }
// Text from data as the printer can print it: without control characters and emoji.
QString plain(const QString &text) { return withoutEmoji(deviceText(text)); }
// Text from data, plain and de-accented.
QByteArray data(const QString &text) { return latinize(plain(text)).toUtf8(); }

QString endpoint(const QString &address, quint16 port) { return address + QLatin1Char(':') + QString::number(port); }

} // namespace

QString ThermalPrinterService::failureText(const platform::TcpError &e, const QString &address, quint16 port) {
    switch (e.kind()) {
    case platform::TcpError::Kind::Connection:
        return QStringLiteral("Không kết nối được: ") + e.message() + QStringLiteral(" (") + endpoint(address, port) +
               QLatin1Char(')');
    case platform::TcpError::Kind::TimedOut:
        return QStringLiteral("Hết thời gian kết nối (") + endpoint(address, port) + QLatin1Char(')');
    case platform::TcpError::Kind::Other:
        break;
    }
    return QStringLiteral("Lỗi in: ") + e.message();
}

QString PrintResult::toString() const {
    if (success) return QStringLiteral("PrintResult.success");
    return QStringLiteral("PrintResult.error(") + message.value_or(QString()) + QLatin1Char(')');
}

QString ThermalPrinterService::ticketName(const QString &name) {
    // Composing first and counting grapheme boundaries makes a letter with its marks one
    // character. The boundary position is in UTF-16 units, which is what left() expects, so the
    // cut never falls inside a character.
    const QString text = composed(name);
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype cut = 0; // where the 24th character ends
    while (characters.toNextBoundary() != -1)
        if (++count == 24) cut = characters.position();
    // The limit and the cut differ by the two dots: 26 characters stay whole, while 27 become 24
    // plus "..", again 26.
    if (count <= 26) return text;
    return text.left(cut) + QStringLiteral("..");
}

QString ThermalPrinterService::formatTime(qint64 epochMs) {
    const QDateTime t =
        epochMs == 0 ? QDateTime::currentDateTime() : QDateTime::fromMSecsSinceEpoch(epochMs).toLocalTime();
    return t.toString(QStringLiteral("HH:mm d/M/yyyy"));
}

std::optional<QHostAddress> ThermalPrinterService::ipv4(const QString &address) {
    const QStringList parts = address.split(QLatin1Char('.'));
    if (parts.size() != 4) return std::nullopt;
    quint32 value = 0;
    for (const QString &part : parts) {
        // The length limit keeps toInt far from overflow, and the digit test below refuses signs,
        // spaces and non-ASCII digits that a looser parser might accept.
        if (part.isEmpty() || part.size() > 3) return std::nullopt;
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        const int n = part.toInt();
        if (n > 255) return std::nullopt;
        value = (value << 8) | quint32(n);
    }
    return QHostAddress(value);
}

QString ThermalPrinterService::invalidAddressMessage(const QString &address) {
    return QStringLiteral("Địa chỉ IP máy in không hợp lệ: ") + address;
}

QByteArray ThermalPrinterService::kitchenTicketBytes(const KitchenTicket &t) {
    QByteArray b;
    // Size, bold and alignment stay in force until changed, so each section sets its own and
    // switches back before the next one.
    b += kInit + kAlignCenter + kDoubleSize + kBold + fixed(QStringLiteral("VELICO POS\n"));
    b += kNormalSize + kBoldOff + fixed(QStringLiteral("Phieu Bep\n")) +
         fixed(formatTime(t.timeMs) + QLatin1Char('\n')) + kRule;
    b += kAlignLeft + kBold + kDoubleWidth + data(t.tableLabel) + fixed(QStringLiteral("  Dot %1\n").arg(t.round));
    b += kNormalSize + kBoldOff;
    // Cleaned before the emptiness test, so a zone made only of emoji or spaces prints no "Khu: "
    // line. Staff name and note are also cleaned before their tests, but not trimmed.
    const QString zone = plain(t.zoneLabel.value_or(QString())).trimmed();
    if (!zone.isEmpty()) b += fixed(QStringLiteral("Khu: ")) + data(zone) + '\n';
    const QString staff = plain(t.staffName.value_or(QString()));
    if (!staff.isEmpty()) b += fixed(QStringLiteral("NV Order: ")) + data(staff) + '\n';
    b += kRule;
    for (const TicketItemData &item : t.items) {
        // Cut as printed: an emoji left out takes no room of the 26 characters.
        b += kBold + fixed(quantityText(item.quantity) + QStringLiteral("x ")) + data(ticketName(plain(item.name))) +
             '\n' + kBoldOff;
        for (const QString &modifier : item.modifiers) b += fixed(QStringLiteral("   + ")) + data(modifier) + '\n';
        const QString note = plain(item.note.value_or(QString()));
        if (!note.isEmpty()) b += fixed(QStringLiteral("   Ghi chu: ")) + data(note) + '\n';
    }
    b += kRule + kAlignCenter + fixed(QStringLiteral("--- HET PHIEU ---\n")) + QByteArray("\n\n\n") + kCutPartial;
    return b;
}

QByteArray ThermalPrinterService::drawerPulse(int connector) {
    // Any connector other than 0 selects the second one. The byte is appended as a char because it
    // may be zero.
    return QByteArray("\x1B\x70", 2) + char(connector == 0 ? 0x00 : 0x01) + QByteArray("\x19\xFA", 2);
}

QList<QByteArray> ThermalPrinterService::testPagePieces(const QString &address, const QString &stationLabel) {
    // De-accented like the kitchen ticket: no code page is chosen.
    return {kInit,
            QByteArrayLiteral("Velico POS - Test IP Printer\n"),
            fixed(QStringLiteral("Station: ")) + data(stationLabel) + '\n',
            fixed(QStringLiteral("IP: ")) + data(address) + '\n',
            QByteArrayLiteral("Status: Connected successfully!\n\n\n\n\n"),
            kTestCut};
}

QList<QByteArray> ThermalPrinterService::rasterPieces(const QImage &source) {
    QImage image = source;
    // Only wider pictures are scaled, keeping their proportions: 1152 by 800 dots become 576 by
    // 400. Narrower ones keep their size.
    if (image.width() > kRasterMaxDots) image = image.scaledToWidth(kRasterMaxDots, Qt::SmoothTransformation);
    image = image.convertToFormat(QImage::Format_Grayscale8);
    // Rounded up to whole bytes: 576 dots take 72 bytes, 10 dots take 2, and the unused bits of
    // the last byte stay 0 and print nothing.
    const int widthBytes = (image.width() + 7) / 8;
    QList<QByteArray> pieces{kInit};
    for (int top = 0; top < image.height(); top += kRasterBandRows) {
        // The last band takes what is left: a height of 600 gives bands of 256, 256 and 88 rows.
        // An empty picture gives no band, only the initial sequence, the feed and the cut.
        const int rows = std::min(kRasterBandRows, image.height() - top);
        QByteArray band("\x1D\x76\x30\x00", 4); // GS v 0, normal density
        // Width in bytes and height in rows each go low byte first: 72 is sent as 72, 0 and 256
        // rows as 0, 1. The printer reads the bitmap by these numbers, so they must match the
        // bytes that follow.
        band += char(widthBytes & 0xFF);
        band += char((widthBytes >> 8) & 0xFF);
        band += char(rows & 0xFF);
        band += char((rows >> 8) & 0xFF);
        for (int y = top; y < top + rows; ++y) {
            const uchar *line = image.constScanLine(y);
            QByteArray bits(widthBytes, '\0');
            // The leftmost dot is the highest bit: x = 10 falls in byte 1 with mask 0x80 >> 2 =
            // 0x20. Grey values below 128 print, 128 and above stay white.
            for (int x = 0; x < image.width(); ++x)
                if (line[x] < 128) bits[x / 8] = char(uchar(bits[x / 8]) | (0x80 >> (x % 8)));
            band += bits;
        }
        pieces << band;
    }
    pieces << QByteArray("\n\n\n\n", 4) << kCutPartial;
    return pieces;
}

QCoro::Task<> ThermalPrinterService::printRaster(QImage image, QString address) const {
    const QList<QByteArray> pieces = rasterPieces(image);
    // Time-out and port are copied into Settings and send is static, so the running task does not
    // use this service object. The other public operations do the same.
    return send(std::move(address), pieces, {ticketTimeoutMs, port}, 0);
}

QCoro::Task<PrintResult> ThermalPrinterService::printKitchenTicket(KitchenTicket ticket, QString address) const {
    return sendTicket(std::move(ticket), std::move(address), {ticketTimeoutMs, port});
}

QCoro::Task<> ThermalPrinterService::openCashDrawer(QString address) const {
    return sendDrawerPulse(std::move(address), {drawerTimeoutMs, port});
}

QCoro::Task<> ThermalPrinterService::printTestPage(QString address, QString stationLabel) const {
    return sendTestPage(std::move(address), std::move(stationLabel), {testPrintTimeoutMs, port});
}

QCoro::Task<> ThermalPrinterService::send(QString address, QList<QByteArray> pieces, Settings s, int pauseMs) {
    // Checked before any connection is tried, so a host name or a malformed address fails at once
    // with its own message.
    const std::optional<QHostAddress> host = ipv4(address);
    if (!host) throw platform::AppError(invalidAddressMessage(address));
    QString failure;
    try {
        const std::shared_ptr<platform::RawTcpConnection> conn =
            co_await platform::RawTcpConnection::open(*host, s.port, s.timeoutMs);
        // The time-out applies to the connection and to each write separately, so a job of several
        // pieces may take longer than timeoutMs in total.
        for (const QByteArray &piece : pieces) co_await conn->write(piece, s.timeoutMs);
        if (pauseMs > 0) co_await platform::delay(pauseMs);
        co_await conn->close();
        co_return;
    } catch (const platform::TcpError &e) {
        failure = failureText(e, address, s.port);
    } catch (const std::exception &e) {
        failure = QStringLiteral("Lỗi in: ") + platform::errorText(e);
    }
    // Both kinds of failure leave as an AppError with finished text, so callers need not know the
    // socket's error types.
    throw platform::AppError(failure);
}

QCoro::Task<PrintResult> ThermalPrinterService::sendTicket(KitchenTicket ticket, QString address, Settings s) {
    try {
        // The whole ticket is one piece and goes out in a single write. Building it inside the try
        // means that a standard exception there also becomes a failed result.
        const QList<QByteArray> pieces{kitchenTicketBytes(ticket)};
        co_await send(address, pieces, s, 0);
        co_return PrintResult::ok();
    } catch (const std::exception &e) {
        co_return PrintResult::connectionError(platform::errorText(e));
    }
}

QCoro::Task<> ThermalPrinterService::sendDrawerPulse(QString address, Settings s) {
    qInfo().noquote() << QStringLiteral("[openCashDrawer] Connecting to IP: ") + address;
    QString failure;
    try {
        // Both connectors are pulsed, 0 and then 1, because the caller does not say which one the
        // drawer is wired to. The connection stays open 100 ms after the second pulse.
        const QList<QByteArray> pulses{drawerPulse(0), drawerPulse(1)};
        co_await send(address, pulses, s, 100);
        qInfo().noquote() << QStringLiteral("[openCashDrawer] Sent drawer kick command successfully.");
        co_return;
    } catch (const std::exception &e) {
        failure = platform::errorText(e);
    }
    qInfo().noquote() << QStringLiteral("[openCashDrawer Error] Failed to kick drawer on ") + address +
                             QStringLiteral(": ") + failure;
    // The failure is logged and then thrown on, so the caller still has to handle it.
    throw platform::AppError(failure);
}

QCoro::Task<> ThermalPrinterService::sendTestPage(QString address, QString stationLabel, Settings s) {
    const QList<QByteArray> pieces = testPagePieces(address, stationLabel);
    // Nothing is caught here: the AppError from send reaches the awaiting caller unchanged.
    co_await send(address, pieces, s, 0);
}

} // namespace app
