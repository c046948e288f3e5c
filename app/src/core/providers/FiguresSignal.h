#pragma once
// The signal that the current store's figures changed on the back end, whichever device changed them:
//   salesFiguresChangedProvider    — sales and voids (today's figures, the month, the report's sales tabs);
//   cashBookFiguresChangedProvider — the cash book's sums (the report's finance figures), for every member who
//                                    may read them, also one who may not read the cash book's rows.
// The figure cells watch them and read again, keeping their last value meanwhile. StoreFiguresWatch (the shell)
// raises them from the store's feed, once per burst of changes; a page raises them when it is shown again, and
// the report's refresh raises both.
//
//   ProviderContainer::instance().notifier(figuresSignalProvider).raise(FigureKinds::sales);
#include "platform/state/State.h"

#include <QtGlobal>

namespace app {

struct FigureKinds {
    bool sales = false;
    bool cashBook = false;

    static constexpr FigureKinds all() { return {true, true}; }
    bool any() const { return sales || cashBook; }
};

struct FiguresSignal {
    quint64 sales = 0;
    quint64 cashBook = 0;
    bool operator==(const FiguresSignal &) const = default;
};

class FiguresSignalNotifier : public platform::state::Notifier<FiguresSignal> {
public:
    FiguresSignal build() override { return {}; }
    // Raises the signal of each kind named (its watchers read again).
    void raise(FigureKinds kinds);
};

extern const platform::state::NotifierProvider<FiguresSignalNotifier> figuresSignalProvider;
extern const platform::state::Provider<quint64> salesFiguresChangedProvider;
extern const platform::state::Provider<quint64> cashBookFiguresChangedProvider;

} // namespace app
