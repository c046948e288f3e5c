#pragma once
// The shell's cells: the current tab, the bottom-bar slots stored on this device, and the member's open shift.
#include "core/providers/SessionProvider.h"
#include "platform/state/State.h"

#include <velico/Json.h>

#include <QList>
#include <optional>

namespace app {

// The current tab (0–14); kept for the run, so a new shell opens on the last tab.
extern const platform::state::StateProvider<int> navTabProvider;

// The four bottom-bar slots of this device ("nav_slots_v2", the numbers joined with ",").
class NavSlotsNotifier : public platform::state::AsyncNotifier<QList<int>> {
public:
    static constexpr const char *kPrefsKey = "nav_slots_v2";
    static QList<int> defaultSlots() { return {0, 1, 2, 11}; }
    // What the shell and the slot picker use while the first read is loading.
    static QList<int> loadingSlots() { return {0, 1, 2, 6}; }
    // Four numbers, or the default (unparsable pieces are dropped; any other count gives the default).
    static QList<int> parse(const std::optional<QString> &stored);

    QCoro::Task<QList<int>> build() override;
    // Publishes the new slots at once, then writes them; writes run in the order the updates were made.
    QCoro::Task<> updateSlot(int index, int tab);

    struct WriteQueue {
        std::optional<QString> pending;
        bool writing = false;
    };

private:
    std::shared_ptr<WriteQueue> m_writes = std::make_shared<WriteQueue>();
};

extern const platform::state::AsyncNotifierProvider<NavSlotsNotifier> navSlotsProvider;

// The member's open shift in the current store ({id, clock_in}), or none. Any failed read counts as none.
// Dropped when nothing watches it; the time clock invalidates it after each clock-in and clock-out.
using OpenShift = std::optional<Json>;
QCoro::Task<OpenShift> readOpenShift(std::optional<SessionData> session);
extern const platform::state::FutureProvider<OpenShift> openShiftCCProvider;

} // namespace app
