#pragma once
// A search of the local network for thermal printers: every other address of this device's /24 network is
// tried on TCP port 9100, 30 at a time (350 ms to connect, each check abandoned after 400 ms); the addresses
// that answered are delivered in the order they answered, then the stream ends. An own address outside the
// private ranges (10/8, 172.16/12, 192.168/16) and loopback (127/8) is not swept.
//
//   NetworkPrinterSearchService search;                    // the system's interfaces and a TCP connector
//   auto sub = search.discoverPrinters([](double p) { … }).listen([](DiscoveredPrinter d) { … },
//                                                               {}, [] { /* done */ });
#include "platform/async/Stream.h"

#include <QHostAddress>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace app {

struct DiscoveredPrinter {
    QString ip;
    int port = 9100;
    QString name; // "Máy in IP " + ip

    // name + " (" + ip + ":" + port + ")"
    QString toString() const;
    bool operator==(const DiscoveredPrinter &) const = default;
};

// One address of a network interface as the system lists it.
struct InterfaceAddress {
    QString interfaceName;
    QHostAddress address;
    bool loopbackInterface = false;
};

class NetworkPrinterSearchService {
public:
    using InterfaceList = std::function<QList<InterfaceAddress>()>;
    // Whether `address`:`port` accepts a TCP connection within `timeoutMs`.
    using Connector = std::function<QCoro::Task<bool>(QHostAddress address, quint16 port, int timeoutMs)>;

    NetworkPrinterSearchService();
    NetworkPrinterSearchService(InterfaceList interfaces, Connector connector);

    // The device's address: an address (not link-local) of the first interface whose name holds "wlan", "en",
    // "eth" or "wifi", else of any interface; loopback interfaces are left out. The interface's first IPv4
    // address when it has one (a dual-stack interface may list IPv6 first), else its first address.
    std::optional<QString> getLocalIP() const;

    // What a search would sweep, and why nothing when it would sweep nothing.
    struct Plan {
        enum class Problem { none, noIPv4, notLocal };
        std::optional<QString> ownAddress;
        QStringList candidates;
        Problem problem = Problem::none;
    };
    Plan plan() const;

    // Never fails; `progress` gets checked ÷ candidates after every check (only when a sweep runs). Without
    // candidates the stream ends right after the caller's listen has returned, with nothing.
    platform::Stream<DiscoveredPrinter> discoverPrinters(std::function<void(double)> progress) const;

    // The candidates of an own address (none when it is not a swept IPv4 address).
    static QStringList candidates(const QString &ownAddress);
    static bool sweepable(const QHostAddress &address);

    static InterfaceList systemInterfaces();
    static Connector tcpConnector();

    quint16 port = 9100;
    int batchSize = 30;
    int connectTimeoutMs = 350;
    int checkLimitMs = 400;

private:
    InterfaceList m_interfaces;
    Connector m_connector;
};

} // namespace app
