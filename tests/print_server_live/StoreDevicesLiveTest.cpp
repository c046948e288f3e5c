// Three devices of one store, each the application in a process of its own on the one back end: the printer
// configuration saved on one is followed by the others without a restart, print-server mode included, so a round
// sent on one device and a payment taken on another reach each loopback printer once; and two devices changing
// different switches at the same moment both keep their change.
#include "PrintServerWorld.h"

#include "core/repositories/RepositoryHelpers.h"
#include "modules/ban/checkout/TableCheckoutFlow.h"
#include "modules/ban/kitchen_send/KitchenRoundSender.h"
#include "modules/bill_printer/dispatch/StationPrinterDispatcher.h"
#include "modules/bill_printer/providers/PrinterSettingsProvider.h"
#include "platform/backend/RepositoryBase.h"
#include "platform/errors/AppError.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/EnterStore.h"
#include "support/LoopbackPrinter.h"
#include "support/MemberClient.h"
#include "support/NavigatorWindow.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSocketNotifier>
#include <algorithm>
#include <gtest/gtest.h>
#include <iostream>
#include <unistd.h>

using namespace app::bill_printer;
using namespace printserver_test;
using testsupport::runSync;
using testsupport::waitUntil;

namespace storedevices {

// ---- The device process: the application signed in to the store, driven by lines on its standard input ----

void say(const QString &line) { std::cout << "@@" << line.toStdString() << std::endl; }

// The reader starts this without awaiting it, so the parameters are taken by value and live in the
// coroutine's own frame. It loads the session's lines from the back end, sends them as one round
// and reports on standard output.
QCoro::Task<> sendRound(QString session, QString table) {
    try {
        auto query = platform::backend::sb().from(QStringLiteral("ban_session_items"));
        query.select().eq(QStringLiteral("session_id"), app::rows::text(session));
        const Json rows = co_await query.execute();
        QList<app::ban::BanSessionItemModel> items;
        for (const Json &row : rows) items << app::ban::BanSessionItemModel::fromMap(row);
        const app::ban::KitchenSendContext context{session, table, QStringLiteral("Sân")};
        const QHash<QString, QString> notes;
        const QPointer<QWidget> noSheet;
        co_await app::ban::KitchenRoundSender::sendToKitchen(noSheet, context, items, notes);
        say(QStringLiteral("done round"));
    } catch (...) {
        // Nobody awaits this task, so an exception would otherwise not reach the test. The error
        // text makes the answer differ from the plain "round" the test waits for, and it shows up
        // in tail().
        say(QStringLiteral("done round ") + platform::errorText(std::current_exception()));
    }
}

// Fills in just the ids and the names the flow is given here and leaves the shown lines empty; the
// amount to pay comes from total. The answer is sent after the flow has returned.
QCoro::Task<> checkout(QPointer<QWidget> page, QString session, QString table, double total) {
    app::ban::BanTableModel t;
    t.id = table;
    t.name = QStringLiteral("Bàn 7");
    app::ban::BanSessionModel s;
    s.id = session;
    s.tableId = table;
    auto *flow = new app::ban::TableCheckoutFlow(page, t, s, app::ban::BanZoneModel{});
    const QList<app::ban::ShownRow> lines;
    co_await flow->checkout(app::ban::TableCheckoutResult{}, lines, total);
    say(QStringLiteral("done checkout"));
}

// Sets the one switch that was named and leaves the others unset, so the save carries a single
// change. The answer is "toggle written" when the store took it, otherwise the reason it did not.
QCoro::Task<> toggle(QString name, bool on) {
    PrinterSettingsNotifier::Toggles t;
    if (name == QLatin1String("kitchen")) t.kitchen = on;
    if (name == QLatin1String("drawer")) t.openDrawer = on;
    if (name == QLatin1String("checkout")) t.checkout = on;
    auto &printers = platform::state::ProviderContainer::instance().notifier(printerSettingsProvider);
    const SaveOutcome outcome = co_await printers.toggleAutoPrint(t);
    say(QStringLiteral("done toggle ") + (outcome.storeWritten ? QStringLiteral("written") : outcome.reason));
}

} // namespace storedevices

using namespace storedevices;

