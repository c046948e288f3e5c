/*
 * Picks the route for a path, builds the answer to an internal failure, and moves a handler's work
 * to another thread. When called off the context's thread, the wrapper from onThreadOf() returns a
 * future at once. The queued call completes it later through a promise held by shared pointer,
 * because the wrapper has returned by then.
 */
#include "http/Routes.h"

#include <QDebug>
#include <QPromise>
#include <QThread>
#include "http/ApiError.h"

namespace backend::http {

namespace {
// The character after the prefix must be a slash: "/rest" takes "/rest" and "/rest/a" but not
// "/restful". at() stays in range, because a path that starts with the prefix without equalling it
// is longer.
bool underPrefix(const QString &path, const QString &prefix) {
    return path == prefix || (path.startsWith(prefix) && path.at(prefix.size()) == '/');
}
} // namespace

const Routes::Route *Routes::routeFor(const QString &path) const {
    for (const Route &r : routes)
        if (underPrefix(path, r.prefix)) return &r;
    return nullptr;
}

HttpResponse internalError(const char *what) {
    qWarning().noquote() << "[Backend] request failed:" << what;
    return ApiError::rest(500, "PGRST000", "Internal server error").toResponse();
}

Handler onThreadOf(QObject *context, Handler handler) {
    return [context, handler = std::move(handler)](HttpRequest request) -> QFuture<HttpResponse> {
        if (QThread::currentThread() == context->thread()) return handler(std::move(request));
        auto promise = std::make_shared<QPromise<HttpResponse>>();
        promise->start();
        QFuture<HttpResponse> answer = promise->future();
        QMetaObject::invokeMethod(context, [handler, request = std::move(request), promise]() mutable {
            QFuture<HttpResponse> inner;
            // A std::exception thrown here would leave through the event loop with the promise
            // unfinished, so it is turned into an answer.
            try {
                inner = handler(std::move(request));
            } catch (const ApiError &e) {
                inner = QtFuture::makeReadyFuture(e.toResponse());
            } catch (const std::exception &e) {
                inner = QtFuture::makeReadyFuture(internalError(e.what()));
            }
            inner.then([promise](const HttpResponse &r) {
                     promise->addResult(r);
                     promise->finish();
                 })
                .onFailed([promise] {
                    promise->addResult(internalError("a handler's answer failed"));
                    promise->finish();
                });
        }, Qt::QueuedConnection);
        return answer;
    };
}

} // namespace backend::http
