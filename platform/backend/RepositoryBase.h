#pragma once
// What every repository shares: the back-end client, the current store and the robust row stream.
// Free functions (sb(), storeId(), robustStream(), storeRowStream()) and the same as protected members of
// RepositoryBase for repositories that derive from it.
//
// robustStream(table, store, convert): reads the store's rows of the table once, then follows the table's
// live list filtered by store; when that fails it prints "[RobustStream] Realtime err on …", reads twice
// more 5 s apart and subscribes again; a live list that ends is subscribed again at once. Cancelling the
// listener stops everything; a wait or read in progress ends without emitting. robustStream(table,
// RowFilter{column, value}, convert) does the same for the rows whose column equals the value (a column that
// names one store's slice, e.g. "<store>/<day>", so a table that grows is not read whole).
//
// storeRowStream(table, convert) is a repository's "watch" on top of it: with no current store one empty
// result and the end; otherwise the robust stream of the current store (storeRowStream(table, filterFor,
// convert): of the slice filterFor(store) names).
#include "platform/async/Stream.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/StoreIdSource.h"

#include <velico/Json.h>

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace platform::backend {

// The shared client; throws ClientUnavailable when start-up could not create it.
BackendClient &sb();

// The current store id: the preference "auth_store_id", else the legacy "store_id"; read anew on every call.
QCoro::Task<std::optional<QString>> storeId();

// The rows a robust stream follows: those whose `column` equals `value`.
struct RowFilter {
    QString column;
    QString value;

    static RowFilter store(QString storeId) { return {QStringLiteral("store_id"), std::move(storeId)}; }
};

// The two back-end operations a robust row stream uses (tests replace them).
class RowSource {
public:
    virtual ~RowSource() = default;
    // All columns of the table's rows that match the filter.
    virtual QCoro::Task<QList<Json>> fetchRows(QString table, RowFilter filter) = 0;
    // The live list of those rows (primary key "id", filtered by the server).
    virtual platform::Stream<QList<Json>> watchRows(QString table, RowFilter filter) = 0;
};

// The REST reads and table streams of `client` (nullptr: the shared client, looked up at each use).
std::shared_ptr<RowSource> backendRowSource(BackendClient *client = nullptr);

struct RobustStreamOptions {
    int pollWaitMs = 5000;              // each of the two waits after a realtime failure
    std::shared_ptr<RowSource> source;  // null: backendRowSource()

    // Process-wide defaults (tests shorten the waits or swap the source).
    static RobustStreamOptions &defaults();
};

namespace detail {
struct RobustContext {
    QString table;
    RowFilter filter;
    RobustStreamOptions options;
    // Converts and emits; throws when the conversion fails.
    std::function<void(const QList<Json> &)> deliver;
    std::function<bool()> cancelled;
    std::function<void(std::function<void()>)> onCancel;
};
QCoro::Task<> runRobustStream(std::shared_ptr<RobustContext> context);
} // namespace detail

template <typename T>
platform::Stream<T> robustStream(QString table, RowFilter filter, std::function<T(const QList<Json> &)> convert,
                                 RobustStreamOptions options = RobustStreamOptions::defaults()) {
    return platform::Stream<T>([table, filter, convert, options](StreamSink<T> sink) {
        auto context = std::make_shared<detail::RobustContext>();
        context->table = table;
        context->filter = filter;
        context->options = options;
        context->deliver = [sink, convert](const QList<Json> &rows) { sink.add(convert(rows)); };
        context->cancelled = [sink] { return sink.isCancelled(); };
        context->onCancel = [sink](std::function<void()> f) { sink.onCancel(std::move(f)); };
        detail::runRobustStream(context);
    });
}

template <typename T>
platform::Stream<T> robustStream(QString table, QString storeId, std::function<T(const QList<Json> &)> convert,
                                 RobustStreamOptions options = RobustStreamOptions::defaults()) {
    return robustStream<T>(std::move(table), RowFilter::store(std::move(storeId)), std::move(convert),
                           std::move(options));
}

namespace detail {
template <typename T>
QCoro::Task<> runStoreRowStream(StreamSink<T> sink, QString table, std::function<RowFilter(const QString &)> filterFor,
                                std::function<T(const QList<Json> &)> convert, RobustStreamOptions options) {
    const std::optional<QString> store = co_await storeId();
    if (sink.isCancelled()) co_return;
    if (!store) {
        sink.add(T{});
        sink.close();
        co_return;
    }
    auto inner = std::make_shared<platform::Subscription>();
    *inner = robustStream<T>(table, filterFor(*store), convert, options)
                 .listen([sink](T value) { sink.add(std::move(value)); },
                         [sink](std::exception_ptr e) { sink.addError(e); }, [sink] { sink.close(); });
    sink.onCancel([inner] { inner->cancel(); });
}
} // namespace detail

// A repository's live list of the current store's rows of a table: with no store one empty result (T{})
// and the end, without any request; otherwise everything robustStream emits for that store.
template <typename T>
platform::Stream<T> storeRowStream(QString table, std::function<T(const QList<Json> &)> convert,
                                   RobustStreamOptions options = RobustStreamOptions::defaults()) {
    return platform::Stream<T>([table, convert, options](StreamSink<T> sink) {
        detail::runStoreRowStream<T>(sink, table, &RowFilter::store, convert, options);
    });
}

// The same for one slice of the current store's rows: the rows matching filterFor(store id).
template <typename T>
platform::Stream<T> storeRowStream(QString table, std::function<RowFilter(const QString &)> filterFor,
                                   std::function<T(const QList<Json> &)> convert,
                                   RobustStreamOptions options = RobustStreamOptions::defaults()) {
    return platform::Stream<T>([table, filterFor, convert, options](StreamSink<T> sink) {
        detail::runStoreRowStream<T>(sink, table, filterFor, convert, options);
    });
}

class RepositoryBase {
protected:
    static BackendClient &sb() { return platform::backend::sb(); }
    static QCoro::Task<std::optional<QString>> storeId() { return platform::backend::storeId(); }
    template <typename T>
    static platform::Stream<T> robustStream(QString table, QString storeId,
                                            std::function<T(const QList<Json> &)> convert) {
        return platform::backend::robustStream<T>(std::move(table), std::move(storeId), std::move(convert));
    }
    template <typename T>
    static platform::Stream<T> robustStream(QString table, RowFilter filter,
                                            std::function<T(const QList<Json> &)> convert) {
        return platform::backend::robustStream<T>(std::move(table), std::move(filter), std::move(convert));
    }
    template <typename T>
    static platform::Stream<T> storeRowStream(QString table, std::function<T(const QList<Json> &)> convert) {
        return platform::backend::storeRowStream<T>(std::move(table), std::move(convert));
    }
    template <typename T>
    static platform::Stream<T> storeRowStream(QString table, std::function<RowFilter(const QString &)> filterFor,
                                              std::function<T(const QList<Json> &)> convert) {
        return platform::backend::storeRowStream<T>(std::move(table), std::move(filterFor), std::move(convert));
    }
};

} // namespace platform::backend
