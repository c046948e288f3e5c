#pragma once
// The module keys a member's role may open on the dashboard, one cell per store and role. Every bump of
// permsVersionProvider reads them again.
//
//   auto key = StoreRoleKey{storeId, session.role};
//   c.watch(this, _staffPermsProvider(key), [this](const AsyncValue<QStringList> &v) { … });
#include "platform/state/State.h"

#include <QHashFunctions>
#include <QString>
#include <QStringList>

namespace app::dashboard {

struct StoreRoleKey {
    QString storeId;
    QString role;  // the session's raw role

    bool operator==(const StoreRoleKey &) const = default;
    // The family's order (store, then role).
    bool operator<(const StoreRoleKey &o) const {
        return storeId != o.storeId ? storeId < o.storeId : role < o.role;
    }
};

inline size_t qHash(const StoreRoleKey &key, size_t seed = 0) {
    return qHashMulti(seed, key.storeId, key.role);
}

extern const platform::state::Family<StoreRoleKey, platform::state::FutureProvider<QStringList>> _staffPermsProvider;

} // namespace app::dashboard
