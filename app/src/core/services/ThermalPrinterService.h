#pragma once
// Network thermal printers: raw ESC/POS bytes over TCP to port 9100 of the printer's IPv4 address. Three
// outputs: the kitchen ticket, the cash-drawer pulse and the network test print. Text taken from data (names,
// modifiers, notes, table, zone, staff, station label) loses its control characters and its emoji (withoutEmoji)
// first; the kitchen ticket's and the test page's text is also composed and de-accented (latinize) for printers
// without a Vietnamese code page, so letters typed with combining marks print as their base letter too.
//
//   ThermalPrinterService printer;
//   PrintResult r = co_await printer.printKitchenTicket(job, "192.168.1.100");   // never throws
//   co_await printer.openCashDrawer("192.168.1.100");                             // throws AppError
#include <QByteArray>
#include <QHostAddress>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

namespace platform {
class TcpError;
}

namespace app {

// One kitchen-ticket line.
struct TicketItemData {
    QString name;
    double quantity = 1;         // a fraction is printed ("2.5x")
    QStringList modifiers;       // printed under the dish, in order
    std::optional<QString> note; // printed under the modifiers
};

// The ticket as a whole.
struct KitchenTicket {
    QList<TicketItemData> items;
    int round = 1;
    qint64 timeMs = 0; // milliseconds since the epoch; 0: now
    QString tableLabel;
    std::optional<QString> staffName;
    std::optional<QString> zoneLabel; // "Khu: " line only when known
};

struct PrintResult {
    bool success = false;
    std::optional<QString> message; // why it failed; none on success

    static PrintResult ok() { return {true, std::nullopt}; }
    static PrintResult connectionError(const QString &message) { return {false, message}; }
    // "PrintResult.success" or "PrintResult.error(" + message + ")".
    QString toString() const;
};

class ThermalPrinterService {
public:
    // Time-outs of the connection (tests shorten them) and the printers' port (a test seam).
    int ticketTimeoutMs = 5000;
    int drawerTimeoutMs = 2000;
    int testPrintTimeoutMs = 3000;
    quint16 port = 9100;

    // Never throws: every failure is a failed result ("Không kết nối được: …", "Hết thời gian kết nối (…)",
    // "Lỗi in: …", "Địa chỉ IP máy in không hợp lệ: …").
    QCoro::Task<PrintResult> printKitchenTicket(KitchenTicket ticket, QString address) const;
    // The two drawer pulses; throws AppError with the reason.
    QCoro::Task<> openCashDrawer(QString address) const;
    // The settings screen's network test print; throws AppError with the reason.
    QCoro::Task<> printTestPage(QString address, QString stationLabel) const;
    // A picture (a receipt drawn at 8 dots/mm) as ESC/POS raster, then feed and cut; throws AppError with the
    // reason (the messages of the kitchen ticket).
    QCoro::Task<> printRaster(QImage image, QString address) const;

    // The bytes, as sent.
    static QByteArray kitchenTicketBytes(const KitchenTicket &ticket);
    static QByteArray drawerPulse(int connector); // 0: pin 2, 1: pin 5
    static QList<QByteArray> testPagePieces(const QString &address, const QString &stationLabel);
    // ESC @, then the picture as 1-bit rows (dark pixels printed), at most kRasterMaxDots wide (a wider
    // picture is scaled down), in "GS v 0" bands of at most kRasterBandRows rows; then a feed and a cut.
    static QList<QByteArray> rasterPieces(const QImage &image);
    static constexpr int kRasterMaxDots = 576;
    static constexpr int kRasterBandRows = 256;

    // A dish name of at most 26 characters: a longer one is cut to 24 and ".." added (the ticket cuts the name as
    // printed, without its emoji). The name is composed first and counted in characters as read: a letter typed
    // with combining marks counts once, as its precomposed form does, and is never cut from its marks.
    static QString ticketName(const QString &name);
    // "HH:mm d/M/yyyy" in local time (now for 0).
    static QString formatTime(qint64 epochMs);
    // The address when it is an IPv4 literal (four decimal numbers 0–255), else none.
    static std::optional<QHostAddress> ipv4(const QString &address);
    static QString invalidAddressMessage(const QString &address);
    // What a connection to a printer that failed says: "Không kết nối được: <the socket's error> (<address>:<port>)",
    // "Hết thời gian kết nối (<address>:<port>)", else "Lỗi in: <error>".
    static QString failureText(const platform::TcpError &e, const QString &address, quint16 port);

private:
    struct Settings {
        int timeoutMs;
        quint16 port;
    };
    // Connects, writes each piece on its own, waits `pauseMs`, closes. Throws AppError with the message.
    static QCoro::Task<> send(QString address, QList<QByteArray> pieces, Settings settings, int pauseMs);
    static QCoro::Task<PrintResult> sendTicket(KitchenTicket ticket, QString address, Settings settings);
    static QCoro::Task<> sendDrawerPulse(QString address, Settings settings);
    static QCoro::Task<> sendTestPage(QString address, QString stationLabel, Settings settings);
};

} // namespace app
