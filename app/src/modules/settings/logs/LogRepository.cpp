/*
 * Reads and clears a store's log rows through two server functions and one filtered query. Each
 * method is a self-contained coroutine with no shared state, and passes the store both as data and
 * as the request's store. Replies of an unexpected shape become an empty list or zero, while
 * exceptions pass through to the caller.
 */
#include "modules/settings/logs/LogRepository.h"

#include "core/repositories/StoreCalls.h"
#include "platform/backend/BackendClient.h"

namespace app::logs {

using platform::backend::BackendClient;
using platform::backend::QueryBuilder;

namespace {
Json textJson(const QString &s) { return Json(s.toStdString()); }
} // namespace

QCoro::Task<QStringList> LogRepository::fetchStaffNames(QString storeId) {
    Json args = Json::object();
    args["p_store_id"] = storeId.toStdString();
    const Json answer = co_await rows::callFunctionIn(storeId, QStringLiteral("app_log_staff_names"), args);
    // Entries that are not strings are skipped, and a reply that is not an array gives an empty
    // list.
    QStringList names;
    if (answer.is_array())
        for (const Json &n : answer)
            if (n.is_string()) names << QString::fromStdString(n.get<std::string>());
    co_return names;
}

QCoro::Task<QList<Json>> LogRepository::fetchLogs(LogQuery query) {
    // The builder is changed in place by each call below, which is why the optional filters can be
    // added without reassigning it.
    QueryBuilder q = BackendClient::instance().from(QStringLiteral("app_logs"));
    q.select().eq(QStringLiteral("store_id"), textJson(query.storeId));
    q.gte(QStringLiteral("created_at"), textJson(query.from)).lte(QStringLiteral("created_at"), textJson(query.to));
    // An unset filter adds no condition, so rows with any value in that column match.
    if (query.level) q.eq(QStringLiteral("level"), textJson(*query.level));
    if (query.tag) q.eq(QStringLiteral("tag"), textJson(*query.tag));
    if (query.staffName) q.eq(QStringLiteral("staff_name"), textJson(*query.staffName));
    // The limit cuts the ordered result: of 2500 matching rows, 1000 come back. Narrowing the
    // window or filters is the way to reach the others.
    q.order(QStringLiteral("created_at")).limit(kLimit);
    q.header("x-store-id", query.storeId.toUtf8());
    const Json answer = co_await q.execute();
    QList<Json> rows;
    if (answer.is_array())
        for (const Json &r : answer) rows << r;
    co_return rows;
}

QCoro::Task<int> LogRepository::clearLogs(QString storeId) {
    Json args = Json::object();
    args["p_store_id"] = storeId.toStdString();
    const Json answer = co_await rows::callFunctionIn(storeId, QStringLiteral("clear_store_logs"), args);
    // Zero can also mean that the reply was not an integer, not just that there was nothing to
    // remove.
    co_return answer.is_number_integer() ? answer.get<int>() : 0;
}

} // namespace app::logs