// The device's main program, written as a test so that the same executable can play both parts. In
// an ordinary run the store variable is not set and it skips; DeviceProcess sets the variables and
// selects it by filter.
TEST(StoreDeviceProcess, FollowsItsStandardInput) {
    const QString store = qEnvironmentVariable("VELICO_DEVICE_STORE");
    if (store.isEmpty()) GTEST_SKIP() << "runs as a device process of StoreDevices";
    PrinterSettingsNotifier::serverOptions() = fastOptions();
    // One port is enough for three printers, because they listen on different loopback addresses
    // and share the port number.
    StationPrinterDispatcher::thermal().port = quint16(qEnvironmentVariableIntValue("VELICO_DEVICE_PRINTER_PORT"));
    app::ban::TableCheckoutFlow::noticeMs() = 50;
    testsupport::AppEnvironment env{
        {.backend = {QUrl(qEnvironmentVariable("VELICO_DEVICE_URL")), qEnvironmentVariable("VELICO_DEVICE_ANON")},
         .token = qgetenv("VELICO_DEVICE_TOKEN")}};
    testsupport::enterStore(env.container(),
                            {qEnvironmentVariable("VELICO_DEVICE_USER"), qEnvironmentVariable("VELICO_DEVICE_NAME"),
                             qEnvironmentVariable("VELICO_DEVICE_ROLE"), qEnvironmentVariable("VELICO_DEVICE_ROLE") == "owner"},
                            store);
    testsupport::NavigatorWindow window(QSize(420, 860));
    window.show();
    auto &printers = env.container().notifier(printerSettingsProvider);
    // Reports the state as its stored text, which the test parses back into a StationPrintersState
    // and compares as a whole.
    platform::Subscription states = env.container().listen(
        printerSettingsProvider, [](const StationPrintersState &s) { say(QStringLiteral("state ") + s.toJsonText()); },
        true);

    bool quit = false;
    QByteArray input;
    QSocketNotifier reader(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&reader, &QSocketNotifier::activated, [&] {
        char chunk[4096];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        // Zero is the end of the input and a negative value an error. The notifier is switched off
        // because a closed pipe stays readable and would fire again and again; quit then ends the
        // device even if no "quit" line came.
        if (n <= 0) {
            reader.setEnabled(false);
            quit = true;
            return;
        }
        input.append(chunk, n);
        // A read may end in the middle of a line, so whole lines are taken and the rest waits in
        // input. From "round s t\nqu" the round is started and "qu" stays until the next bytes
        // arrive.
        for (qsizetype end = input.indexOf('\n'); end >= 0; end = input.indexOf('\n')) {
            // Words are split at single spaces, so an argument cannot contain one; that is why the
            // test names the table "Ban7". A missing argument reads as an empty string through
            // value().
            const QStringList words = QString::fromUtf8(input.left(end)).split(QLatin1Char(' '));
            input.remove(0, end + 1);
            if (words[0] == QLatin1String("quit")) quit = true;
            // The task is started and left to run on the event loop, so further lines can be read
            // meanwhile; its "done" line tells the test when it has ended.
            if (words[0] == QLatin1String("round")) sendRound(words.value(1), words.value(2));
            if (words[0] == QLatin1String("toggle")) toggle(words.value(1), words.value(2) == QLatin1String("1"));
            if (words[0] == QLatin1String("checkout")) {
                // The flow gets a page of its own on the navigator, as a parent for what it shows.
                auto *page = new QWidget;
                window.nav->push(page);
                checkout(page, words.value(1), words.value(2), words.value(3).toDouble());
            }
        }
    });
    // What was last reported. The poll below compares against these two, so a line is written when
    // the value changes and not on each pass.
    bool loaded = false, serving = false;
    // Runs until the test says "quit"; a device left running ends after ten minutes, and the test that started it
    // fails on what it did not say.
    (void)waitUntil(
        [&] {
            if (!loaded && printers.isLoaded()) say(QStringLiteral("loaded"));
            loaded = printers.isLoaded();
            const std::shared_ptr<PrintServer> server = printers.printServer();
            // Running is not enough: the device counts as serving once both channels are there, so
            // the test does not send a job before the server can hear of it.
            const bool now = server && server->isRunning() && server->channelCount() == 2;
            if (now != serving) say(now ? QStringLiteral("serving") : QStringLiteral("idle"));
            serving = now;
            return quit;
        },
        600000);
}

// ---- The test's side of a device process ----

