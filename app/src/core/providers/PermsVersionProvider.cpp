/*
 * Raises an integer cell by one per call, so the cells watching it see a new value.
 */
#include "core/providers/PermsVersionProvider.h"

namespace app {

int PermsVersionNotifier::bump() {
    const int before = state();
    setState(before + 1);
    return before;
}

const platform::state::NotifierProvider<PermsVersionNotifier> permsVersionProvider({.name = "permsVersionProvider"});

} // namespace app
