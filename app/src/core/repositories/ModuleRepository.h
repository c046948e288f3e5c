#pragma once
// The store's active modules: the settings row "module_config_v2" (a JSON list of module keys in display order).
// Four modules (pos, chamcong, tinhluong, log_viewer) are always active: a read appends any of them that is
// missing. The per-device legacy list "module_configs_v1" is moved into the settings table on the first read
// for a store that has no list yet.
//
// A list that cannot be read (failed request, value that is not a JSON list of texts) fails getAll, activate and
// deactivate with the error: nothing is written over a list that could not be read. activate and deactivate
// change the stored list in one back-end statement, so changes made at the same moment are all kept.
#include "core/modules/ModuleConfig.h"
#include "platform/backend/RepositoryBase.h"

#include <QStringList>
#include <optional>

namespace app {

class ModuleRepository : protected platform::backend::RepositoryBase {
public:
    static constexpr const char *kSettingsKey = "module_config_v2";
    static constexpr const char *kLegacyPrefsKey = "module_configs_v1";

    // Active modules in display order (order = index), then the inactive ones in catalogue order
    // (order = catalogue order + 100). Without a store: the catalogue with its default activations.
    QCoro::Task<QList<ModuleConfig>> getAll() const;
    // Appends `key` to the active list (no change when it is there). Without a store: nothing.
    QCoro::Task<> activate(QString key) const;
    // Removes `key` from the active list. Without a store: nothing.
    QCoro::Task<> deactivate(QString key) const;

    // The stored list, or none when the store has none. Throws when it cannot be read.
    QCoro::Task<std::optional<QStringList>> _fetchActiveIds(QString storeId) const;
    // Stores the list; false (and a printed line) when the write failed.
    QCoro::Task<bool> _saveActiveIds(QString storeId, QStringList keys) const;
    // The legacy per-device list's active keys, or ["pos"].
    QCoro::Task<QStringList> _migrateFromSharedPrefs() const;

    // The answer of getAll for a stored list (unknown keys skipped, their positions still counted).
    static QList<ModuleConfig> buildAnswer(const QStringList &activeKeys);
    // Decodes a stored value; throws AppError when it is not a JSON list of texts.
    static QStringList decodeKeys(const QString &value);
    static QString encodeKeys(const QStringList &keys);

private:
    QCoro::Task<> change(QString key, bool active) const;
};

} // namespace app
