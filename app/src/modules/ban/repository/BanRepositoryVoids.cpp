// BanRepository: cancelling and reducing sent items and cancelling a table, each one back-end function.
#include "modules/ban/repository/BanRepository.h"

#include "core/repositories/RepositoryHelpers.h"
#include "modules/ban/repository/BanBackend.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/BackendError.h"

namespace app::ban {

using platform::backend::BackendClient;
using rows::text;
using rows::textOrNull;

namespace {

// Keeps order and duplicates as given; an empty list becomes an empty JSON array, not null.
Json idList(const QStringList &ids) {
    Json list = Json::array();
    for (const QString &id : ids) list.push_back(text(id));
    return list;
}

// Shared path of the four void operations: one back-end call, then the answer turned into a
// VoidOutcome. A failure of the call passes through as an exception.
QCoro::Task<VoidOutcome> call(BackendClient *client, QString function, Json args, int retries) {
    const Json answer = co_await detail::callFunction(client, std::move(function), std::move(args), retries);
    co_return VoidOutcome::fromMap(answer);
}

} // namespace

// Lenient on purpose of callers that need only part of it: an answer that is not an object gives a
// default outcome, and a field that is missing or of another type stays at its empty or default
// value.
VoidOutcome VoidOutcome::fromMap(const Json &answer) {
    VoidOutcome o;
    if (!answer.is_object()) return o;
    auto textOf = [&answer](const char *key) {
        return answer.contains(key) && answer[key].is_string() ? QString::fromStdString(answer[key].get<std::string>())
                                                                : QString();
    };
    o.id = textOf("id");
    o.approvedById = textOf("approved_by_user_id");
    o.approvedByName = textOf("approved_by_name");
    if (answer.contains("amount") && answer["amount"].is_number()) o.amount = answer["amount"].get<double>();
    return o;
}

// The request id comes from the caller and stays the same across the retries made here. A caller
// that tries again after an error should pass the same id, and a new one only for a new
// cancellation.
QCoro::Task<VoidOutcome> BanRepository::cancelSessionItem(QString requestId, QStringList itemIds, QString reason,
                                                          bool deductAsLoss, std::optional<QString> approvalId) const {
    Json args = Json::object();
    args["p_request_id"] = text(requestId);
    args["p_item_ids"] = idList(itemIds);
    args["p_reason"] = text(reason);
    args["p_deduct_loss"] = deductAsLoss;
    args["p_approval_id"] = textOrNull(approvalId);
    return call(m_client, QStringLiteral("cancel_session_item"), std::move(args), m_intervals.retries);
}

QCoro::Task<VoidOutcome> BanRepository::reduceSentItem(QString requestId, QStringList itemIds, int newQuantity,
                                                       QString reason, bool deductAsLoss,
                                                       std::optional<QString> approvalId) const {
    Json args = Json::object();
    args["p_request_id"] = text(requestId);
    args["p_item_ids"] = idList(itemIds);
    // The quantity that should remain, not a step as in changeSessionItemQty, so sending it twice
    // asks for the same end state.
    args["p_new_qty"] = newQuantity;
    args["p_reason"] = text(reason);
    args["p_deduct_loss"] = deductAsLoss;
    args["p_approval_id"] = textOrNull(approvalId);
    return call(m_client, QStringLiteral("reduce_sent_item"), std::move(args), m_intervals.retries);
}

// Takes the session as a whole, so no item ids are sent, and unlike the two calls above it has no
// loss flag.
QCoro::Task<VoidOutcome> BanRepository::cancelTableSession(QString requestId, QString sessionId, QString reason,
                                                           std::optional<QString> approvalId) const {
    Json args = Json::object();
    args["p_request_id"] = text(requestId);
    args["p_session_id"] = text(sessionId);
    args["p_reason"] = text(reason);
    args["p_approval_id"] = textOrNull(approvalId);
    return call(m_client, QStringLiteral("cancel_table_session"), std::move(args), m_intervals.retries);
}

// Uses the same back-end function as closeSession but adds a request id, which goes along
// unchanged on a repeat; that is why retries are passed here and 0 there.
QCoro::Task<VoidOutcome> BanRepository::closeSessionApproved(QString requestId, QString sessionId,
                                                             std::optional<QString> approvalId,
                                                             std::optional<QString> commitment) const {
    Json args = Json::object();
    args["p_session_id"] = text(sessionId);
    args["p_request_id"] = text(requestId);
    args["p_approval_id"] = textOrNull(approvalId);
    // The key is left out entirely when there is no commitment, while a missing approval is sent
    // as null.
    if (commitment) args["p_reason"] = text(*commitment);
    return call(m_client, QStringLiteral("close_table_session"), std::move(args), m_intervals.retries);
}

// Rethrows the stored exception to learn its type, the only way to look inside an exception_ptr.
// The null check matters, since rethrowing a null pointer is undefined. Errors other than
// BackendError give false.
bool closeNeedsApproval(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const platform::backend::BackendError &e) {
        return e.status() == 428;
    } catch (...) {
    }
    return false;
}

// Narrower than closeNeedsApproval: it is true only if the status is 428 and the hint also holds
// cooking as the boolean true. A hint {"cooking":true} gives true; {"cooking":"true"} or no hint
// object gives false.
bool closeFindsCooking(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const platform::backend::BackendError &e) {
        if (e.status() != 428) return false;
        const Json &raw = e.hint();
        // The hint may arrive as an object or as a string holding JSON text. Parsing with
        // exceptions off turns bad text into a discarded value, which the object check below
        // rejects.
        const Json hint = raw.is_string() ? Json::parse(raw.get<std::string>(), nullptr, false) : raw;
        if (!hint.is_object()) return false;
        const auto cooking = hint.find("cooking");
        return cooking != hint.end() && cooking->is_boolean() && cooking->get<bool>();
    } catch (...) {
    }
    return false;
}

} // namespace app::ban