namespace storedevices {

// Starts this executable again as a device, writes commands to its input and turns its "@@" lines
// into the public fields. Those change while this process runs its event loop, so tests look at
// them inside waitUntil.
class DeviceProcess {
public:
    DeviceProcess(const QString &user, const QByteArray &token, const QString &name, const QString &role,
                  const QString &store, quint16 printerPort) {
        testsupport::TestBackend &be = testsupport::TestBackend::instance();
        // Starts from a copy of this process's environment, so the device inherits the rest of the
        // setup and differs in the variables changed below.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("VELICO_DATA_DIR")); // a device folder of its own
        env.insert(QStringLiteral("VELICO_DEVICE_STORE"), store);
        env.insert(QStringLiteral("VELICO_DEVICE_URL"), be.baseUrl());
        env.insert(QStringLiteral("VELICO_DEVICE_ANON"), QString::fromLatin1(be.anonKey()));
        env.insert(QStringLiteral("VELICO_DEVICE_TOKEN"), QString::fromLatin1(token));
        env.insert(QStringLiteral("VELICO_DEVICE_USER"), user);
        env.insert(QStringLiteral("VELICO_DEVICE_NAME"), name);
        env.insert(QStringLiteral("VELICO_DEVICE_ROLE"), role);
        env.insert(QStringLiteral("VELICO_DEVICE_PRINTER_PORT"), QString::number(printerPort));
        m_process.setProcessEnvironment(env);
        // Error output joins the same stream, so log lines are kept for tail(); the "@@" mark is
        // what separates answers from them.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { read(); });
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_filter=StoreDeviceProcess.FollowsItsStandardInput")});
    }
    // Asks the device to quit, and closing its input ends it too if the line is not handled. After
    // 20 seconds it is killed, and the second wait lets a killed process finish before the
    // QProcess is destroyed.
    ~DeviceProcess() {
        send(QStringLiteral("quit"));
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(20000)) m_process.kill();
        m_process.waitForFinished(5000);
    }
    void send(const QString &line) { m_process.write((line + QLatin1Char('\n')).toUtf8()); }

    // Empty until the device has reported a state, so a comparison with a configuration is false
    // rather than true by chance.
    std::optional<StationPrintersState> state;
    bool loaded = false;
    bool serving = false;
    // The answers without their "done " prefix, such as "round" or "toggle written". They pile up
    // and are not cleared, so a wait for the same answer twice would be met by the first.
    QStringList done;
    // The device's last lines, for failure messages.
    std::string tail() const { return m_lines.mid(std::max<qsizetype>(0, m_lines.size() - 60)).join('\n').toStdString(); }

private:
    // Collects bytes until a line is whole and decodes it after that, so a Vietnamese letter of
    // several bytes split over two reads is not damaged.
    void read() {
        m_buffer += m_process.readAllStandardOutput();
        for (qsizetype end = m_buffer.indexOf('\n'); end >= 0; end = m_buffer.indexOf('\n')) {
            const QString line = QString::fromUtf8(m_buffer.left(end));
            m_buffer.remove(0, end + 1);
            m_lines << line;
            if (!line.startsWith(QLatin1String("@@"))) continue;
            const QString what = line.mid(2);
            if (what.startsWith(QLatin1String("state ")))
                state = StationPrintersState::fromJsonText(what.mid(6));
            else if (what == QLatin1String("loaded"))
                loaded = true;
            else if (what == QLatin1String("serving") || what == QLatin1String("idle"))
                serving = what == QLatin1String("serving");
            else if (what.startsWith(QLatin1String("done ")))
                done << what.mid(5);
        }
    }

    QProcess m_process;
    QByteArray m_buffer;
    QStringList m_lines;
};

QString scalar(const QString &sql, const QStringList &params) {
    return testsupport::TestBackend::instance().scalar(sql, params);
}

