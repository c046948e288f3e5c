/*
 * Defines the provider that creates an EventBridgeService, an object without state, and hands it
 * out as a shared pointer.
 */
#include "core/services/EventBridgeService.h"

namespace app {

const platform::state::Provider<std::shared_ptr<EventBridgeService>> eventBridgeProvider(
    [](platform::state::Ref ref) {
        auto service = std::make_shared<EventBridgeService>();
        ref.onDispose([] {});
        return service;
    },
    {.name = "eventBridgeProvider"});

} // namespace app
