/*
 * Resolves the current store and runs back-end functions for the repositories. Both call variants
 * build their request and pass it to run, the one place where a refusal is turned into an
 * AppError.
 */
#include "core/repositories/StoreCalls.h"

#include "core/repositories/RepositoryHelpers.h"
#include "platform/backend/BackendError.h"
#include "platform/backend/RepositoryBase.h"
#include "platform/errors/AppError.h"

namespace app::rows {

using platform::backend::BackendError;

QCoro::Task<std::optional<QString>> currentStore() {
    const std::optional<QString> stored = co_await platform::backend::storeId();
    co_return usableStore(stored);
}

QCoro::Task<QString> requireStore() {
    const std::optional<QString> store = co_await currentStore();
    if (!store) throw platform::AppError(QStringLiteral("Chưa chọn quán"));
    co_return *store;
}

namespace {

QCoro::Task<Json> run(platform::backend::QueryBuilder call) {
    try {
        const Json answer = co_await call.execute();
        co_return answer;
    } catch (const BackendError &e) {
        // A refusal without a message is rethrown as it came, because an AppError made from it
        // would show the user an empty reason.
        if (e.isRefusal() && !e.message().isEmpty()) throw platform::AppError(e.message());
        throw;
    }
}

} // namespace

QCoro::Task<Json> callFunction(QString name, Json args, platform::backend::BackendClient *client) {
    auto call = (client ? *client : platform::backend::sb()).rpc(name, std::move(args));
    const Json answer = co_await run(std::move(call));
    co_return answer;
}

QCoro::Task<Json> callFunctionIn(QString store, QString name, Json args, platform::backend::BackendClient *client) {
    auto call = (client ? *client : platform::backend::sb()).rpc(name, std::move(args));
    // The header is set on this one request, so the client's default store stays as it is for
    // other calls.
    call.header("x-store-id", store.toUtf8());
    const Json answer = co_await run(std::move(call));
    co_return answer;
}

// Takes any JSON value: an answer that is null or an array gives none, so callers need not check
// its type first.
std::optional<QString> textMember(const Json &object, const char *key) {
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

} // namespace app::rows