// Device A is this process through envA; the others are DeviceProcess children of the same store.
// The three loopback printers stand for the stations and keep what they received.
class StoreDevices : public ::testing::Test {
protected:
    void SetUp() override {
        // A new store for the test, so no earlier claims or settings count in its checks.
        store = testsupport::newStoreOf(w.alice, w.carol, QStringLiteral("Quán Ba Máy"));
        StationPrinterDispatcher::thermal().port = kitchen.port();
        PrinterSettingsNotifier::serverOptions() = fastOptions();
    }
    void TearDown() override {
        // The options and the port belong to the whole process and outlast the fixture, so they
        // are put back for the tests that follow.
        PrinterSettingsNotifier::serverOptions() = {};
        StationPrinterDispatcher::thermal().port = 9100;
    }
    PrinterSettingsNotifier &printersA() { return envA.container().notifier(printerSettingsProvider); }
    StationPrintersState stateA() { return envA.container().read(printerSettingsProvider); }
    StationPrintersState stored() {
        return StationPrintersState::fromJsonText(
            scalar(QStringLiteral("SELECT value FROM public.app_settings WHERE store_id = $1"
                                  " AND key = 'vl_station_printers_global'"),
                   {store}));
    }
    // The receipts and the drawer pulses that reached the cashier's printer.
    int cashier(bool drawer) {
        // A job that begins with the bytes 1B 70 is a drawer pulse and anything else a receipt:
        // cashier(true) counts the first kind, cashier(false) the second.
        return int(std::count_if(cashierPrinter.received.begin(), cashierPrinter.received.end(),
                                 [drawer](const QByteArray &r) { return r.startsWith("\x1B\x70") == drawer; }));
    }

    World &w = World::get();
    QString store;
    // The kitchen printer is created first because the other two take over its port; moving it
    // below them would read a port that does not exist yet.
    testsupport::LoopbackPrinter kitchen{QStringLiteral("127.61.1.1")};
    testsupport::LoopbackPrinter bar{QStringLiteral("127.61.1.2"), kitchen.port()};
    testsupport::LoopbackPrinter cashierPrinter{QStringLiteral("127.61.1.3"), kitchen.port()};
    testsupport::AppEnvironment envA{{.backend = testsupport::Backend::live(), .token = w.aliceToken}};
};

} // namespace storedevices

