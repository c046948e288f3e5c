#pragma once
// The address a request comes from, as the SQL attempt limits see it: the socket's peer, or — only when that
// peer is a trusted proxy — the nearest address in X-Forwarded-For that is not itself a trusted proxy.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>

namespace backend::http {

QString clientAddress(const QHostAddress &peer, const QByteArray &forwardedFor, const QList<QHostAddress> &trustedProxies);

} // namespace backend::http
