#pragma once
// The one signal that a role's permissions changed: an integer from 0. The staff screen bumps it when a
// permission change reaches the member's device; cells that hold module permissions watch it and read again.
//
//   int before = ProviderContainer::instance().notifier(permsVersionProvider).bump();   // value is before + 1
#include "platform/state/State.h"

namespace app {

class PermsVersionNotifier : public platform::state::Notifier<int> {
public:
    int build() override { return 0; }
    // Adds one; returns the value it had before.
    int bump();
};

extern const platform::state::NotifierProvider<PermsVersionNotifier> permsVersionProvider;

} // namespace app
