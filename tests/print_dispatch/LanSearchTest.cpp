// The LAN printer search on loopback addresses handed to it: found printers in answer order, the candidates of an
// address, nothing for IPv6-only or public addresses, a slow answer missed. The connector sees loopback only.
#include "core/services/NetworkPrinterSearchService.h"

#include "platform/async/Delay.h"
#include "support/Async.h"
#include "support/QtPrinters.h"

#include <QTcpServer>
#include <gtest/gtest.h>

using namespace app;
using testsupport::waitUntil;

namespace {

// Runs the printer search with a made-up interface list and a replaceable connector, so the tests
// decide which addresses exist and which of them answer. runSearch collects the printers, the
// progress values and the end of one search, and waits for that end before the results are read.
// The tests cover a sweep over real loopback sockets, the choice of address and candidates, and an
// answer that comes too late.
struct SearchRun {
    QList<DiscoveredPrinter> found;
    QList<double> progress;
    bool done = false;
    platform::Subscription sub;
};

std::unique_ptr<SearchRun> runSearch(const NetworkPrinterSearchService &search) {
    // On the heap because the callbacks keep a raw pointer to it, which must stay valid when the
    // run is handed to the caller.
    auto run = std::make_unique<SearchRun>();
    SearchRun *r = run.get();
    r->sub = search.discoverPrinters([r](double p) { r->progress << p; })
                 .listen([r](DiscoveredPrinter p) { r->found << p; }, {}, [r] { r->done = true; });
    EXPECT_TRUE(waitUntil([r] { return r->done; }));
    return run;
}

// The list is captured by value, so the service can ask for it after the caller's temporary is
// gone.
NetworkPrinterSearchService::InterfaceList interfaces(QList<InterfaceAddress> list) {
    return [list] { return list; };
}

} // namespace

TEST(LanSearch, FindsLoopbackPrintersInAnswerOrder) {
    QTcpServer seven, fortyTwo;
    ASSERT_TRUE(seven.listen(QHostAddress("127.44.3.7"), 0)) << "loopback address unavailable";
    // The search tries one port on every address, so the second server has to listen on the port
    // the system picked for the first.
    ASSERT_TRUE(fortyTwo.listen(QHostAddress("127.44.3.42"), seven.serverPort()));
    QStringList asked;
    const auto tcp = NetworkPrinterSearchService::tcpConnector();
    // Notes each address, then passes the check on to the real TCP connector, so the sweep can be
    // counted while the sockets are still tried.
    NetworkPrinterSearchService::Connector connector = [&asked, tcp](QHostAddress a, quint16 port, int ms) {
        asked << a.toString();
        EXPECT_TRUE(a.isLoopback()) << a.toString().toStdString();
        return tcp(a, port, ms);
    };
    NetworkPrinterSearchService search(
        interfaces({{"lo", QHostAddress("127.0.0.1"), true}, {"eth0", QHostAddress("127.44.3.10"), false}}), connector);
    search.port = seven.serverPort();
    ASSERT_EQ(search.getLocalIP(), QStringLiteral("127.44.3.10"));

    const auto run = runSearch(search);
    ASSERT_EQ(run->found.size(), 2);
    EXPECT_EQ(run->found[0].ip, "127.44.3.7");
    EXPECT_EQ(run->found[1].ip, "127.44.3.42");
    EXPECT_EQ(run->found[0].toString(), QStringLiteral("Máy in IP 127.44.3.7 (127.44.3.7:%1)").arg(search.port));
    // Hosts .1 to .254 are 254 addresses; leaving out the device's own .10 makes 253, each
    // reported once as progress.
    EXPECT_EQ(asked.size(), 253);
    EXPECT_FALSE(asked.contains("127.44.3.10"));
    EXPECT_EQ(run->progress.size(), 253);
    EXPECT_DOUBLE_EQ(run->progress.last(), 1.0);
}

