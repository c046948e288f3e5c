/*
 * Keeps one counter per kind of figure and gives each its own cell, so watchers depend on a single
 * kind.
 */
#include "core/providers/FiguresSignal.h"

namespace app {

void FiguresSignalNotifier::raise(FigureKinds kinds) {
    if (!kinds.any()) return;
    // Only the named counters move: from sales 4 and cashBook 2, raising sales gives 5 and 2, and
    // the cash book cell still returns 2.
    FiguresSignal next = state();
    if (kinds.sales) ++next.sales;
    if (kinds.cashBook) ++next.cashBook;
    setState(next);
}

const platform::state::NotifierProvider<FiguresSignalNotifier> figuresSignalProvider({.name = "figuresSignalProvider"});

const platform::state::Provider<quint64>
    salesFiguresChangedProvider([](platform::state::Ref ref) { return ref.watch(figuresSignalProvider).sales; },
                                {.name = "salesFiguresChangedProvider"});

const platform::state::Provider<quint64>
    cashBookFiguresChangedProvider([](platform::state::Ref ref) { return ref.watch(figuresSignalProvider).cashBook; },
                                   {.name = "cashBookFiguresChangedProvider"});

} // namespace app
