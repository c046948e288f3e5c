#pragma once
// A service without fields or operations; the main shell reads its cell once after its first frame.
#include "platform/state/State.h"

#include <memory>

namespace app {

class EventBridgeService {};

extern const platform::state::Provider<std::shared_ptr<EventBridgeService>> eventBridgeProvider;

} // namespace app