TEST_F(StoreDevices, ASavedConfigurationIsFollowedAtOnceAndEveryJobPrintsOnce) {
    ASSERT_TRUE(kitchen.server.isListening() && bar.server.isListening() && cashierPrinter.server.isListening());
    // The owner's till (A, this process), a second till of the owner (B) and the cashier's device (C).
    testsupport::enterStore(envA.container(), {w.alice, QStringLiteral("Alice"), QStringLiteral("owner"), true}, store);
    DeviceProcess b(w.alice, w.aliceToken, QStringLiteral("Alice"), QStringLiteral("owner"), store, kitchen.port());
    DeviceProcess c(w.carol, w.carolToken, QStringLiteral("Carol"), QStringLiteral("cashier"), store, kitchen.port());
    // A longer limit than elsewhere, since two complete applications have to start, sign in and
    // load.
    ASSERT_TRUE(waitUntil([&] { return printersA().isLoaded() && b.loaded && c.loaded; }, 60000))
        << b.tail() << "\n----\n" << c.tail();
    EXPECT_EQ(b.state, StationPrintersState::initial());

    // A sets up the stations one by one (every save stores the row under a new id), then print-server mode.
    const std::pair<const char *, PrinterConfig> stations[] = {
        {"cashier", {QStringLiteral("127.61.1.3"), QStringLiteral("network"), true}},
        {"bepNong", {QStringLiteral("127.61.1.1"), QStringLiteral("network"), true}},
        {"bepBar", {QStringLiteral("127.61.1.2"), QStringLiteral("network"), true}},
    };
    for (const auto &[key, config] : stations)
        EXPECT_TRUE(runSync(printersA().saveConfig(QString::fromLatin1(key), config)).storeWritten);
    EXPECT_TRUE(runSync(printersA().toggleAutoPrint({.printServer = true})).storeWritten);
    const StationPrintersState configured = stateA();
    EXPECT_TRUE(configured.autoPrintServer);
    EXPECT_EQ(configured.bepBar.name, "127.61.1.2");
    EXPECT_EQ(stored(), configured);
    EXPECT_TRUE(waitUntil([&] { return b.state == configured && c.state == configured; }))
        << "B and C did not follow\n" << b.tail() << "\n----\n" << c.tail();
    // All three devices now run a print server, so each job below is on offer three times and the
    // counts show whether it was still printed once.
    ASSERT_TRUE(waitUntil([&] { return b.serving && c.serving && printersA().printServer()->isRunning(); }));

    // A table with a hot dish and a drink: B sends the round, C takes the payment.
    const QString zone =
        scalar(QStringLiteral("INSERT INTO public.ban_zones (store_id, name) VALUES ($1, 'Sân') RETURNING id"), {store});
    const QString table = scalar(QStringLiteral("INSERT INTO public.ban_dining_tables (store_id, zone_id, name)"
                                                " VALUES ($1, $2, 'Bàn 7') RETURNING id"),
                                 {store, zone});
    const QString session = testsupport::newUuid();
    // Opens the table as a signed-in member through the application's own call, not by direct SQL
    // like the rows around it.
    auto owner = testsupport::memberClient(w.alice, store);
    runSync(owner->rpc(QStringLiteral("open_table_session"),
                       Json{{"p_session_id", session.toStdString()}, {"p_table_id", table.toStdString()},
                            {"p_guest_count", 2}})
                .execute());
    // The station code sends the dish to the kitchen and the drink to the bar. The prices are text
    // because the parameters are strings, and the SQL casts them; 55000 + 30000 gives the 85000
    // paid below.
    for (const auto &[name, station, price] : {std::tuple{"Pho bo", "bep_nong", "55000"}, std::tuple{"Ca phe", "bep_bar", "30000"}}) {
        const QString product = scalar(QStringLiteral("INSERT INTO public.products (store_id, name, station_code)"
                                                      " VALUES ($1, $2, $3) RETURNING id"),
                                       {store, QString::fromLatin1(name), QString::fromLatin1(station)});
        scalar(QStringLiteral("INSERT INTO public.ban_session_items (store_id, session_id, product_id, product_name,"
                              " unit_price, quantity, added_at) VALUES ($1, $2, $3, $4, $5::numeric, 1,"
                              " clock_timestamp()) RETURNING id"),
               {store, session, product, QString::fromLatin1(name), QString::fromLatin1(price)});
    }
    b.send(QStringLiteral("round ") + session + QStringLiteral(" Ban7"));
    // Matches the exact answer "round". A failed round answers "round" followed by the error, so
    // the wait runs out and the tail shows why.
    ASSERT_TRUE(waitUntil([&] { return b.done.contains(QStringLiteral("round")); })) << b.tail();
    c.send(QStringLiteral("checkout ") + session + QLatin1Char(' ') + table + QStringLiteral(" 85000"));
    ASSERT_TRUE(waitUntil([&] { return c.done.contains(QStringLiteral("checkout")); })) << c.tail();

    // Once each: the ticket and the receipt are printed jobs, and each printer got its paper once.
    ASSERT_TRUE(waitUntil([&] {
        // Two claims, though three stations print: the ticket is one job for kitchen and bar
        // together, the receipt is the other.
        return scalar(QStringLiteral("SELECT count(*) FROM public.print_server_claims WHERE store_id = $1"
                                     " AND printed_at IS NOT NULL"),
                      {store}) == QStringLiteral("2");
    })) << b.tail() << "\n----\n" << c.tail();
    // The cashier's printer is waited on for two connections, because the receipt and the drawer
    // pulse arrive as separate jobs.
    ASSERT_TRUE(kitchen.closed(1) && bar.closed(1) && cashierPrinter.closed(2));
    EXPECT_EQ(kitchen.received.size(), 1);
    EXPECT_TRUE(kitchen.received.value(0).contains("Pho bo"));
    EXPECT_EQ(bar.received.size(), 1);
    EXPECT_TRUE(bar.received.value(0).contains("Ca phe"));
    EXPECT_EQ(cashier(false), 1); // the receipt
    EXPECT_EQ(cashier(true), 1);  // the drawer

    // A and B each change a switch at the same moment: both changes are stored, and every device follows.
    b.send(QStringLiteral("toggle kitchen 0"));
    // Neither device waits for the other's save. If a save wrote the whole configuration from an
    // older copy, the later one would switch the earlier change back; both being off in the table
    // proves that single switches are merged.
    EXPECT_TRUE(runSync(printersA().toggleAutoPrint({.openDrawer = false})).storeWritten);
    ASSERT_TRUE(waitUntil([&] { return b.done.contains(QStringLiteral("toggle written")); })) << b.tail();
    StationPrintersState both = configured;
    both.autoPrintKitchen = false;
    both.autoOpenDrawer = false;
    EXPECT_EQ(stored(), both);
    EXPECT_TRUE(waitUntil([&] { return stateA() == both && b.state == both && c.state == both; }))
        << b.tail() << "\n----\n" << c.tail();
}
