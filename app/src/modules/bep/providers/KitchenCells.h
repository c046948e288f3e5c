#pragma once
// The kitchen display's shared cells. Each follows the current store: a store switch rebuilds the feeds, so
// nothing of the previous store is shown, and the ready announcer keeps its announced tickets per store.
#include "modules/bep/rules/KitchenRules.h"

#include "core/models/VoidNoticeModel.h"
#include "core/providers/KitchenProviders.h"
#include "platform/state/State.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

namespace app::bep {

// The store's active tickets with their lines: the one feed the tables page shares (core/providers).
using app::kitchenTicketsProvider;
// The store's void notices of the last 30 minutes, newest first.
extern const platform::state::StreamProvider<QList<VoidNoticeModel>> voidNoticesProvider;
// "all", "nong" or "nuoc"; kept for the run.
extern const platform::state::StateProvider<QString> stationFilterProvider;
// Today's figures, read again whenever the active list changes; the last figures stay while it reads.
extern const platform::state::StreamProvider<KitchenStats> kitchenStatsProvider;

// The ready announcer is core's kitchenReadyStreamProvider (the tables page shows its notices).

} // namespace app::bep
