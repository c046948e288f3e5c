#pragma once
// What the parts of BanRepository share: the client, the current store and calls that survive a lost answer.
#include "platform/backend/QueryBuilder.h"

#include <velico/Json.h>

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace platform::backend {
class BackendClient;
}

namespace app::ban::detail {

platform::backend::BackendClient &clientOf(platform::backend::BackendClient *client);

// The current store (an empty id counts as none).
QCoro::Task<std::optional<QString>> currentStore();
// The current store, or the error "Chưa chọn quán".
QCoro::Task<QString> requireStore();

// Runs the request; when no answer came (connection lost, time-out) sends it again, up to `retries` more times.
// Only for requests that are safe to repeat (same ids).
QCoro::Task<Json> executeWithRetry(platform::backend::QueryBuilder query, int retries);

// A back-end function call, retried like above.
QCoro::Task<Json> callFunction(platform::backend::BackendClient *client, QString name, Json args, int retries);

} // namespace app::ban::detail
