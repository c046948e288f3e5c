/*
 * Finds printers by trying to open a TCP connection to the other addresses of the device's own /24
 * network. getLocalIP picks the own address, plan turns it into candidates, and discoverPrinters
 * returns a stream whose body starts run. run works through the candidates in batches, and the
 * checks share one Sweep that gathers hits and counts progress. Hits reach the listener only after
 * the last batch.
 */
#include "core/services/NetworkPrinterSearchService.h"

#include "platform/async/Delay.h"
#include "platform/async/Timeout.h"
#include "platform/services/RawTcp.h"

#include <QNetworkInterface>
#include <memory>
#include <vector>

namespace app {

namespace {

// Matched as parts of the lower-cased interface name, so "en" covers "enp3s0" as well as "en0".
// The order of the words has no effect, because getLocalIP goes by the order of the addresses.
const char *const kWords[] = {"wlan", "en", "eth", "wifi"};

struct Sweep {
    QList<DiscoveredPrinter> found;
    int checked = 0;
};

// An exception, a false answer and an empty result from withTimeout all mean no printer here. The
// address still counts as checked, so progress reaches 1 at the end of a full sweep.
QCoro::Task<> check(NetworkPrinterSearchService::Connector connector, QString ip, quint16 port, int connectMs,
                    int limitMs, std::shared_ptr<Sweep> sweep, std::function<void(double)> progress, int total) {
    bool answered = false;
    try {
        QCoro::Task<bool> attempt = connector(QHostAddress(ip), port, connectMs);
        const std::optional<bool> ok = co_await platform::withTimeout(std::move(attempt), limitMs);
        answered = ok.value_or(false);
    } catch (...) {
    }
    if (answered) sweep->found << DiscoveredPrinter{ip, port, QStringLiteral("Máy in IP ") + ip};
    ++sweep->checked;
    if (progress) progress(double(sweep->checked) / total);
}

QCoro::Task<> run(platform::StreamSink<DiscoveredPrinter> sink, QStringList candidates,
                  NetworkPrinterSearchService::Connector connector, quint16 port, int batch, int connectMs, int limitMs,
                  std::function<void(double)> progress) {
    auto sweep = std::make_shared<Sweep>();
    for (int start = 0; start < candidates.size(); start += batch) {
        // A QCoro task starts running when it is created, so the whole batch is under way before
        // the first await, and the awaits together last as long as the slowest check. With 253
        // candidates and a batch of 30 this makes nine rounds, the last one with 13 addresses.
        std::vector<QCoro::Task<>> checks;
        for (int i = start; i < std::min<int>(start + batch, candidates.size()); ++i)
            checks.push_back(
                check(connector, candidates[i], port, connectMs, limitMs, sweep, progress, int(candidates.size())));
        for (QCoro::Task<> &c : checks) co_await std::move(c);
        // Cancellation is looked at only between batches: the running batch finishes, then the
        // search ends without delivering its hits or closing the sink.
        if (sink.isCancelled()) co_return;
    }
    for (const DiscoveredPrinter &p : sweep->found) sink.add(p);
    sink.close();
}

// A search with nothing to sweep still ends after its listener is set up, like one that swept.
QCoro::Task<> endSoon(platform::StreamSink<DiscoveredPrinter> sink) {
    co_await platform::delay(0);
    sink.close();
}

} // namespace

QString DiscoveredPrinter::toString() const {
    return name + QStringLiteral(" (") + ip + QLatin1Char(':') + QString::number(port) + QLatin1Char(')');
}

NetworkPrinterSearchService::NetworkPrinterSearchService()
    : NetworkPrinterSearchService(systemInterfaces(), tcpConnector()) {}

NetworkPrinterSearchService::NetworkPrinterSearchService(InterfaceList interfaces, Connector connector)
    : m_interfaces(std::move(interfaces)), m_connector(std::move(connector)) {}

NetworkPrinterSearchService::InterfaceList NetworkPrinterSearchService::systemInterfaces() {
    return [] {
        QList<InterfaceAddress> out;
        for (const QNetworkInterface &i : QNetworkInterface::allInterfaces()) {
            const bool loop = i.flags().testFlag(QNetworkInterface::IsLoopBack);
            for (const QNetworkAddressEntry &e : i.addressEntries()) out << InterfaceAddress{i.name(), e.ip(), loop};
        }
        return out;
    };
}

NetworkPrinterSearchService::Connector NetworkPrinterSearchService::tcpConnector() {
    return [](QHostAddress address, quint16 port, int timeoutMs) -> QCoro::Task<bool> {
        // The inner lambda is the coroutine. Its arguments are copied into the coroutine frame, so
        // they stay valid after the outer call has returned. A failed open leaves as an exception,
        // which check counts as no answer.
        return [](QHostAddress a, quint16 p, int ms) -> QCoro::Task<bool> {
            auto conn = co_await platform::RawTcpConnection::open(a, p, ms);
            co_await conn->close();
            co_return true;
        }(address, port, timeoutMs);
    };
}

std::optional<QString> NetworkPrinterSearchService::getLocalIP() const {
    try {
        QList<InterfaceAddress> all = m_interfaces();
        // Filtering comes first, so none of the fallbacks below can pick a loopback interface or a
        // link-local address.
        QList<InterfaceAddress> kept;
        for (const InterfaceAddress &a : all)
            if (!a.loopbackInterface && !a.address.isNull() && !a.address.isLinkLocal()) kept << a;
        // The chosen interface's first IPv4 address, else its first address.
        const auto addressOf = [&](const QString &interfaceName) {
            for (const InterfaceAddress &a : kept)
                if (a.interfaceName == interfaceName && a.address.protocol() == QAbstractSocket::IPv4Protocol)
                    return a.address.toString();
            for (const InterfaceAddress &a : kept)
                if (a.interfaceName == interfaceName) return a.address.toString();
            return QString();
        };
        for (const InterfaceAddress &a : kept) {
            const QString name = a.interfaceName.toLower();
            for (const char *word : kWords)
                if (name.contains(QLatin1String(word))) return addressOf(a.interfaceName);
        }
        // Reached when no interface name holds one of the words. IPv4 is still preferred, because
        // candidates accepts nothing else.
        for (const InterfaceAddress &a : kept)
            if (a.address.protocol() == QAbstractSocket::IPv4Protocol) return a.address.toString();
        if (!kept.isEmpty()) return kept.first().address.toString();
    } catch (...) {
    }
    return std::nullopt;
}

NetworkPrinterSearchService::Plan NetworkPrinterSearchService::plan() const {
    Plan p;
    p.ownAddress = getLocalIP();
    if (!p.ownAddress || p.ownAddress->split(QLatin1Char('.')).size() != 4) {
        p.problem = Plan::Problem::noIPv4;
        return p;
    }
    p.candidates = candidates(*p.ownAddress);
    if (p.candidates.isEmpty()) p.problem = Plan::Problem::notLocal;
    return p;
}

bool NetworkPrinterSearchService::sweepable(const QHostAddress &a) {
    if (a.protocol() != QAbstractSocket::IPv4Protocol) return false;
    return a.isInSubnet(QHostAddress(QStringLiteral("10.0.0.0")), 8) ||
           a.isInSubnet(QHostAddress(QStringLiteral("172.16.0.0")), 12) ||
           a.isInSubnet(QHostAddress(QStringLiteral("192.168.0.0")), 16) ||
           a.isInSubnet(QHostAddress(QStringLiteral("127.0.0.0")), 8);
}

QStringList NetworkPrinterSearchService::candidates(const QString &own) {
    const QStringList parts = own.split(QLatin1Char('.'));
    if (parts.size() != 4) return {};
    const QHostAddress address(own);
    if (address.isNull() || !sweepable(address)) return {};
    const QString prefix = parts.mid(0, 3).join(QLatin1Char('.'));
    bool ok = false;
    int host = parts[3].toInt(&ok);
    if (!ok) host = 0;
    QStringList out;
    for (int n = 1; n <= 254; ++n)
        if (n != host) out << prefix + QLatin1Char('.') + QString::number(n);
    return out;
}

platform::Stream<DiscoveredPrinter>
NetworkPrinterSearchService::discoverPrinters(std::function<void(double)> progress) const {
    // The own address and the settings are read when discoverPrinters is called, not when the
    // stream is listened to. The body captures these copies and not the service, so it does not
    // depend on the service's lifetime.
    const QStringList list = plan().candidates;
    Connector connector = m_connector;
    const quint16 p = port;
    // A batch of at least 1 keeps the loop in run moving; a step of 0 would never reach the end.
    const int batch = std::max(1, batchSize), connectMs = connectTimeoutMs, limitMs = checkLimitMs;
    return platform::Stream<DiscoveredPrinter>([=](platform::StreamSink<DiscoveredPrinter> sink) {
        if (list.isEmpty()) {
            endSoon(sink);
            return;
        }
        run(sink, list, connector, p, batch, connectMs, limitMs, progress);
    });
}

} // namespace app
