#include "http/ClientAddress.h"

namespace backend::http {

namespace {

// IPv4 addresses seen through an IPv6 socket ("::ffff:1.2.3.4") are written as IPv4.
QHostAddress plain(const QHostAddress &a) {
    bool v4 = false;
    const quint32 ip = a.toIPv4Address(&v4);
    return v4 ? QHostAddress(ip) : a;
}

bool trusted(const QHostAddress &a, const QList<QHostAddress> &proxies) {
    for (const QHostAddress &p : proxies)
        if (plain(p).isEqual(a)) return true;
    return false;
}

} // namespace

QString clientAddress(const QHostAddress &peer, const QByteArray &forwardedFor, const QList<QHostAddress> &trustedProxies) {
    QHostAddress current = plain(peer);
    if (!trusted(current, trustedProxies)) return current.toString();
    // Each proxy appends the address it saw; walk back from the nearest one.
    const QList<QByteArray> hops = forwardedFor.split(',');
    for (qsizetype i = hops.size() - 1; i >= 0; --i) {
        QHostAddress hop(QString::fromLatin1(hops[i].trimmed()));
        if (hop.isNull()) break; // not an address: stop at the last one known
        current = plain(hop);
        if (!trusted(current, trustedProxies)) break;
    }
    return current.toString();
}

} // namespace backend::http
