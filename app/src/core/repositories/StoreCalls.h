#pragma once
// What repositories over the current store share: the store, or "Chưa chọn quán" for a write, and back-end
// functions whose refusals reach the user in their own words.
#include <velico/Json.h>

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace platform::backend {
class BackendClient;
}

namespace app::rows {

// The current store, an empty id counted as none.
QCoro::Task<std::optional<QString>> currentStore();
// The current store, or platform::AppError "Chưa chọn quán".
QCoro::Task<QString> requireStore();

// Calls a back-end function through `client` (nullptr: the shared client); a refusal (BackendError::isRefusal, with
// a message) becomes an AppError with that message alone (shown after "Lỗi: "), other failures (a 408 among them)
// pass on unchanged.
QCoro::Task<Json> callFunction(QString name, Json args, platform::backend::BackendClient *client = nullptr);
// The same for a named store: the request carries that store's "x-store-id", whatever the client's default is.
QCoro::Task<Json> callFunctionIn(QString store, QString name, Json args,
                                 platform::backend::BackendClient *client = nullptr);

// A text member of an object, or none (missing, null or not text).
std::optional<QString> textMember(const Json &object, const char *key);

} // namespace app::rows
