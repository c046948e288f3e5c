/*
 * Lists, counts, sends and settles payslip disputes. Reads and the insert go straight to the
 * table, while answering and dismissing run through server functions. Each method copies m_client
 * into a local before its first wait and uses only that copy afterwards. The reads print a failure
 * and pass it on unchanged; the writes turn a refusal into an AppError.
 */
#include "modules/tinhluong/repositories/PayrollDisputeRepository.h"

#include "core/repositories/RepositoryHelpers.h"
#include "core/services/UserAuthService.h"
#include "modules/tinhluong/repositories/PayrollCalls.h"

namespace app::tinhluong {

QCoro::Task<QList<Json>> PayrollDisputeRepository::fetchDisputes(QString recordId) {
    platform::backend::BackendClient *client = m_client; // the repository may be gone after a wait
    try {
        platform::backend::OrderOptions newestFirst;
        newestFirst.ascending = false;
        // PostgreSQL puts nulls first in a descending order unless told otherwise; false moves
        // rows without a time to the end.
        newestFirst.nullsFirst = false;
        auto query = (client ? *client : sb()).from(QStringLiteral("payroll_disputes"));
        query.select()
            .eq(QStringLiteral("record_id"), textJson(recordId))
            .order(QStringLiteral("created_at"), newestFirst);
        const QList<Json> rowsRead = co_await rows::readAll(query);
        co_return rowsRead;
    } catch (...) {
        printFailure("fetchDisputes", std::current_exception());
        throw;
    }
}

namespace {

// Counts on the server: head() asks for no rows, so the number comes from result.count alone, and
// an answer without a count gives 0. `client` is dereferenced at once, so callers replace a null
// one with the shared client first.
QCoro::Task<int> openCount(platform::backend::BackendClient *client, QString column, QString value) {
    auto query = client->from(QStringLiteral("payroll_disputes"));
    query.select(QStringLiteral("id"))
        .eq(column, textJson(value))
        .eq(QStringLiteral("status"), Json("open"))
        .count()
        .head();
    const platform::backend::QueryResult result = co_await query.executeWithCount();
    co_return int(result.count.value_or(0));
}

} // namespace

QCoro::Task<int> PayrollDisputeRepository::countOpenInStore() {
    platform::backend::BackendClient *client = m_client;
    try {
        const std::optional<QString> store = co_await currentPayrollStore();
        if (!store) co_return 0;
        const int n = co_await openCount(client ? client : &sb(), QStringLiteral("store_id"), *store);
        co_return n;
    } catch (...) {
        printFailure("countOpenInStore", std::current_exception());
        throw;
    }
}

QCoro::Task<int> PayrollDisputeRepository::countOpenForRecord(QString recordId) {
    platform::backend::BackendClient *client = m_client;
    try {
        const int n = co_await openCount(client ? client : &sb(), QStringLiteral("record_id"), recordId);
        co_return n;
    } catch (...) {
        printFailure("countOpenForRecord", std::current_exception());
        throw;
    }
}

QCoro::Task<Json> PayrollDisputeRepository::sendDispute(PayrollRecordModel record, QString field, QString message) {
    platform::backend::BackendClient *client = m_client;
    const QString text = message.trimmed();
    // Checked before the first wait, so a message of blanks costs no request. "  Thiếu 2 giờ  "
    // passes and is sent as "Thiếu 2 giờ".
    if (text.isEmpty()) throw platform::AppError(QStringLiteral("Vui lòng mô tả vấn đề"));
    const std::optional<QString> store = co_await currentPayrollStore();
    const std::optional<SessionData> session = co_await UserAuthService::getCurrentSession();
    Json row = Json::object();
    // A missing store or session does not stop the send here; the column goes out as null and the
    // server has the last word.
    row["store_id"] = store ? textJson(*store) : Json(nullptr);
    row["record_id"] = textJson(record.id);
    row["user_id"] = session && !session->userId.isEmpty() ? textJson(session->userId) : Json(nullptr);
    row["staff_name"] = textJson(record.staffName);
    row["field"] = textJson(field);
    row["message"] = textJson(text);
    auto insert = (client ? *client : sb()).from(QStringLiteral("payroll_disputes"));
    // select().single() makes the insert answer the stored row, so the caller also gets columns
    // that are not sent here, such as the status.
    insert.insert(row).select().single();
    // Only the insert is covered: failures of the store and session reads above leave with their
    // own type.
    try {
        const Json stored = co_await insert.execute();
        co_return stored;
    } catch (...) {
        rethrowPayrollFailure(std::current_exception());
    }
}

QCoro::Task<Json> PayrollDisputeRepository::answerDispute(QString disputeId, QString reply) {
    platform::backend::BackendClient *client = m_client;
    const QString text = reply.trimmed();
    // Whether the dispute is still open is not checked here. That refusal comes from the server
    // function and arrives as an AppError through callPayrollFunction.
    if (text.isEmpty()) throw platform::AppError(QStringLiteral("Vui lòng nhập nội dung phản hồi"));
    Json args = Json::object();
    args["p_dispute_id"] = textJson(disputeId);
    args["p_reply"] = textJson(text);
    const Json answer = co_await callPayrollFunction(QStringLiteral("answer_payroll_dispute"), args, client);
    co_return answer;
}

QCoro::Task<Json> PayrollDisputeRepository::dismissDispute(QString disputeId) {
    platform::backend::BackendClient *client = m_client;
    Json args = Json::object();
    args["p_dispute_id"] = textJson(disputeId);
    const Json answer = co_await callPayrollFunction(QStringLiteral("dismiss_payroll_dispute"), args, client);
    co_return answer;
}

} // namespace app::tinhluong
