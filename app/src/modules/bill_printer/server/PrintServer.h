#pragma once
// The print-server mode of one device: it follows the store's new kitchen tickets and paid orders (realtime
// inserts on "print_server_tickets" / "print_server_orders", filtered by store on the server, and a poll every
// 2 s) and prints each of them on the station printers. Devices share the work through claims on the back end
// (claim_print_job / finish_print_job): a job is printed once in the store, a job of a server that vanished is
// retaken when its claim's lease runs out, and a retry prints only the stations that failed.
//
//   auto server = std::make_shared<PrintServer>(&client, deviceId, printer, [&] { return currentState; });
//   co_await server->start(storeId);   // stops what ran before; preloads the latest 50 of each as printed,
//                                       // except jobs whose claim is unfinished: those print what is missing
//   server->stop();
//
// Every request names its store ("x-store-id"). All steps are written to the "printer" audit log.
#include "modules/bill_printer/dispatch/PrintOutcome.h"
#include "modules/bill_printer/models/BillData.h"
#include "modules/bill_printer/models/PrinterConfig.h"

#include <velico/Json.h>

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class QTimer;

namespace platform::backend {
class BackendClient;
class RealtimeChannel;
struct PostgresChange;
} // namespace platform::backend

namespace app::bill_printer {

// Where the print server's jobs go (the station dispatcher; tests record them).
class PrintJobPrinter {
public:
    virtual ~PrintJobPrinter() = default;
    virtual QCoro::Task<PrintOutcome> print(BillData job, StationPrintersState state, PrintOptions options) = 0;
};

// StationPrinterDispatcher::printBill.
std::shared_ptr<PrintJobPrinter> stationPrintJobPrinter();

class PrintServer : public std::enable_shared_from_this<PrintServer> {
public:
    struct Options {
        int pollMs = 2000;
        int settleMs = 800;      // wait before a new job is read (its lines follow the row)
        int leaseSeconds = 120;  // a claim older than this is retaken
        bool useClaims = true;   // tests: false prints without asking the other devices
        int retryStartMs = 2000; // a failing job waits this long, doubling …
        int retryMaxMs = 60000;  // … up to this
        int itemReadsMax = 8;    // reads of a job's lines until two agree
        int preloadLimit = 50;
        int pollLimit = 10;
        int windowSeconds = 300;
    };

    PrintServer(platform::backend::BackendClient *client, QString deviceId, std::shared_ptr<PrintJobPrinter> printer,
                std::function<StationPrintersState()> config, Options options);
    PrintServer(platform::backend::BackendClient *client, QString deviceId, std::shared_ptr<PrintJobPrinter> printer,
                std::function<StationPrintersState()> config);
    ~PrintServer();

    // _setupPrintServerListener: stops what runs, then, when the configuration's autoPrintServer is on, clears the
    // printed sets, preloads, subscribes both feeds and starts the poll. A start superseded by a later start or a
    // stop while it prepares leaves nothing running.
    QCoro::Task<> start(QString storeId);
    // Feeds and timer dropped; jobs in progress stop before printing.
    void stop();
    // Sign-out: stop() and both printed sets emptied.
    void clear();

    // Called with "Lỗi in phiếu bếp Bep-2 (Bàn 7): bepNong: …" (or "Lỗi in hoá đơn …") the first time a job
    // fails to print; the job stays for a later attempt.
    void setFailureNotice(std::function<void(QString)> notice) { m_failureNotice = std::move(notice); }

    bool isRunning() const { return m_timer != nullptr; }
    // Tests: the feeds go away while the poll keeps running (a feed that is down).
    void dropFeedsForTests() {
        m_ticketsChannel.reset();
        m_ordersChannel.reset();
    }
    int channelCount() const;
    const QString &deviceId() const { return m_deviceId; }
    QString storeId() const { return m_store; }
    Options &options() { return m_options; }

    // One poll (_pollActiveTicketsAndOrders); never fails.
    QCoro::Task<> poll();
    // _processTicket / _processOrder; never fail.
    QCoro::Task<> processTicket(QString ticketId);
    QCoro::Task<> processOrder(QString orderId);

    // What a receipt carries besides the order row: the shop's address and phone (its settings) and the cashier
    // (the member who took the payment).
    struct ReceiptExtras {
        std::optional<QString> address, phone, cashierName, waiterName, shopName;
    };
    // The kitchen job of a ticket row and its item rows; the receipt of an order row and its item rows, with the
    // order's payment method and points, as the checkout device's own receipt has them.
    static BillData ticketJob(const Json &ticket, const QList<Json> &items);
    static BillData orderJob(const Json &order, const QList<Json> &items, const QString &shopName,
                             const QString &tableLabel, const ReceiptExtras &extras = {});
    // "+ Thêm món: …" from a line's options text (JSON list or plain text); none when there is nothing.
    static std::optional<QString> optionsLine(const QString &options);

private:
    enum class Kind { ticket, order };
    struct Claim {
        QString status; // "claimed", "printed", "held"; "claimed" when claims are off
        QStringList stationsDone;
    };
    struct Retry {
        int failures = 0;
        qint64 notBefore = 0;
    };

    static QCoro::Task<> runStart(std::weak_ptr<PrintServer> self, quint64 gen, QString store);
    static QCoro::Task<> runProcess(std::weak_ptr<PrintServer> self, quint64 gen, Kind kind, QString id);
    void subscribe(quint64 gen, const QString &store);
    void onInsert(Kind kind, const platform::backend::PostgresChange &change);

    QCoro::Task<Json> read(QString table, QString columns, QString column, QString value) const;
    QCoro::Task<ReceiptExtras> receiptExtras(Json order) const;
    QCoro::Task<QList<Json>> stableItems(quint64 gen, QString table, QString column, QString id);
    QCoro::Task<Claim> claim(Kind kind, QString id);
    QCoro::Task<> finish(Kind kind, QString id, QStringList stationsDone, bool printed);
    void release(Kind kind, const QString &id, bool retryLater);
    bool retryWaits(Kind kind, const QString &id) const;

    QSet<QString> &printed(Kind kind) { return kind == Kind::ticket ? m_printedTickets : m_printedOrders; }
    QSet<QString> &seen(Kind kind) { return kind == Kind::ticket ? m_seenTickets : m_seenOrders; }
    QHash<QString, Retry> &retries(Kind kind) { return kind == Kind::ticket ? m_ticketRetries : m_orderRetries; }

    platform::backend::BackendClient *m_client;
    QString m_deviceId;
    std::shared_ptr<PrintJobPrinter> m_printer;
    std::function<StationPrintersState()> m_config;
    Options m_options;

    quint64 m_gen = 0; // every start and stop begins a new generation; older work stops at its next step
    QString m_store;
    QDateTime m_startedAt;
    QSet<QString> m_printedTickets, m_printedOrders;
    QSet<QString> m_seenTickets, m_seenOrders; // ids the poll has logged
    QSet<QString> m_carried; // unfinished tickets (from before the start, or failed): polled while waiting
    std::function<void(QString)> m_failureNotice;
    QHash<QString, Retry> m_ticketRetries, m_orderRetries;
    QString m_lastPollError; // a poll failing the same way again is not logged again
    std::shared_ptr<platform::backend::RealtimeChannel> m_ticketsChannel, m_ordersChannel;
    std::unique_ptr<QTimer> m_timer;
};

} // namespace app::bill_printer
