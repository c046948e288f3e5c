/*
 * Gives the repository's parts their client, their store and a retrying way to send requests.
 * callFunction builds one request and passes it to executeWithRetry, so each try repeats the same
 * name and arguments. Only a lost connection leads to another try; other errors go straight to the
 * caller.
 */
#include "modules/ban/repository/BanBackend.h"

#include "core/repositories/RepositoryHelpers.h"
#include "platform/backend/BackendError.h"
#include "platform/backend/RepositoryBase.h"
#include "platform/errors/AppError.h"

namespace app::ban::detail {

// A null pointer selects the shared client; a given one must outlive the reference returned here.
platform::backend::BackendClient &clientOf(platform::backend::BackendClient *client) {
    return client ? *client : platform::backend::sb();
}

QCoro::Task<std::optional<QString>> currentStore() {
    const std::optional<QString> stored = co_await platform::backend::storeId();
    co_return rows::usableStore(stored);
}

// Turns "no store" into an error the user can read, so callers can use the id without checking it.
QCoro::Task<QString> requireStore() {
    const std::optional<QString> store = co_await currentStore();
    if (!store) throw platform::AppError(QStringLiteral("Chưa chọn quán"));
    co_return *store;
}

// The query is taken by value so that it lives in the coroutine frame across every suspension and
// try.
QCoro::Task<Json> executeWithRetry(platform::backend::QueryBuilder query, int retries) {
    for (int attempt = 0;; ++attempt) {
        try {
            Json answer = co_await query.execute();
            co_return answer;
        } catch (const platform::backend::NetworkError &) {
            // With `retries` 2 the attempts are 0, 1 and 2, so the third network failure is
            // rethrown. Tries follow one another without a pause.
            if (attempt >= retries) throw;
        }
    }
}

QCoro::Task<Json> callFunction(platform::backend::BackendClient *client, QString name, Json args, int retries) {
    platform::backend::QueryBuilder call = clientOf(client).rpc(name, std::move(args));
    Json answer = co_await executeWithRetry(std::move(call), retries);
    co_return answer;
}

} // namespace app::ban::detail
