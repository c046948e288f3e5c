/*
 * Finds the current store's id and keeps a listener supplied with one filtered slice of a table
 * across realtime failures. Rows come from a RowSource, by default one built on the back-end
 * client, and runRobustStream drives it: one read, then a live list, then two timed reads after a
 * failure before it listens again. What ends a wait travels as an Outcome through a Waiter; the
 * slot holding that Waiter is shared with the cancel handler, so cancelling wakes a waiting loop.
 */
#include "platform/backend/RepositoryBase.h"

#include "platform/async/Completer.h"
#include "platform/errors/AppError.h"
#include "platform/facades/Prefs.h"

#include <QDebug>
#include <QTimer>

namespace platform::backend {

BackendClient &sb() { return BackendClient::instance(); }

QCoro::Task<std::optional<QString>> storeId() {
    auto source = storeIdSource();
    const QString current = QStringLiteral("auth_store_id");
    const QString legacy = QStringLiteral("store_id");
    std::optional<QString> id = co_await source->preference(current);
    // Only an absent first key leads to the second read; a text stored there is returned as it
    // stands, even an empty one.
    if (!id) id = co_await source->preference(legacy);
    co_return id;
}

namespace {

// Takes its arguments by value because the coroutine may suspend after the caller's variables are
// gone. With a null client, sb() runs inside the coroutine, so its exception surfaces when the
// task is awaited.
QCoro::Task<QList<Json>> fetchMatching(BackendClient *client, QString table, RowFilter filter) {
    QueryBuilder query = (client ? *client : sb()).from(table);
    query.select().eq(filter.column, Json(filter.value.toStdString()));
    const QStringList primaryKey{QStringLiteral("id")};
    QList<Json> rows = co_await query.executeAll(primaryKey);
    co_return rows;
}

class BackendRowSource : public RowSource {
public:
    explicit BackendRowSource(BackendClient *client) : m_client(client) {}
    QCoro::Task<QList<Json>> fetchRows(QString table, RowFilter filter) override {
        return fetchMatching(m_client, std::move(table), std::move(filter));
    }
    platform::Stream<QList<Json>> watchRows(QString table, RowFilter filter) override {
        // sb() throws when there is no client. Turned into a stream that fails on listening, the
        // error takes the robust loop's normal path of waits and retries; thrown from here it
        // would end that loop.
        try {
            return (m_client ? *m_client : sb())
                .from(table)
                .stream({QStringLiteral("id")})
                .eq(filter.column, filter.value.toStdString())
                .toStream();
        } catch (...) {
            auto error = std::current_exception();
            return platform::Stream<QList<Json>>([error](StreamSink<QList<Json>> sink) {
                sink.addError(error);
                sink.close();
            });
        }
    }

private:
    BackendClient *m_client;
};

// What ended one wait of the loop.
enum class Wake { Done, Failed, Timer, Cancelled };
struct Outcome {
    Wake wake = Wake::Done;
    // Filled for Failed only; it goes into the log line.
    QString message;
};
using Waiter = platform::Completer<Outcome>;

// Waits for the timer or a cancel, whichever completes the waiter first. Putting the waiter in the
// shared slot lets the cancel handler cut the wait short. The outcome is not returned, so the
// caller must check cancelled() afterwards.
QCoro::Task<> pause(std::shared_ptr<Waiter> current, int ms) {
    Waiter waiter;
    *current = waiter;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [waiter] { waiter.complete(Outcome{Wake::Timer, {}}); });
    timer.start(std::max(0, ms));
    co_await waiter.future();
}

// A read whose failure (or failing conversion) is ignored.
QCoro::Task<> quietRead(std::shared_ptr<detail::RobustContext> ctx, std::shared_ptr<RowSource> source) {
    try {
        const QList<Json> rows = co_await source->fetchRows(ctx->table, ctx->filter);
        if (!ctx->cancelled()) ctx->deliver(rows);
    } catch (...) {
    }
}

} // namespace

