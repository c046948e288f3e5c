/*
 * Supplies the print server tests with stores, rows and devices. A Device joins a member's client
 * to a real PrintServer with a printer that records jobs instead of sending them; several devices
 * can share one Printed, so duplicates between them show up as counts above 1. The insert helpers
 * write straight to the database, and codeOf gives the key under which an order is counted.
 */
#include "PrintServerWorld.h"

#include "support/Async.h"
#include "support/MemberClient.h"

namespace printserver_test {

using namespace app::bill_printer;

namespace {

testsupport::TestBackend &be() { return testsupport::TestBackend::instance(); }

} // namespace

// Seeded on first use and kept until the process ends, so the stores and Carol's printing rights
// are set up once.
World &World::get() {
    static World *w = nullptr;
    if (!w) {
        w = new World{testsupport::TwoStores::seeded(QStringLiteral("PS"), '8')};
        testsupport::letCarolPrint(*w);
    }
    return *w;
}

// Counts repeats: two prints of one key and one of another make 3.
int Printed::total() const {
    int n = 0;
    for (int v : times) n += v;
    return n;
}

QCoro::Task<PrintOutcome> RecordingPrinter::print(BillData job, StationPrintersState, PrintOptions options) {
    jobs << job;
    skipped << options.skipStations;
    // A forced failure returns before the tally is touched, so a partly printed job is recorded in
    // jobs and skipped but not counted. The two stations are fixed, whatever the job holds.
    if (failures > 0) {
        --failures;
        PrintOutcome partial;
        partial.stations << StationOutcome{QStringLiteral("bepNong"), true, {}}
                         << StationOutcome{QStringLiteral("bepBar"), false, QStringLiteral("Không kết nối được")};
        co_return partial;
    }
    const QString key = job.type == BillType::kitchen ? job.tableLabel.value_or(QString()) : job.code;
    m_printed->times[key] += 1;
    PrintOutcome out;
    out.stations << StationOutcome{
        options.onlyKitchen ? QStringLiteral("bepNong") : QStringLiteral("cashier"), true, {}};
    co_return out;
}

PrintServer::Options fastOptions() {
    PrintServer::Options o;
    o.pollMs = 300;
    o.settleMs = 150;
    o.retryStartMs = 300;
    o.retryMaxMs = 1000;
    return o;
}

Device::Device(const QString &user, const QString &store, const QString &deviceId, std::shared_ptr<Printed> printed,
               PrintServer::Options options)
    : client(testsupport::memberClient(user, store)), printer(std::make_shared<RecordingPrinter>(std::move(printed))) {
    StationPrintersState state = StationPrintersState::initial();
    state.autoPrintServer = true;
    // The server gets a bare pointer, so the client must outlive it.
    server = std::make_shared<PrintServer>(
        client.get(), deviceId, printer, [state] { return state; }, options);
    testsupport::runSync(server->start(store));
    // The feeds are live once both channels are joined.
    if (!testsupport::waitUntil([this] { return server->isRunning(); }))
        ADD_FAILURE() << "the print server of " << deviceId.toStdString() << " did not start";
    testsupport::settle(500);
}

Device::~Device() {
    server->stop();
    testsupport::settle(50);
}

// A given id lets a test claim the job before its row exists. Ticket and lines are separate
// statements, so a server may briefly see a ticket without lines.
QString insertTicket(const QString &store, const QString &label, int items, const QString &given) {
    const QString id = given.isEmpty() ? testsupport::newUuid() : given;
    be().exec(QStringLiteral("INSERT INTO public.kitchen_tickets (id, store_id, table_label, round, status, note)"
                             " VALUES ('%1', '%2', '%3', 1, 'cho', 'Lan')")
                  .arg(id, store, label));
    if (items > 0) addTicketItems(store, id, items);
    return id;
}

void addTicketItems(const QString &store, const QString &ticketId, int items) {
    QStringList values;
    // The index is both name and quantity: 2 items give Món 1 once and Món 2 twice. With 0 items
    // the SQL would be incomplete.
    for (int i = 1; i <= items; ++i)
        values << QStringLiteral("('%1', '%2', 'Món %3', %3, 'bep_nong')").arg(store, ticketId).arg(i);
    be().exec(QStringLiteral("INSERT INTO public.kitchen_ticket_items (store_id, ticket_id, product_name, quantity,"
                             " station_code) VALUES ") +
              values.join(QStringLiteral(", ")));
}

// The figures agree: 1.5 × 100000 + 50000 = 200000, less 20000 is 180000.
QString insertOrder(const QString &store, const QString &status) {
    const QString id = testsupport::newUuid();
    be().exec(QStringLiteral("INSERT INTO public.orders (id, store_id, status, subtotal, discount, total, source_type)"
                             " VALUES ('%1', '%2', '%3', 200000, 20000, 180000, 'pos');"
                             " INSERT INTO public.order_items (store_id, order_id, name, qty, quantity, unit_price)"
                             " VALUES ('%2', '%1', 'Cơm', 1, 1.5, 100000), ('%2', '%1', 'Canh', 1, 1, 50000)")
                  .arg(id, store, status));
    return id;
}

// An id starting 3f2a9c1e-… gives 3F2A9C1E.
QString codeOf(const QString &orderId) { return orderId.left(8).toUpper(); }

} // namespace printserver_test
