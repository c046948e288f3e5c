// UserAuthService: the manager quick PIN (set, presence, approval).
#include "core/permissions/OwnerOrManager.h"
#include "core/services/AuthErrors.h"
#include "core/services/UserAuthService.h"
#include "platform/backend/BackendClient.h"
#include "platform/errors/AppError.h"

#include <QDebug>

namespace app {

using platform::backend::BackendClient;
using platform::backend::BackendError;

// Both inputs matter: the owner flag can qualify someone whatever the role says, so callers must
// pass the flag and the role of the same membership.
bool UserAuthService::isEligibleApprover(const QString &role, bool isOwner) { return isOwnerOrManager(isOwner, role); }

// The digest is built from the phone of the stored session, while checkManagerQuickPin rebuilds it
// from the phone in each member's account row. A PIN can match only if the two phones are the same
// character for character. False covers a missing client, a missing session and a failed call;
// only the last is logged.
QCoro::Task<bool> UserAuthService::updateQuickPin(QString pin) {
    BackendClient *db = _db();
    if (!db) co_return false;
    const std::optional<SessionData> session = co_await getCurrentSession();
    if (!session) co_return false;
    try {
        const Json args = {{"p_pin_hash", _hashPassword(session->phone, pin).toStdString()}};
        co_await db->rpc(QStringLiteral("set_quick_pin"), args).execute();
        co_return true;
    } catch (const std::exception &e) {
        qInfo().noquote() << "[UserAuthService] updateQuickPin error: " + platform::errorText(e);
        co_return false;
    }
}

QCoro::Task<bool> UserAuthService::hasQuickPin() {
    BackendClient *db = _db();
    if (!db) co_return false;
    const std::optional<SessionData> session = co_await getCurrentSession();
    if (!session) co_return false;
    try {
        const Json answer = co_await db->rpc(QStringLiteral("has_quick_pin")).execute();
        // The type is tested first because get<bool> throws on null or another type. An unexpected
        // answer therefore counts as no PIN, without a log line.
        co_return answer.is_boolean() && answer.get<bool>();
    } catch (const std::exception &e) {
        qInfo().noquote() << "[UserAuthService] hasQuickPin error: " + platform::errorText(e);
        co_return false;
    }
}

// The result starts out blank and stays so when there is no client or the PIN matches nobody. A
// match fills approver and approvalId, an attempt limit fills refusal, and any other exception
// fills failure.
QCoro::Task<ManagerApprovalCheck> UserAuthService::checkManagerQuickPin(QString storeId, QString pin) {
    ManagerApprovalCheck check;
    BackendClient *db = _db();
    if (!db) co_return check;
    try {
        // The digest of each member's phone and the typed PIN; the back end compares them with the stored PINs
        // of the store's owners and managers, in membership order.
        platform::backend::QueryBuilder query = db->from(QStringLiteral("store_members"));
        // The account is read nested in each membership row because its phone is part of the
        // digest.
        query.select(QStringLiteral("user_id,user_accounts(id,phone)")).eq(QStringLiteral("store_id"), storeId.toStdString());
        const Json members = co_await query.execute();
        // Starting from an object keeps the argument {} rather than null when the store has no
        // usable members; the call is still made then.
        Json candidates = Json::object();
        if (members.is_array()) {
            for (const Json &m : members) {
                const Json account = m.value("user_accounts", Json());
                if (!account.is_object()) continue;
                const QString id = velico::jsonString(account, "id");
                if (id.isEmpty()) continue;
                const QString phone = velico::jsonString(account, "phone");
                // For account u1 with phone +84901234567 and typed PIN 1234, the entry is u1
                // mapped to the SHA-256 hex of "+84901234567:1234:" followed by the salt.
                candidates[id.toStdString()] = _hashPassword(phone, pin).toStdString();
            }
        }
        const Json args = {{"p_store_id", storeId.toStdString()}, {"p_candidates", candidates}};
        const Json answer = co_await db->rpc(QStringLiteral("verify_manager_quick_pin"), args).execute();
        if (answer.is_object()) {
            const QString name = velico::jsonString(answer, "name");
            check.approver = ManagerApproval{velico::jsonString(answer, "id"),
                                             name.isEmpty() ? QStringLiteral("Quản lý") : name};
            check.approvalId = velico::jsonString(answer, "approval_id");
        }
    } catch (const BackendError &e) {
        // An attempt limit is kept apart from other back-end errors so that the caller can show it
        // as a refusal rather than a fault.
        if (isTooManyAttempts(e))
            check.refusal = tooManyAttemptsText(e);
        else
            check.failure = platform::errorText(e);
        qInfo().noquote() << "[UserAuthService] verifyManagerQuickPin error: " + platform::errorText(e);
    } catch (const std::exception &e) {
        check.failure = platform::errorText(e);
        qInfo().noquote() << "[UserAuthService] verifyManagerQuickPin error: " + platform::errorText(e);
    }
    co_return check;
}

// Drops refusal, failure and approvalId, so an empty result can mean a wrong PIN, an attempt limit
// or a failed call. Use checkManagerQuickPin where the difference matters.
QCoro::Task<std::optional<ManagerApproval>> UserAuthService::verifyManagerQuickPin(QString storeId, QString pin) {
    const ManagerApprovalCheck check = co_await checkManagerQuickPin(storeId, pin);
    co_return check.approver;
}

} // namespace app
