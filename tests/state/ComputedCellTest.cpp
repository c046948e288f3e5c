// Computed and state cells: dependency tracking, change propagation, invalidation, families, cycles.
#include "platform/state/State.h"

#include <gtest/gtest.h>

using namespace platform::state;

namespace {

// Checks how cells in a container are built, cached and rebuilt when something they watch changes.
// Cells are built on first use, and a change spreads before set() or invalidate() returns, so the
// checks follow directly without any waiting. Counters captured by the build functions tell a
// rebuilt cell from a cached one. Most tests change a source cell and then compare both the value
// read and the number of builds; the later ones cover families, cycles, failed builds, overrides
// and scopes.
TEST(ComputedCell, RecomputesDependantsOnceAndInOrder) {
    ProviderContainer c;
    StateProvider<int> a([](Ref) { return 1; }, {.name = "a"});
    int bBuilds = 0, cBuilds = 0, dBuilds = 0;
    Provider<int> b([&](Ref ref) { ++bBuilds; return ref.watch(a) * 10; }, {.name = "b"});
    Provider<int> cc([&](Ref ref) { ++cBuilds; return ref.watch(a) + 1; }, {.name = "c"});
    // d depends on a through two paths; it must never see one updated and one stale.
    Provider<QString> d([&](Ref ref) {
        ++dBuilds;
        return QString::number(ref.watch(b)) + "/" + QString::number(ref.watch(cc));
    }, {.name = "d"});

    QStringList seen;
    // The last argument, true, asks for a call with the current value right away. There is no
    // earlier value then, so prev is null and is shown as "-".
    auto sub = c.listen(d, [&](const QString *prev, const QString &next) {
        seen << (prev ? *prev : QStringLiteral("-")) + " -> " + next;
    }, true);
    EXPECT_EQ(seen, QStringList{"- -> 10/2"});

    c.set(a, 2);
    // With a at 2, b gives 20 and cc gives 3. A half-updated pass would leave an extra entry such
    // as "20/2" or "10/3" in seen.
    EXPECT_EQ(seen, (QStringList{"- -> 10/2", "10/2 -> 20/3"}));
    EXPECT_EQ(c.read(d), "20/3");
    EXPECT_EQ(bBuilds, 2);
    EXPECT_EQ(cBuilds, 2);
    EXPECT_EQ(dBuilds, 2);

    c.update(a, [](int v) { return v + 1; });
    EXPECT_EQ(c.read(d), "30/4");
    EXPECT_EQ(dBuilds, 3);
}

TEST(ComputedCell, UnchangedValueStopsPropagation) {
    ProviderContainer c;
    StateProvider<int> n([](Ref) { return 2; });
    Provider<bool> even([&](Ref ref) { return ref.watch(n) % 2 == 0; });
    int labelBuilds = 0;
    Provider<QString> label([&](Ref ref) { ++labelBuilds; return ref.watch(even) ? QStringLiteral("chẵn") : QStringLiteral("lẻ"); });
    int heard = 0;
    // Without the extra true argument the current value is not reported, but listening still
    // builds the label once.
    auto sub = c.listen(label, [&](const QString &) { ++heard; });
    EXPECT_EQ(labelBuilds, 1);

    c.set(n, 4);  // still even: label neither rebuilt nor heard
    EXPECT_EQ(labelBuilds, 1);
    EXPECT_EQ(heard, 0);
    c.set(n, 4);  // same value: nothing at all
    // 5 is odd, so even flips to false, and only now does the label rebuild and reach the
    // listener.
    c.set(n, 5);
    EXPECT_EQ(labelBuilds, 2);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(c.read(label), "lẻ");
}

TEST(ComputedCell, InvalidateRerunsTheCellAndItsDependants) {
    ProviderContainer c;
    int source = 1, builds = 0, cleanups = 0;
    Provider<int> base([&](Ref ref) {
        ++builds;
        // Registered anew by each build and run before the next one: after two builds, one
        // clean-up has happened.
        ref.onDispose([&] { ++cleanups; });
        return source;
    });
    Provider<int> doubled([&](Ref ref) { return ref.watch(base) * 2; });

    c.invalidate(base);  // not created yet: nothing happens
    EXPECT_EQ(builds, 0);
    EXPECT_EQ(c.read(doubled), 2);

    // A plain variable is not a cell, so changing it notifies nobody; the cached 2 stays until
    // base is invalidated.
    source = 7;
    EXPECT_EQ(c.read(doubled), 2);  // cached
    c.invalidate(base);
    // Counted before anything is read again, which shows that invalidate() re-runs an existing
    // cell itself instead of waiting for the next read.
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(cleanups, 1);
    EXPECT_EQ(c.read(doubled), 14);

    source = 8;
    // Re-runs the cell and returns the fresh value in one step; doubled follows from 14 to 16.
    EXPECT_EQ(c.refresh(base), 8);
    EXPECT_EQ(c.read(doubled), 16);
}

TEST(ComputedCell, StateCellResetsWhenAWatchedCellChanges) {
    ProviderContainer c;
    StateProvider<QString> store([](Ref) { return QStringLiteral("A"); });
    // The watched value is not used, only the dependency: a store change re-runs this build, which
    // returns 0 and so discards the 5 set by hand.
    StateProvider<int> tab([&](Ref ref) { ref.watch(store); return 0; });
    c.set(tab, 5);
    EXPECT_EQ(c.read(tab), 5);
    c.set(store, QStringLiteral("B"));
    EXPECT_EQ(c.read(tab), 0);
}

TEST(ComputedCell, DependencyDroppedWhenNoLongerWatched) {
    ProviderContainer c;
    StateProvider<bool> useA([](Ref) { return true; });
    StateProvider<int> a([](Ref) { return 1; });
    StateProvider<int> b([](Ref) { return 100; });
    int builds = 0;
    // Only the branch taken calls watch, so the dependencies are useA and a at first, then useA
    // and b after the switch. They are collected afresh on each build.
    Provider<int> pick([&](Ref ref) { ++builds; return ref.watch(useA) ? ref.watch(a) : ref.watch(b); });
    EXPECT_EQ(c.read(pick), 1);
    c.set(useA, false);
    EXPECT_EQ(c.read(pick), 100);
    const int before = builds;
    c.set(a, 2);  // no longer watched
    EXPECT_EQ(builds, before);
    c.set(b, 200);
    EXPECT_EQ(c.read(pick), 200);
}

TEST(ComputedCell, FamilyGivesOneCellPerArgument) {
    ProviderContainer c;
    int builds = 0;
    auto greeting = Provider<QString>::family<QString>([&](Ref, QString name) {
        ++builds;
        return QStringLiteral("Xin chào, ") + name;
    }, {.name = "greeting"});

    EXPECT_EQ(c.read(greeting("An")), "Xin chào, An");
    EXPECT_EQ(c.read(greeting("Bình")), "Xin chào, Bình");
    EXPECT_EQ(c.read(greeting("An")), "Xin chào, An");
    // Three reads but two builds: the second read of "An" finds the cell made by the first.
    EXPECT_EQ(builds, 2);
    EXPECT_TRUE(c.exists(greeting("An")));

    c.invalidate(greeting("An"));
    EXPECT_EQ(builds, 3);  // only the cell of "An" re-ran

    auto counter = StateProvider<int>::family<int>([](Ref, int start) { return start; });
    // Each argument has its own state: setting counter(1) to 10 leaves counter(2) at its starting
    // value 2.
    c.set(counter(1), 10);
    EXPECT_EQ(c.read(counter(1)), 10);
    EXPECT_EQ(c.read(counter(2)), 2);
}

TEST(ComputedCell, CyclesAreDetected) {
    ProviderContainer c;
    // Direct: x and y watch each other from the start.
    std::unique_ptr<Provider<int>> y;
    // Captures the pointer by reference, so y can be assigned after x is defined. The build runs
    // only on the read below, when y is already set.
    Provider<int> x([&](Ref ref) { return ref.watch(*y) + 1; }, {.name = "x"});
    y = std::make_unique<Provider<int>>([&](Ref ref) { return ref.watch(x) + 1; }, ProviderOptions{.name = "y"});
    EXPECT_THROW(c.read(x), ProviderCycleError);

    // Late: q starts watching p only after a switch, while p already watches q.
    StateProvider<bool> link([](Ref) { return false; });
    std::unique_ptr<Provider<int>> p;
    Provider<int> q([&](Ref ref) { return ref.watch(link) ? ref.watch(*p) : 0; }, {.name = "q"});
    p = std::make_unique<Provider<int>>([&](Ref ref) { return ref.watch(q) + 1; }, ProviderOptions{.name = "p"});
    // With link off, q is 0 and does not watch p, so p is 0 + 1 = 1 and there is no cycle yet.
    EXPECT_EQ(c.read(*p), 1);
    // Now q would watch p, which already watches q. The change itself must not throw; the error
    // comes out when q is read.
    c.set(link, true);
    EXPECT_THROW(c.read(q), ProviderCycleError);
}

TEST(ComputedCell, FailedBuildIsRethrownAndRecoversOnInvalidate) {
    ProviderContainer c;
    bool fail = true;
    Provider<int> risky([&](Ref) {
        if (fail) throw platform::AppError(QStringLiteral("Chưa chọn quán"));
        return 3;
    });
    EXPECT_THROW(c.read(risky), platform::AppError);
    fail = false;
    // The build sees fail only by reference, and changing it notifies nobody, so the invalidation
    // is what makes the cell run again.
    c.invalidate(risky);
    EXPECT_EQ(c.read(risky), 3);
}

TEST(ComputedCell, OverrideReplacesTheBuildAndScopeReplacesTheAppWideContainer) {
    Provider<QString> repo([](Ref) { return QStringLiteral("real"); });
    ProviderContainer::Scope scope;
    EXPECT_EQ(&ProviderContainer::instance(), &scope.container());
    // The override belongs to this container alone, which is why the inner scope below, with a
    // fresh container, reads "real" again.
    scope.container().overrideWith(repo, Provider<QString>([](Ref) { return QStringLiteral("fake"); }));
    EXPECT_EQ(ProviderContainer::instance().read(repo), "fake");
    {
        ProviderContainer::Scope inner;
        EXPECT_EQ(ProviderContainer::instance().read(repo), "real");
    }
    // The end of the inner scope makes the outer container current again.
    EXPECT_EQ(&ProviderContainer::instance(), &scope.container());
}

} // namespace
