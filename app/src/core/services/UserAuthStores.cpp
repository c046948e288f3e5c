// UserAuthService: creating, joining and selecting stores, and the account's first membership.
#include "core/services/AuthErrors.h"
#include "core/services/StoreAuthService.h"
#include "core/services/UserAuthService.h"
#include "core/services/SupabaseService.h"
#include "platform/backend/BackendClient.h"
#include "platform/errors/AppError.h"
#include "platform/facades/Prefs.h"

#include <QDebug>

namespace app {

using platform::Prefs;
using platform::backend::BackendClient;
using platform::backend::BackendError;
using platform::backend::NetworkError;

namespace {

// Checks the row itself before its field, so a null or scalar row gets a message of its own. Both
// failures throw and are left to the caller to turn into a result or a log line.
QString requiredText(const Json &obj, const char *key) {
    if (!obj.is_object()) throw std::runtime_error("dòng không hợp lệ");
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_string()) throw std::runtime_error(std::string("thiếu trường ") + key);
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

// Accepts a complete row or throws at the first missing field; no field gets a default. It serves
// both the login answer and the my_memberships rows, so a change in the expected fields affects
// both.
StoreMembership membershipFromJson(const Json &row) {
    StoreMembership m;
    m.storeId = requiredText(row, "store_id");
    m.name = requiredText(row, "name");
    m.storeCode = requiredText(row, "store_code");
    m.role = requiredText(row, "role");
    auto owner = row.find("is_owner");
    // Only a JSON boolean is accepted; 1 or "true" throws, so the owner flag is never guessed from
    // another type.
    if (owner == row.end() || !owner->is_boolean()) throw std::runtime_error("thiếu trường is_owner");
    m.isOwner = owner->get<bool>();
    return m;
}

// One bad row fails the whole list rather than being skipped, so callers never work with a partial
// list. An empty array gives an empty list, and the row order is kept, which fetchStoreMembership
// relies on when it takes the first.
QList<StoreMembership> membershipsFromJson(const Json &rows) {
    QList<StoreMembership> out;
    if (!rows.is_array()) throw std::runtime_error("danh sách quán không hợp lệ");
    for (const Json &row : rows) out.append(membershipFromJson(row));
    return out;
}

// Runs in a fixed order: the back end creates the store, the preferences make it the current one,
// and then its default data is seeded under the new id. An empty name is turned away before any
// call.
QCoro::Task<CreateStoreResult> UserAuthService::createStore(QString storeName, QString ownerUserId) {
    BackendClient *db = _db();
    if (!db) co_return CreateStoreResult::error(SupabaseService::kNoServerMessage);
    const QString name = storeName.trimmed();
    if (name.isEmpty()) co_return CreateStoreResult::error(QStringLiteral("Vui lòng nhập tên quán."));
    try {
        // Store and owner membership are written together; a code that is taken is replaced by a new one there.
        const Json args = {{"p_name", name.toStdString()},
                           {"p_store_code", _generateCode().toStdString()},
                           {"p_owner_user_id", ownerUserId.toStdString()}};
        const Json row = co_await db->rpc(QStringLiteral("create_store"), args).execute();
        // The code is read from the answer because the back end may have replaced the one
        // suggested in the call. Role and owner flag are set here, since the creator is the
        // store's owner.
        const StoreMembership m{requiredText(row, "id"), requiredText(row, "name"), requiredText(row, "store_code"),
                                QStringLiteral("owner"), true};
        Prefs *prefs = co_await Prefs::instance();
        co_await _applyMembershipToPrefs(prefs, m);
        // The new store's default data (categories, settings, roles); its failures never reach this result.
        co_await StoreAuthService::seedDefaults(db, m.storeId);
        // The arguments go code, id, name, whereas StoreMembership starts with the id. All three
        // are strings, so the compiler would not notice a swap.
        co_return CreateStoreResult::success(m.storeCode, m.storeId, m.name);
    } catch (const NetworkError &) {
        co_return CreateStoreResult::error(SupabaseService::kNoServerMessage);
    } catch (const BackendError &e) {
        co_return CreateStoreResult::error(QStringLiteral("Lỗi: ") + e.message());
    } catch (const std::exception &e) {
        co_return CreateStoreResult::error(QStringLiteral("Lỗi: ") + platform::errorText(e));
    }
}

// The typed code is trimmed and upper-cased to match the form _generateCode produces, so " vl-ab2c
// " is looked up as VL-AB2C. The VL- prefix is not added and must be typed.
QCoro::Task<CreateStoreResult> UserAuthService::joinStoreByCode(QString codeInput, QString userId) {
    BackendClient *db = _db();
    if (!db) co_return CreateStoreResult::error(SupabaseService::kNoServerMessage);
    const QString code = codeInput.trimmed().toUpper();
    if (code.isEmpty()) co_return CreateStoreResult::error(QStringLiteral("Vui lòng nhập mã quán."));
    try {
        const Json args = {{"p_code", code.toStdString()}, {"p_user_id", userId.toStdString()}};
        const Json answer = co_await db->rpc(QStringLiteral("join_store_by_code"), args).execute();
        const QString result = velico::jsonString(answer, "result");
        if (result == QLatin1String("not_found"))
            co_return CreateStoreResult::error(QStringLiteral("Mã quán \"") + code +
                                               QStringLiteral("\" không tồn tại.\nVui lòng kiểm tra lại hoặc hỏi chủ quán."));
        if (result == QLatin1String("locked"))
            co_return CreateStoreResult::error(QStringLiteral("Quán này đã bị khóa hoặc ngừng hoạt động."));
        if (result == QLatin1String("already_member"))
            co_return CreateStoreResult::error(QStringLiteral("Bạn đã là thành viên của quán này rồi."));
        // Only joined leads on to the preferences. An unknown or missing result throws here, so no
        // membership is saved for an answer this code does not understand.
        if (result != QLatin1String("joined")) throw std::runtime_error("câu trả lời không hợp lệ");
        // The code saved is the cleaned-up input, not a field of the answer. Someone who joins by
        // code is recorded as a waiter without the owner flag.
        const StoreMembership m{requiredText(answer, "store_id"), requiredText(answer, "name"), code,
                                QStringLiteral("waiter"), false};
        Prefs *prefs = co_await Prefs::instance();
        co_await _applyMembershipToPrefs(prefs, m);
        co_return CreateStoreResult::success(code, m.storeId, m.name);
    } catch (const NetworkError &) {
        co_return CreateStoreResult::error(SupabaseService::kNoServerMessage);
    } catch (const BackendError &e) {
        // The attempt limit is reported with its own text, ahead of the general database error.
        if (isTooManyAttempts(e)) co_return CreateStoreResult::error(tooManyAttemptsText(e));
        co_return CreateStoreResult::error(QStringLiteral("Lỗi database: ") + e.message());
    } catch (const std::exception &e) {
        co_return CreateStoreResult::error(QStringLiteral("Lỗi: ") + platform::errorText(e));
    }
}

// Makes the store current on this device only: nothing is sent to the back end, and the membership
// is saved as given. The user keys and the token stay as they are.
QCoro::Task<> UserAuthService::selectStore(StoreMembership membership) {
    Prefs *prefs = co_await Prefs::instance();
    co_await _applyMembershipToPrefs(prefs, membership);
}

// Takes the first store in the back end's order. An empty result can mean no client, no membership
// or a failed read, and only the failed read is logged.
QCoro::Task<std::optional<StoreMembership>> UserAuthService::fetchStoreMembership(QString userId) {
    // fetchStoreMemberships throws without a client, so returning early keeps that case from being
    // logged as an error.
    if (!_db()) co_return std::nullopt;
    try {
        const QList<StoreMembership> all = co_await fetchStoreMemberships(userId);
        if (all.isEmpty()) co_return std::nullopt;
        co_return all.front();
    } catch (const std::exception &e) {
        qInfo().noquote() << "[UserAuthService] fetchStoreMembership error: " + platform::errorText(e);
        co_return std::nullopt;
    }
}

// Reads the whole list and searches it, since the call can filter by user only. Ids are compared
// exactly, including letter case. An empty result alone does not prove that the user was removed
// from the store.
QCoro::Task<std::optional<StoreMembership>> UserAuthService::fetchStoreMembership(QString userId, QString storeId) {
    if (!_db()) co_return std::nullopt;
    try {
        const QList<StoreMembership> all = co_await fetchStoreMemberships(userId);
        for (const StoreMembership &m : all)
            if (m.storeId == storeId) co_return m;
        co_return std::nullopt;
    } catch (const std::exception &e) {
        qInfo().noquote() << "[UserAuthService] fetchStoreMembership error: " + platform::errorText(e);
        co_return std::nullopt;
    }
}

// Throws instead of returning an empty list, so a caller can tell a failed read from an account
// without stores. Both fetchStoreMembership overloads catch this; a direct caller has to do so
// itself.
QCoro::Task<QList<StoreMembership>> UserAuthService::fetchStoreMemberships(QString userId) {
    BackendClient *db = _db();
    if (!db) throw platform::AppError(SupabaseService::kNoServerMessage);
    const Json args = {{"p_user_id", userId.toStdString()}};
    const Json rows = co_await db->rpc(QStringLiteral("my_memberships"), args).execute();
    co_return membershipsFromJson(rows);
}

// Removes nine of the keys in sessionKeys. The three auth_user_ keys, device_id and the token are
// left out on purpose of the list, and the client's token is not touched, so the user can go on to
// select another store without signing in again.
QCoro::Task<> UserAuthService::forgetStore() {
    Prefs *prefs = co_await Prefs::instance();
    static const QStringList keys = {QStringLiteral("auth_store_id"), QStringLiteral("auth_store_name"),
                                     QStringLiteral("auth_store_code"), QStringLiteral("auth_role"),
                                     QStringLiteral("auth_is_owner"), QStringLiteral("store_id"),
                                     QStringLiteral("store_code"), QStringLiteral("store_name"),
                                     QStringLiteral("device_role")};
    for (const QString &key : keys) co_await prefs->remove(key);
}

} // namespace app
