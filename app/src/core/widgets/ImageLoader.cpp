/*
 * Fetches bytes from web addresses under a size cap and a deadline, and shares the decoded
 * pictures by address. ImageLoader::load answers from the cache or queues the callback, and the
 * first caller for an address starts loadInto, which awaits fetchBytes, stores the image and runs
 * the queue. A failure is stored as a null image, so it is not tried again until evict or
 * clearCache. The cache has no lock, so its users must stay on one thread.
 */
#include "core/widgets/ImageLoader.h"

#include "platform/async/Completer.h"
#include "platform/errors/AppError.h"
#include "platform/services/HttpStack.h"

#include <QCoreApplication>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace app {

namespace {

// Shared by the reply's handlers. The flags record why a reply was aborted, since an abort also
// ends in the finished handler.
struct Fetch {
    platform::Completer<HttpBytes> done;
    QByteArray body;
    bool tooLarge = false;
    bool timedOut = false;
};

// An address present in `waiting` has a fetch under way.
struct Cache {
    QHash<QString, QImage> images; // a null image: the address gave no picture
    QHash<QString, QList<std::pair<QPointer<QObject>, std::function<void(const QImage &)>>>> waiting;
};

Cache &cache() {
    static Cache c;
    return c;
}

// The address is taken by value because the coroutine outlives the caller's reference.
QCoro::Task<> loadInto(QString url) {
    QImage image;
    try {
        const HttpBytes got = co_await fetchBytes(QUrl(url), ImageLoader::kTimeoutMs);
        if (got.status >= 200 && got.status < 300 && imageKindOf(got.bytes)) image.loadFromData(got.bytes);
    } catch (...) {
        // No picture: the callers draw their fallback.
    }
    Cache &c = cache();
    // Stored before the callbacks run, so one that loads the same address again is answered from
    // the cache.
    c.images.insert(url, image);
    // The queue is taken out first because a callback may call load and change the hash.
    const auto callbacks = c.waiting.take(url);
    for (const auto &[receiver, callback] : callbacks)
        if (receiver) callback(image);
}

} // namespace

bool isWebAddress(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

QNetworkAccessManager *ImageLoader::network() {
    static QPointer<QNetworkAccessManager> nam;
    if (!nam) nam = platform::newHttpStack();
    return nam;
}

QCoro::Task<HttpBytes> fetchBytes(QUrl url, int timeoutMs, QList<QPair<QByteArray, QByteArray>> headers,
                                  qint64 maxBytes) {
    if (!isWebAddress(url)) throw platform::AppError(QStringLiteral("Địa chỉ không hợp lệ"));
    QNetworkRequest request(url);
    for (const auto &[name, value] : headers) request.setRawHeader(name, value);
    // Each redirect waits for redirectAllowed, so its target passes the same address check as the
    // first one.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    auto state = std::make_shared<Fetch>();
    QNetworkReply *reply = ImageLoader::network()->get(request);
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl &to) {
        if (isWebAddress(to))
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, state, maxBytes] {
        // Asks for one byte beyond the cap, which is enough to tell an exact fit from an overflow.
        state->body += reply->read(maxBytes + 1 - state->body.size());
        if (state->body.size() > maxBytes) {
            // Set before abort, which can run the finished handler before it returns.
            state->tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, state, maxBytes, timeoutMs] {
        reply->deleteLater();
        if (!state->tooLarge && reply->error() != QNetworkReply::OperationCanceledError)
            state->body += reply->read(maxBytes + 1 - state->body.size());
        if (state->tooLarge || state->body.size() > maxBytes) {
            state->done.completeError(std::make_exception_ptr(platform::AppError(imageTooLargeText())));
            return;
        }
        // Checked before the status: a reply that timed out midway may already have one, and its
        // partial body would pass as complete.
        if (state->timedOut) {
            state->done.completeError(std::make_exception_ptr(
                platform::AppError(QStringLiteral("Hết thời gian chờ (%1 giây)").arg((timeoutMs + 999) / 1000))));
            return;
        }
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // No status means no HTTP answer arrived. An answer such as 404 completes normally and is
        // left to the caller to judge.
        if (!status.isValid()) {
            state->done.completeError(
                std::make_exception_ptr(platform::AppError(QStringLiteral("Không kết nối được máy chủ"))));
            return;
        }
        state->done.complete(HttpBytes{status.toInt(), state->body});
    });
    // With the reply as context, the timer does nothing once the reply is deleted.
    QTimer::singleShot(std::max(0, timeoutMs), reply, [reply, state] {
        state->timedOut = true;
        reply->abort();
    });
    const platform::Completer<HttpBytes> done = state->done;
    co_return co_await done.future();
}

// For a cached or invalid address `done` runs before load returns; otherwise it runs later, and
// only if the receiver still exists.
void ImageLoader::load(const QString &url, QObject *receiver, std::function<void(const QImage &)> done) {
    Cache &c = cache();
    if (const auto it = c.images.constFind(url); it != c.images.constEnd()) {
        done(*it);
        return;
    }
    if (!isWebAddress(QUrl(url))) {
        done(QImage());
        return;
    }
    // Read before the append below, which creates the entry.
    const bool started = c.waiting.contains(url);
    c.waiting[url].append({QPointer<QObject>(receiver), std::move(done)});
    if (!started) loadInto(url);
}

// None means no result is stored; a null image means the fetch gave no picture.
std::optional<QImage> ImageLoader::cached(const QString &url) {
    const auto it = cache().images.constFind(url);
    if (it == cache().images.constEnd()) return std::nullopt;
    return *it;
}

void ImageLoader::evict(const QString &url) { cache().images.remove(url); }

void ImageLoader::clearCache() {
    cache().images.clear();
    // Waiting callbacks are dropped without being called; a fetch under way goes on and still
    // stores its image.
    cache().waiting.clear();
}

} // namespace app
