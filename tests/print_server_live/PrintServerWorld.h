#pragma once
// The stores, tables and helpers of the print-server tests: tickets and orders written as the table service and
// the checkouts write them (superuser SQL), and print servers whose printer records what reaches it.
#include "modules/bill_printer/server/PrintServer.h"

#include "platform/backend/BackendClient.h"
#include "support/TestBackend.h"
#include "support/TwoStores.h"

#include <QHash>
#include <ostream>
#include <memory>

namespace app::bill_printer {
// Failure messages show a configuration as its stored text.
inline void PrintTo(const StationPrintersState &s, std::ostream *os) { *os << s.toJsonText().toStdString(); }
} // namespace app::bill_printer

namespace printserver_test {

struct World : testsupport::TwoStores {
    static World &get();
};

// What every server of a test printed: key (ticket's table label or order code) → times.
struct Printed {
    QHash<QString, int> times;
    int total() const;
};

class RecordingPrinter : public app::bill_printer::PrintJobPrinter {
public:
    explicit RecordingPrinter(std::shared_ptr<Printed> printed) : m_printed(std::move(printed)) {}
    QCoro::Task<app::bill_printer::PrintOutcome> print(app::bill_printer::BillData job,
                                                       app::bill_printer::StationPrintersState state,
                                                       app::bill_printer::PrintOptions options) override;
    QList<app::bill_printer::BillData> jobs;
    // The next `failures` jobs print the hot kitchen and fail at the bar (not counted as printed).
    int failures = 0;
    QList<QStringList> skipped; // the stations each job was told to leave out

private:
    std::shared_ptr<Printed> m_printed;
};

// One device running the print server: its own client signed in as `user` in `store`.
struct Device {
    Device(const QString &user, const QString &store, const QString &deviceId, std::shared_ptr<Printed> printed,
           app::bill_printer::PrintServer::Options options);
    ~Device();
    std::unique_ptr<platform::backend::BackendClient> client;
    std::shared_ptr<RecordingPrinter> printer;
    std::shared_ptr<app::bill_printer::PrintServer> server;
};

app::bill_printer::PrintServer::Options fastOptions();

// A waiting ticket labelled `label` with `items` lines (none: the lines come later through addTicketItems).
QString insertTicket(const QString &store, const QString &label, int items, const QString &id = {});
void addTicketItems(const QString &store, const QString &ticketId, int items);
// An order with two lines; its code on the receipt is the first 8 characters of the id in capitals.
QString insertOrder(const QString &store, const QString &status);
QString codeOf(const QString &orderId);

} // namespace printserver_test