TEST(LanSearch, CandidatesAndAddressesThatAreNotSwept) {
    // The device's own .254 is left out, so the list ends at .253.
    EXPECT_EQ(NetworkPrinterSearchService::candidates("192.168.1.254").size(), 253);
    EXPECT_EQ(NetworkPrinterSearchService::candidates("192.168.1.254").last(), "192.168.1.253");
    // .0 is not among the hosts .1 to .254, so there is nothing to leave out and all 254 remain.
    EXPECT_EQ(NetworkPrinterSearchService::candidates("10.0.0.0").size(), 254);
    EXPECT_TRUE(NetworkPrinterSearchService::candidates("8.8.8.8").isEmpty());    // public
    EXPECT_TRUE(NetworkPrinterSearchService::candidates("172.32.0.5").isEmpty()); // outside 172.16/12
    EXPECT_EQ(NetworkPrinterSearchService::candidates("172.31.0.5").size(), 253);

    int calls = 0;
    // Answers yes to every address, so a sweep started by mistake would show up as found printers
    // as well as in the count. This lambda is not a coroutine itself, so the call is counted even
    // if the task is never awaited.
    NetworkPrinterSearchService::Connector never = [&calls](QHostAddress, quint16, int) -> QCoro::Task<bool> {
        ++calls;
        return []() -> QCoro::Task<bool> { co_return true; }();
    };
    using Problem = NetworkPrinterSearchService::Plan::Problem;
    const struct {
        const char *why;
        QList<InterfaceAddress> list;
        Problem problem;
    } cases[] = {{"IPv6 only", {{"wlan0", QHostAddress("fd00::5"), false}}, Problem::noIPv4},
                 {"public address", {{"eth0", QHostAddress("8.8.8.8"), false}}, Problem::notLocal},
                 {"loopback interface only", {{"lo", QHostAddress("127.0.0.1"), true}}, Problem::noIPv4}};
    for (const auto &c : cases) {
        NetworkPrinterSearchService search(interfaces(c.list), never);
        EXPECT_EQ(search.plan().problem, c.problem) << c.why;
        // The end comes after the listener is set up, as for a sweep.
        bool ended = false;
        platform::Subscription sub = search.discoverPrinters({}).listen([](DiscoveredPrinter) {}, {},
                                                                        [&ended] { ended = true; });
        // An end reported from inside listen() would reach the listener before the caller holds
        // the subscription.
        EXPECT_FALSE(ended) << c.why;
        EXPECT_TRUE(waitUntil([&] { return ended; })) << c.why;
        // A second search on the same service has to end in the same way, with no printers and no
        // progress.
        const auto run = runSearch(search);
        EXPECT_TRUE(run->found.isEmpty()) << c.why;
        EXPECT_TRUE(run->progress.isEmpty()) << c.why;
    }
    EXPECT_EQ(calls, 0);

    // A dual-stack interface listing IPv6 first is swept on its IPv4 address.
    NetworkPrinterSearchService dual(interfaces({{"eth0", QHostAddress("fd00::5"), false},
                                                 {"eth0", QHostAddress("127.44.9.3"), false},
                                                 {"wlan0", QHostAddress("10.1.1.1"), false}}),
                                     never);
    EXPECT_EQ(dual.getLocalIP(), QStringLiteral("127.44.9.3"));
    EXPECT_EQ(dual.plan().problem, Problem::none);
    EXPECT_EQ(dual.plan().candidates.size(), 253);
}

TEST(LanSearch, AnAnswerAfterTheLimitIsMissed) {
    // .7 answers at once, .42 only after 600 ms (past the 400 ms limit of a check).
    NetworkPrinterSearchService::Connector slow = [](QHostAddress a, quint16, int) -> QCoro::Task<bool> {
        // The dot belongs to the suffix: without it .142 would match as well, and .17 would pass
        // for .7 below.
        const bool late = a.toString().endsWith(".42");
        const bool printer = late || a.toString().endsWith(".7");
        // The flags are parameters and not captures: parameters are copied into the coroutine,
        // while this temporary lambda, and its captures with it, is gone before the delay ends.
        return [](bool late, bool printer) -> QCoro::Task<bool> {
            if (late) co_await platform::delay(600);
            co_return printer;
        }(late, printer);
    };
    NetworkPrinterSearchService search(interfaces({{"en0", QHostAddress("127.44.4.10"), false}}), slow);
    const auto run = runSearch(search);
    ASSERT_EQ(run->found.size(), 1);
    EXPECT_EQ(run->found[0].ip, "127.44.4.7");
    // A check that ran out of time still counts as done, so the progress reaches the end.
    EXPECT_DOUBLE_EQ(run->progress.last(), 1.0);
}
