// StaffService: canonical roles, action permissions and module permissions of a role.
#include "core/models/StoreRole.h"
#include "core/services/staff/StaffService.h"
#include "core/services/staff/StaffCalls.h"
#include "core/services/staff/StaffSyncService.h"
#include "core/utils/NameText.h"
#include "platform/backend/BackendClient.h"
#include "platform/errors/AppError.h"

#include <QDebug>

namespace app {

using namespace staffcalls;

using platform::backend::BackendClient;

namespace {

// Composed first, so a role typed with combining marks finds its keywords.
QString lowerTrimmed(const QString &role) { return nameKey(role).toLower().trimmed(); }

// One keyword found anywhere in the text is enough, even inside a longer word, so callers decide
// ties by the order in which they test their groups. The text must already be lower case, since
// the keywords are and the search is case-sensitive.
bool containsAny(const QString &text, std::initializer_list<const char16_t *> words) {
    for (const char16_t *w : words)
        if (text.contains(QString::fromUtf16(w))) return true;
    return false;
}

// Keeps the first occurrence of each key and the order of the rest: a, b, a gives a, b. The linear
// search suits lists as short as the permission keys.
QStringList uniqueKeys(const QStringList &keys) {
    QStringList out;
    for (const QString &k : keys)
        if (!out.contains(k)) out.append(k);
    return out;
}

// Elements that are not strings are dropped silently, so ["pos", 3, null] gives only "pos".
// Callers check that the value is an array before they come here.
QStringList jsonTextList(const Json &array) {
    QStringList out;
    for (const Json &v : array)
        if (v.is_string()) out.append(QString::fromStdString(v.get<std::string>()));
    return out;
}

// A missing or non-string value gives an empty string. That is not valid JSON, so
// getActionPermissions then reports the row as unreadable instead of taking it for an empty
// permission list.
QString settingText(const Json &row) {
    const auto it = row.find("value");
    return it != row.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// The setting keys `prefix` + the role in the forms the role may be stored in (storedNameForms).
Json keyForms(const QString &prefix, const QString &role) {
    Json out = Json::array();
    for (const QString &form : storedNameForms(role)) out.push_back(s(prefix + form));
    return out;
}

// Of the rows read under the forms of one name, the one stored composed (what a save writes now), else the first;
// null for none.
Json composedFirst(const Json &rows, const char *column, const QString &name) {
    if (!rows.is_array() || rows.empty()) return nullptr;
    // For settings, `name` is the whole key with its prefix, for store roles just the role name;
    // both are composed before the comparison.
    const std::string wanted = s(nameKey(name));
    for (const Json &row : rows)
        if (row.is_object() && row.value(column, Json()) == wanted) return row;
    // Only rows stored under another form of the name are left, so the first one stands in rather
    // than the role looking unconfigured.
    return rows.front();
}

// The row of setting `prefix` + role in the store, stored under any form of the role's name; null for none.
QCoro::Task<Json> roleSetting(BackendClient *db, QString storeId, QString prefix, QString role, bool storeHeader) {
    // All stored forms are asked for in a single request, so several rows can come back for one
    // role; composedFirst then picks one.
    platform::backend::QueryBuilder query = db->from(QStringLiteral("app_settings"));
    query.select(QStringLiteral("key,value"))
        .eq(QStringLiteral("store_id"), s(storeId))
        .in(QStringLiteral("key"), keyForms(prefix, role));
    // The header names the store for this request alone and leaves the client's own default header
    // as it is.
    if (storeHeader) query.header("x-store-id", storeId.toUtf8());
    const Json rows = co_await query.execute();
    co_return composedFirst(rows, "key", prefix + role);
}

// The fire-and-forget save that completes a cashier's stored keys; a refusal is only printed.
QCoro::Task<> completeCashierPerms(QStringList keys, QString role, QString storeId) {
    // Nobody awaits this task, so an exception leaving it would reach no one. setActionPermissions
    // has already printed the error before rethrowing. The arguments are taken by value because
    // the caller finishes while the save may still be running.
    try {
        co_await StaffService::setActionPermissions(keys, role, storeId);
    } catch (...) {
    }
}

} // namespace

const QStringList &allActionPermissionKeys() {
    static const QStringList keys = {QStringLiteral("pos.cancel_bill"),   QStringLiteral("pos.apply_discount"),
                                     QStringLiteral("pos.edit_price"),    QStringLiteral("pos.view_history"),
                                     QStringLiteral("pos.checkout"),      QStringLiteral("ban.manage_structure"),
                                     QStringLiteral("kho.edit_quantity"), QStringLiteral("kho.delete_item"),
                                     QStringLiteral("finance.view_all"),  QStringLiteral("report.view")};
    return keys;
}

const QStringList &allRoleModuleKeys() {
    static const QStringList keys = {
        QStringLiteral("pos"),     QStringLiteral("kho"),      QStringLiteral("kho_pro"),   QStringLiteral("ban"),
        QStringLiteral("kitchen"), QStringLiteral("finance"),  QStringLiteral("report"),    QStringLiteral("loyalty"),
        QStringLiteral("staff"),   QStringLiteral("chamcong"), QStringLiteral("tinhluong"), QStringLiteral("tarq_ops")};
    return keys;
}

// Maps a free-text role name to one of six fixed keys by the first keyword it contains. A name
// without a keyword comes back exactly as given, not trimmed or lowered, so callers must expect
// values outside the six.
QString StaffService::canonicalRole(const QString &role) {
    const QString r = lowerTrimmed(role);
    struct Rule {
        const char16_t *keyword;
        const char *canonical;
    };
    // The order decides when a name holds several keywords: "Quản lý kho" contains both "quản lý"
    // and "kho" and becomes "manager", because the manager rows come before the stock rows. Moving
    // a row can change the role, and so the permissions, of existing names.
    static const Rule rules[] = {
        {u"owner", "owner"},     {u"chủ quán", "owner"},  {u"chủ", "owner"},        {u"manager", "manager"},
        {u"quản lý", "manager"}, {u"cashier", "cashier"}, {u"thu ngân", "cashier"}, {u"quầy", "cashier"},
        {u"waiter", "waiter"},   {u"phục vụ", "waiter"},  {u"chạy bàn", "waiter"},  {u"kitchen", "kitchen"},
        {u"bếp", "kitchen"},     {u"stock", "stock"},     {u"kho", "stock"},
    };
    for (const Rule &rule : rules)
        if (r.contains(QString::fromUtf16(rule.keyword))) return QString::fromLatin1(rule.canonical);
    return role;
}

// Works on the role as typed, not on its canonical key, and so knows words canonicalRole lacks:
// "Trưởng ca" has no canonical key but gets all ten actions here. Cashier words are tested first,
// so "Trưởng quầy" gets only the three cashier actions. Waiter, kitchen and unknown names get
// none.
QStringList StaffService::guessDefaultPermsForRole(const QString &role) {
    const QString r = lowerTrimmed(role);
    if (containsAny(r, {u"thu ngân", u"cashier", u"quầy"}))
        return {QStringLiteral("pos.apply_discount"), QStringLiteral("pos.view_history"),
                QStringLiteral("pos.checkout")};
    if (containsAny(r, {u"quản lý", u"manager", u"trưởng", u"giám sát"})) return allActionPermissionKeys();
    if (containsAny(r, {u"kho", u"stock", u"tồn kho"})) return {QStringLiteral("kho.edit_quantity")};
    return {};
}

// Compares exactly, so the argument has to go through canonicalRole first: "Quản lý" itself would
// get an empty list. A manager gets nine of the twelve modules, without loyalty, staff and
// chamcong.
QStringList StaffService::builtInModules(const QString &canonical) {
    if (canonical == QLatin1String("owner")) return allRoleModuleKeys();
    if (canonical == QLatin1String("manager"))
        return {QStringLiteral("pos"),    QStringLiteral("kho"),       QStringLiteral("kho_pro"),
                QStringLiteral("ban"),    QStringLiteral("kitchen"),   QStringLiteral("finance"),
                QStringLiteral("report"), QStringLiteral("tinhluong"), QStringLiteral("tarq_ops")};
    if (canonical == QLatin1String("cashier"))
        return {QStringLiteral("pos"), QStringLiteral("ban"), QStringLiteral("tarq_ops")};
    if (canonical == QLatin1String("waiter"))
        return {QStringLiteral("ban"), QStringLiteral("kitchen"), QStringLiteral("tarq_ops")};
    if (canonical == QLatin1String("kitchen")) return {QStringLiteral("kitchen"), QStringLiteral("tarq_ops")};
    if (canonical == QLatin1String("stock"))
        return {QStringLiteral("kho"), QStringLiteral("kho_pro"), QStringLiteral("tarq_ops")};
    return {};
}

QCoro::Task<QStringList> StaffService::getActionPermissions(QString storeId, QString role) {
    const QString canon = canonicalRole(role);
    // The owner flag is handled by the caller; a role that maps to "owner" without it is not the owner.
    if (canon == QLatin1String("manager")) co_return allActionPermissionKeys();
    // Without a client there is nothing to read, so the guess is the answer; this is not treated
    // as a failed read, which throws.
    BackendClient *db = _db();
    if (!db) co_return guessDefaultPermsForRole(role);
    QStringList keys;
    try {
        // The role's list under its name however its accents were typed (a save writes the composed key).
        const Json row = co_await roleSetting(db, storeId, QStringLiteral("action_perms_"), role, false);
        // No row means the role was never configured. A stored empty array is different: it means
        // no actions and does not bring back the guess.
        if (row.is_null()) co_return guessDefaultPermsForRole(role);
        // With exceptions turned off, the parser returns a discarded value for bad text, so bad
        // JSON and JSON that is not an array meet in the one check below.
        const Json value = Json::parse(settingText(row).toStdString(), nullptr, false);
        if (value.is_discarded() || !value.is_array())
            throw platform::AppError(QStringLiteral("Quyền đã lưu của vai trò không đọc được."));
        keys = uniqueKeys(jsonTextList(value));
    } catch (const std::exception &e) {
        qInfo().noquote() << "[StaffService] getActionPermissions error: " + platform::errorText(e);
        throw;
    }
    // A cashier can always check out, even when the stored list lacks it. For example, a stored
    // ["pos.view_history"] returns pos.view_history and pos.checkout, and the longer list is saved
    // for the next read.
    if (canon == QLatin1String("cashier") && !keys.contains(QLatin1String("pos.checkout"))) {
        keys.append(QStringLiteral("pos.checkout"));
        // Not awaited: the caller gets its list without waiting for the write, and a failed write
        // does not spoil the read. The next read then finds the key still missing and tries again.
        completeCashierPerms(keys, role, storeId);
    }
    co_return keys;
}

// Saves the whole list, then logs it, then tells the other devices. The order matters: a device
// that reacts to the broadcast reads the permissions again and must find the new row.
QCoro::Task<> StaffService::setActionPermissions(QStringList keys, QString role, QString storeId,
                                                 QString changedByUserId, BackendClient *client) {
    BackendClient *db = _db(client);
    // Both cases end quietly, with no save, log or broadcast; the caller cannot tell them from a
    // completed save.
    if (!db || role == QLatin1String("owner")) co_return;
    const QStringList unique = uniqueKeys(keys);
    Json array = Json::array();
    for (const QString &k : unique) array.push_back(s(k));
    try {
        // The array is stored as JSON text in a string value, which is the form settingText and
        // the parse in getActionPermissions expect back.
        const Json row = {
            {"store_id", s(storeId)}, {"key", s(QStringLiteral("action_perms_") + role)}, {"value", array.dump()}};
        // One row per store and key: a second save for the same role replaces the list instead of
        // adding a row.
        platform::backend::UpsertOptions onKey{.onConflict = QStringLiteral("store_id,key")};
        co_await db->from(QStringLiteral("app_settings")).upsert(row, onKey).execute();
    } catch (const std::exception &e) {
        // Nothing was saved: no log line, no broadcast, and the caller hears of it.
        qInfo().noquote() << "[StaffService] setActionPermissions error: " + platform::errorText(e);
        throw;
    }
    const Json detail = {{"role", s(role)}, {"actions", array}};
    // There is no target user, because the change concerns a whole role. _logPermChange swallows
    // its own failures, so a lost log line does not stop the broadcast.
    co_await _logPermChange(QStringLiteral("action_perm_change"), changedByUserId, detail, storeId, std::nullopt,
                            client);
    StaffSyncService::broadcastPermsChanged(role, storeId, client);
}

// Looks in three places and takes the first that has a list: the modules of the store role, then
// the "perm_" setting, then the built-in list. Unlike getActionPermissions, it answers errors
// inside the try with the built-in list instead of rethrowing.
QCoro::Task<QStringList> StaffService::getModulePermissions(QString storeId, QString role) {
    const QString canon = canonicalRole(role);
    BackendClient *db = _db();
    if (!db) co_return builtInModules(canon);
    const QByteArray store = storeId.toUtf8(); // with each request; the client's default header is the session's
    try {
        // The store role named like the member's role, however the accents of either were typed.
        Json names = Json::array();
        for (const QString &form : storedNameForms(role)) names.push_back(s(form));
        const Json roleRows = co_await db->from(QStringLiteral("store_roles"))
                                  .select(QStringLiteral("name,modules"))
                                  .eq(QStringLiteral("store_id"), s(storeId))
                                  .in(QStringLiteral("name"), names)
                                  .header("x-store-id", store)
                                  .execute();
        const Json roleRow = composedFirst(roleRows, "name", role);
        if (roleRow.is_object()) {
            const Json &modules = roleRow.value("modules", Json());
            // An empty array is a real answer, a role without modules, and stops the search here.
            if (modules.is_array()) co_return jsonTextList(modules);
            // The column may also hold the list as JSON text. If modules is neither array nor
            // text, for example null, the search goes on to the setting.
            if (modules.is_string()) {
                const auto list = modulesFromJsonText(QString::fromStdString(modules.get<std::string>()));
                if (!list) throw platform::AppError(QStringLiteral("modules không hợp lệ"));
                co_return *list;
            }
        }
        const Json permRow = co_await roleSetting(db, storeId, QStringLiteral("perm_"), role, true);
        if (permRow.is_object()) {
            const auto list = modulesFromJsonText(settingText(permRow));
            if (!list) throw platform::AppError(QStringLiteral("perm_ không hợp lệ"));
            co_return *list;
        }
        co_return builtInModules(canon);
    } catch (const std::exception &e) {
        qInfo().noquote() << "[StaffService] getModulePermissions error: " + platform::errorText(e);
        co_return builtInModules(canon);
    }
}

} // namespace app
