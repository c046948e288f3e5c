#pragma once
// Small helpers the payroll live tests share.
#include "platform/backend/BackendClient.h"
#include "platform/backend/BackendError.h"
#include "platform/errors/AppError.h"
#include "support/Async.h"

#include <velico/Json.h>

#include <functional>

namespace payrolllive {

// The text of what `fn` throws ("<no error>" when it throws nothing).
inline QString failureOf(const std::function<void()> &fn) {
    try {
        fn();
    } catch (const std::exception &e) {
        return platform::errorText(e);
    }
    return QStringLiteral("<no error>");
}

// The HTTP status of a refused request (0 when it succeeds).
inline int statusOf(QCoro::Task<Json> task) {
    try {
        testsupport::runSync(std::move(task));
    } catch (const platform::backend::BackendError &e) {
        return e.status();
    }
    return 0;
}

inline Json rowsOf(platform::backend::BackendClient &client, const QString &table) {
    auto q = client.from(table);
    q.select();
    return testsupport::runSync(q.execute());
}

inline QCoro::Task<Json> call(platform::backend::BackendClient *client, QString function, Json args) {
    auto q = client->rpc(function, args);
    const Json answer = co_await q.execute();
    co_return answer;
}

} // namespace payrolllive
