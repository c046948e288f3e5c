#pragma once
// The report screen's month revenue: the current local month's revenue (1st of this month to the 1st of the next,
// local midnights). It also follows today's figures, so a sale, the header's refresh and midnight update it.
// Dropped when nothing watches it.
#include "platform/state/State.h"

namespace app {

extern const platform::state::FutureProvider<double> _monthRevProvider;

} // namespace app