std::shared_ptr<RowSource> backendRowSource(BackendClient *client) {
    // Holds a null client, so each use goes through sb() again. A source made for a given client
    // keeps only the raw pointer, so that client must outlive it.
    static auto shared = std::make_shared<BackendRowSource>(nullptr);
    return client ? std::make_shared<BackendRowSource>(client) : shared;
}

RobustStreamOptions &RobustStreamOptions::defaults() {
    static RobustStreamOptions options;
    return options;
}

QCoro::Task<> detail::runRobustStream(std::shared_ptr<RobustContext> ctx) {
    auto source = ctx->options.source ? ctx->options.source : backendRowSource();
    const QString table = ctx->table;
    // The wait in progress and the live list; cancelling the listener ends both at once.
    auto current = std::make_shared<Waiter>();
    auto live = std::make_shared<platform::Subscription>();
    // Registered before the first wait, so a cancel during the initial read is covered too. The
    // handler looks into the slots when it runs and so reaches the subscription and waiter in
    // place at that time.
    ctx->onCancel([current, live] {
        live->cancel();
        current->complete(Outcome{Wake::Cancelled, {}});
    });

    try {
        const QList<Json> rows = co_await source->fetchRows(ctx->table, ctx->filter);
        if (ctx->cancelled()) co_return;
        ctx->deliver(rows);
    } catch (const std::exception &e) {
        if (ctx->cancelled()) co_return;
        qInfo().noquote() << "[RobustStream] Initial fetch err on " + table + ": " + platform::errorText(e);
    } catch (...) {
        if (ctx->cancelled()) co_return;
        qInfo().noquote() << "[RobustStream] Initial fetch err on " + table + ": " +
                                 platform::errorText(std::current_exception());
    }

    while (!ctx->cancelled()) {
        // Each round gets its own waiter, so a late callback of an earlier subscription completes
        // the old one and cannot end this wait.
        Waiter waiter;
        *current = waiter;
        *live = source->watchRows(ctx->table, ctx->filter)
                                          .listen(
                                              [ctx, waiter](QList<Json> rows) {
                                                  if (waiter.isCompleted()) return;
                                                  try {
                                                      ctx->deliver(rows);
                                                  } catch (...) {
                                                      waiter.complete(Outcome{
                                                          Wake::Failed, platform::errorText(std::current_exception())});
                                                  }
                                              },
                                              [waiter](std::exception_ptr error) {
                                                  waiter.complete(Outcome{Wake::Failed, platform::errorText(error)});
                                              },
                                              [waiter] { waiter.complete(Outcome{Wake::Done, {}}); });
        const Outcome outcome = co_await waiter.future();
        // Stop listening before polling or subscribing again, so that two lists do not deliver
        // side by side.
        live->cancel();
        if (ctx->cancelled() || outcome.wake == Wake::Cancelled) co_return;
        if (outcome.wake == Wake::Done) continue;

        qInfo().noquote() << "[RobustStream] Realtime err on " + table + ": " + outcome.message +
                                 ". Falling back to poll 10s.";
        // With the default 5000 ms this is wait, read, wait, read: the second read starts about 10
        // s after the failure, then the loop subscribes again.
        for (int i = 0; i < 2; ++i) {
            co_await pause(current, ctx->options.pollWaitMs);
            if (ctx->cancelled()) co_return;
            co_await quietRead(ctx, source);
            if (ctx->cancelled()) co_return;
        }
    }
}

QCoro::Task<std::optional<QString>> PrefsStoreIdSource::preference(QString key) {
    Prefs *prefs = co_await Prefs::instance();
    co_return prefs->getString(key);
}

namespace {
// Created on first use, so it does not depend on the initialisation order of static objects. The
// reference lets setStoreIdSource assign through it.
std::shared_ptr<StoreIdSource> &installedSource() {
    static std::shared_ptr<StoreIdSource> source = std::make_shared<PrefsStoreIdSource>();
    return source;
}
} // namespace

void setStoreIdSource(std::shared_ptr<StoreIdSource> source) {
    installedSource() = source ? std::move(source) : std::make_shared<PrefsStoreIdSource>();
}

std::shared_ptr<StoreIdSource> storeIdSource() { return installedSource(); }

} // namespace platform::backend
