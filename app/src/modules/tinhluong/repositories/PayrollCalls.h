#pragma once
// What the payroll repositories share: the current store, calls of the payroll functions and the words of
// their refusals, and the developer line of a failed read.
#include "platform/backend/BackendClient.h"
#include "platform/errors/AppError.h"

#include <velico/Json.h>

#include <QString>
#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>

namespace app::tinhluong {

platform::AppError noStore();
// The current store, an empty id counted as none.
QCoro::Task<std::optional<QString>> currentPayrollStore();
// The current store, or "Chưa chọn quán".
QCoro::Task<QString> requirePayrollStore();

// Rethrows a back-end refusal (4xx) as AppError: the server's own Vietnamese message, or for a refusal of
// row security "Bạn không có quyền quản lý bảng lương của quán này". Other failures go on unchanged.
[[noreturn]] void rethrowPayrollFailure(std::exception_ptr error);

// Calls a payroll function through `client` (nullptr: the shared client); refusals as above.
QCoro::Task<Json> callPayrollFunction(QString name, Json args, platform::backend::BackendClient *client = nullptr);

// Prints "[TinhLuong] <what> error: <text>" (or with another tag) for a failure that is passed on.
void printFailure(const char *what, std::exception_ptr error, const char *tag = "[TinhLuong]");

inline Json textJson(const QString &s) { return Json(s.toStdString()); }

} // namespace app::tinhluong
