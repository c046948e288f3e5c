#pragma once
// What the HTTP server does with a request: the routes by path prefix, the websocket path, the limits. Set up
// before the server listens and only read afterwards, from every request thread.
#include <QFuture>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include "http/HttpTypes.h"

namespace backend::http {

// A handler gets the request (with `subPath` below its prefix) and answers through a future. It is called on
// the request thread that read the request: one that needs a thread of its own wraps itself in onThreadOf().
using Handler = std::function<QFuture<HttpResponse>(HttpRequest)>;
// Answers a request on the request thread without a future: it calls `reply` exactly once, on that thread (at
// once or later from its event loop), or returns a future instead and leaves `reply` alone.
using Reply = std::function<void(HttpResponse)>;
using InlineHandler = std::function<std::optional<QFuture<HttpResponse>>(HttpRequest &request, const Reply &reply)>;
// Decides a websocket upgrade: nullopt takes the socket, a response refuses it.
using UpgradeCheck = std::function<std::optional<HttpResponse>(const HttpRequest &)>;
// A route's answer to a request refused before its handler (413 body, 414 URL, 431 headers), in the route's
// protocol; the default is REST's body with code "PGRST<status>".
using Refusal = std::function<HttpResponse(int status, const std::string &details)>;

struct Routes {
    struct Route {
        QString prefix;
        Handler handler;
        qint64 maxBody = 0;
        Refusal refusal;
        InlineHandler inlineHandler; // when set, takes the requests instead of `handler`
    };
    QList<Route> routes; // longest prefix first
    QString webSocketPath;
    UpgradeCheck upgradeCheck;
    qint64 maxBody = 10 * 1024 * 1024;
    QList<QHostAddress> trustedProxies;
    mutable std::atomic<int> inFlight{0}; // requests received and not answered yet, on every thread

    const Route *routeFor(const QString &path) const;
};

// A handler that runs `handler` on `context`'s thread (the request's future completes from there).
Handler onThreadOf(QObject *context, Handler handler);

// What a failure inside the server tells the client: nothing of its own text, which is logged instead.
HttpResponse internalError(const char *what);

} // namespace backend::http
