/*
 * Finds the current store for the payroll repositories, calls payroll functions on the server and
 * words their refusals. callPayrollFunction awaits the call and hands an exception to
 * rethrowPayrollFailure, which turns a refusal into an AppError the user can read.
 * requirePayrollStore rests on currentPayrollStore and throws where that one answers nullopt.
 */
#include "modules/tinhluong/repositories/PayrollCalls.h"

#include "core/repositories/RepositoryHelpers.h"
#include "platform/backend/BackendError.h"
#include "platform/backend/RepositoryBase.h"

#include <QDebug>

namespace app::tinhluong {

using platform::backend::BackendError;

platform::AppError noStore() { return platform::AppError(QStringLiteral("Chưa chọn quán")); }

QCoro::Task<std::optional<QString>> currentPayrollStore() {
    const std::optional<QString> raw = co_await platform::backend::storeId();
    co_return rows::usableStore(raw);
}

QCoro::Task<QString> requirePayrollStore() {
    const std::optional<QString> store = co_await currentPayrollStore();
    if (!store) throw noStore();
    co_return *store;
}

void rethrowPayrollFailure(std::exception_ptr error) {
    // Throwing again inside the try sorts the failure by its type: what is not a BackendError
    // matches no handler and leaves as it came.
    try {
        std::rethrow_exception(error);
    } catch (const BackendError &e) {
        if (!e.isRefusal()) throw; // no answer
        // The back end's texts for refusals by grants and row security (no text of the function's own).
        const bool rowSecurity = e.message() == QStringLiteral("Bạn không có quyền thực hiện thao tác này.") ||
                                 e.message() == QStringLiteral("Bạn không có quyền ghi dữ liệu này của quán.") ||
                                 e.message().startsWith(QLatin1String("new row violates")) ||
                                 e.message().startsWith(QLatin1String("permission denied"));
        // Code and text must both match. A 42501 with a text of the function's own goes on to the
        // next check and reaches the user as written; an empty message, or a row security text
        // under another code, ends at the bare throw and keeps its BackendError type.
        if (e.code() == QLatin1String("42501") && rowSecurity)
            throw platform::AppError(QStringLiteral("Bạn không có quyền quản lý bảng lương của quán này"));
        if (!e.message().isEmpty() && !rowSecurity) throw platform::AppError(e.message());
        throw;
    }
}

QCoro::Task<Json> callPayrollFunction(QString name, Json args, platform::backend::BackendClient *client) {
    auto call = (client ? *client : platform::backend::sb()).rpc(name, args);
    try {
        const Json answer = co_await call.execute();
        co_return answer;
    } catch (...) {
        rethrowPayrollFailure(std::current_exception());
    }
}

void printFailure(const char *what, std::exception_ptr error, const char *tag) {
    qInfo().noquote()
        << QStringLiteral("%1 %2 error: %3").arg(QLatin1String(tag), QLatin1String(what), platform::errorText(error));
}

} // namespace app::tinhluong
