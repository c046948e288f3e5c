/*
 * Reads and changes the ordered list of module keys that a store keeps as JSON text in one
 * `app_settings` row. getAll loads that row, falls back to the legacy device list when there is
 * none, adds missing always-on keys, writes back what it changed and hands the keys to
 * buildAnswer. activate and deactivate run getAll first, then let a back-end function alter the
 * stored list. A list that cannot be read stops this path with an exception before anything is
 * written.
 */
#include "core/repositories/ModuleRepository.h"

#include "core/repositories/RepositoryHelpers.h"
#include "platform/errors/AppError.h"
#include "platform/facades/Prefs.h"

#include <QDebug>

namespace app {

namespace {
const QString kTable = QStringLiteral("app_settings");
std::string s(const QString &q) { return q.toStdString(); }
} // namespace

QStringList ModuleRepository::decodeKeys(const QString &value) {
    // With exceptions turned off, malformed text gives a discarded value, so it ends in the same
    // AppError as valid JSON that is not an array.
    const Json parsed = Json::parse(value.toStdString(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array())
        throw platform::AppError(QStringLiteral("Danh sách module không hợp lệ"));
    QStringList keys;
    for (const Json &item : parsed) {
        // One entry that is not text fails the whole list; skipping it would let a later save drop
        // it for good.
        if (!item.is_string()) throw platform::AppError(QStringLiteral("Danh sách module không hợp lệ"));
        keys << QString::fromStdString(item.get<std::string>());
    }
    return keys;
}

QString ModuleRepository::encodeKeys(const QStringList &keys) {
    Json list = Json::array();
    for (const QString &k : keys) list.push_back(s(k));
    return QString::fromStdString(list.dump());
}

QList<ModuleConfig> ModuleRepository::buildAnswer(const QStringList &activeKeys) {
    QList<ModuleConfig> out;
    // The index counts unknown keys too: if the second of three keys is not in the catalogue, the
    // other two get orders 0 and 2.
    for (int i = 0; i < activeKeys.size(); ++i)
        if (const auto m = catalogModule(activeKeys[i])) out << m->copyWith(i, true);
    for (const ModuleConfig &m : moduleCatalog())
        if (!activeKeys.contains(m.id)) out << m.copyWith(m.order + 100, false);
    return out;
}

QCoro::Task<std::optional<QStringList>> ModuleRepository::_fetchActiveIds(QString storeId) const {
    try {
        auto query = sb().from(kTable);
        query.select(QStringLiteral("value"))
            .eq(QStringLiteral("store_id"), Json(s(storeId)))
            .eq(QStringLiteral("key"), Json(kSettingsKey))
            .maybeSingle();
        const Json row = co_await query.execute();
        // No row or a null value means the store has no list yet, which sends getAll to the legacy
        // list. A value of another type throws instead, so it is not mistaken for a missing list
        // and overwritten.
        if (!row.is_object()) co_return std::nullopt;
        const auto it = row.find("value");
        if (it == row.end() || it->is_null()) co_return std::nullopt;
        if (!it->is_string()) throw platform::AppError(QStringLiteral("Danh sách module không hợp lệ"));
        co_return decodeKeys(QString::fromStdString(it->get<std::string>()));
    } catch (const std::exception &e) {
        qInfo().noquote() << "[ModuleRepo] _fetchActiveIds error: " + platform::errorText(e);
        throw;
    }
}

QCoro::Task<bool> ModuleRepository::_saveActiveIds(QString storeId, QStringList keys) const {
    try {
        Json row = Json::object();
        row["id"] = s(rows::newId());
        row["store_id"] = s(storeId);
        row["key"] = kSettingsKey;
        row["value"] = s(encodeKeys(keys));
        platform::backend::UpsertOptions options;
        // Conflicts are matched on store and key, so saving again replaces the store's list
        // instead of adding a second row.
        options.onConflict = QStringLiteral("store_id,key");
        auto query = sb().from(kTable);
        query.upsert(std::move(row), options);
        co_await query.execute();
        co_return true;
    } catch (const std::exception &e) {
        qInfo().noquote() << "[ModuleRepo] _saveActiveIds error: " + platform::errorText(e);
        // Failure is reported by value so that getAll can still answer with the keys it has in
        // hand.
        co_return false;
    }
}

QCoro::Task<QStringList> ModuleRepository::_migrateFromSharedPrefs() const {
    QStringList keys;
    try {
        platform::Prefs *prefs = co_await platform::Prefs::instance();
        const std::optional<QString> legacy = prefs->getString(QString::fromLatin1(kLegacyPrefsKey));
        if (legacy) {
            const Json parsed = Json::parse(legacy->toStdString(), nullptr, false);
            if (!parsed.is_discarded() && parsed.is_array()) {
                for (const Json &item : parsed) {
                    if (!item.is_object()) continue;
                    const auto active = item.find("is_active");
                    const auto id = item.find("id");
                    if (active == item.end() || !active->is_boolean() || !active->get<bool>()) continue;
                    if (id == item.end() || !id->is_string()) continue;
                    keys << QString::fromStdString(id->get<std::string>());
                }
            }
        }
    } catch (...) {
        // Drops keys gathered before the failure, so the fallback below applies and not a partial
        // list.
        keys.clear();
    }
    if (keys.isEmpty()) co_return QStringList{QStringLiteral("pos")};
    qInfo().noquote() << QStringLiteral("[ModuleRepo] Migrated %1 active modules from SharedPrefs").arg(keys.size());
    co_return keys;
}

QCoro::Task<QList<ModuleConfig>> ModuleRepository::getAll() const {
    const std::optional<QString> store = rows::usableStore(co_await storeId());
    if (!store) co_return moduleCatalog();

    const std::optional<QStringList> stored = co_await _fetchActiveIds(*store);  // throws: nothing is written
    QStringList keys;
    if (stored) {
        keys = *stored;
    } else {
        keys = co_await _migrateFromSharedPrefs();
        // The legacy copy goes only after the save succeeded; after a failed save it stays for a
        // later read to try again. A failed removal is ignored because the list is already stored.
        if (co_await _saveActiveIds(*store, keys)) {
            platform::Prefs *prefs = co_await platform::Prefs::instance();
            try {
                co_await prefs->remove(QString::fromLatin1(kLegacyPrefsKey));
            } catch (...) {
            }
        }
    }
    bool appended = false;
    for (const QString &key : alwaysActiveModuleKeys()) {
        if (!keys.contains(key)) {
            keys << key;
            appended = true;
        }
    }
    // The result is ignored: if this write fails, the answer still includes the added keys, and
    // the next read appends them again.
    if (appended) co_await _saveActiveIds(*store, keys);
    co_return buildAnswer(keys);
}

QCoro::Task<> ModuleRepository::change(QString key, bool active) const {
    const std::optional<QString> store = rows::usableStore(co_await storeId());
    if (!store) co_return;
    // Makes sure the store has a list (legacy move, always-on modules); fails when it cannot be read.
    co_await getAll();
    Json args = Json::object();
    args["p_store_id"] = s(*store);
    args["p_key"] = s(key);
    args["p_active"] = active;
    try {
        auto call = sb().rpc(QStringLiteral("change_active_module"), std::move(args));
        co_await call.execute();
    } catch (const std::exception &e) {
        qInfo().noquote() << "[ModuleRepo] _saveActiveIds error: " + platform::errorText(e);
        throw;
    }
}

QCoro::Task<> ModuleRepository::activate(QString key) const { co_await change(std::move(key), true); }

QCoro::Task<> ModuleRepository::deactivate(QString key) const { co_await change(std::move(key), false); }

} // namespace app
