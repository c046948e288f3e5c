#pragma once
// A service without fields or operations; the main shell reads its cell once after its first frame.
#include "platform/state/State.h"

#include <memory>

namespace app {

class EventBridgeService {};

inline const platform::state::Provider<std::shared_ptr<EventBridgeService>> eventBridgeProvider(
    [](platform::state::Ref ref) {
        auto service = std::make_shared<EventBridgeService>();
        ref.onDispose([] {});
        return service;
    },
    {.name = "eventBridgeProvider"});

} // namespace app
