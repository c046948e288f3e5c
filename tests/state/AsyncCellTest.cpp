// Future and stream cells: loading → data / error, reloads, stale results, stream cancellation, awaiting.
#include "support/Async.h"

#include "platform/async/Completer.h"
#include "platform/async/Delay.h"
#include "platform/state/State.h"

#include <gtest/gtest.h>

using namespace platform::state;
using platform::Completer;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// Answers handed out by the test, one per build.
struct Backend {
    // One completer per call to next(), in call order, so pending[n] answers run n counted from
    // zero. Tests can therefore finish runs in any order.
    std::vector<Completer<QString>> pending;
    int calls = 0;
    // Not a coroutine itself: it counts the call, stores the completer and returns its future at
    // once. The matching pending entry thus exists as soon as a build has run.
    QCoro::Task<QString> next() {
        ++calls;
        pending.emplace_back();
        return pending.back().future();
    }
};

// Turns a value into text for comparison. While a reload keeps its previous value the data branch
// is taken, so the result is "data:A" and not "loading".
QString describe(const AsyncValue<QString> &v) {
    return v.when([](const QString &s) { return QStringLiteral("data:") + s; },
                  [](std::exception_ptr e) { return QStringLiteral("error:") + platform::errorText(e); },
                  [] { return QStringLiteral("loading"); });
}

TEST(AsyncCell, FutureGoesThroughLoadingToDataOrError) {
    ProviderContainer c;
    Backend backend;
    FutureProvider<QString> shopName([&](Ref) { return backend.next(); }, {.name = "shopName"});
    QStringList seen;
    // The callback runs at once with the current state, which is why seen already holds "loading"
    // before any answer is given.
    c.watch(&c, shopName, [&](const AsyncValue<QString> &v) { seen << describe(v); });
    EXPECT_EQ(seen, QStringList{"loading"});

    backend.pending[0].complete(QStringLiteral("Velico"));
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen.last(), "data:Velico");

    // Re-runs the build immediately, so pending[1] exists two lines below. It also publishes
    // "loading" as the third entry, which makes the error the fourth.
    c.invalidate(shopName);
    EXPECT_EQ(seen.last(), "loading");  // no previous value kept unless asked
    backend.pending[1].completeError(std::make_exception_ptr(platform::AppError(QStringLiteral("Mất kết nối"))));
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 4; }));
    EXPECT_EQ(seen.last(), "error:Mất kết nối");
    EXPECT_EQ(backend.calls, 2);
}

TEST(AsyncCell, ReloadKeepsPreviousValueWhenAskedAndDropsStaleResults) {
    ProviderContainer c;
    Backend backend;
    FutureProvider<QString> name([&](Ref) { return backend.next(); }, {.keepPreviousWhileLoading = true});
    // The first read creates the cell and starts run 1; without it pending[0] would not exist.
    c.read(name);
    backend.pending[0].complete(QStringLiteral("A"));
    ASSERT_TRUE(waitUntil([&] { return c.read(name).hasValue(); }));

    c.invalidate(name);  // run 2
    c.invalidate(name);  // run 3 supersedes run 2
    auto v = c.read(name);
    EXPECT_TRUE(v.isReloading());
    EXPECT_EQ(v.value(), "A");
    EXPECT_EQ(describe(v), "data:A");

    // The newest run is answered first, so the older answer "B" arrives when "C" is already in
    // place and would overwrite it if stale results were accepted.
    backend.pending[2].complete(QStringLiteral("C"));
    ASSERT_TRUE(waitUntil([&] { return !c.read(name).isLoading(); }));
    backend.pending[1].complete(QStringLiteral("B"));  // late answer of an older run
    // A dropped result leaves nothing to wait for, so a short pause gives "B" the chance to do
    // harm before the check.
    testsupport::settle(20);
    EXPECT_EQ(c.read(name).value(), "C");
}

TEST(AsyncCell, ARunAboutAnotherSubjectStartsWithoutThePreviousValue) {
    ProviderContainer c;
    Backend backend;
    StateProvider<QString> store([](Ref) { return QStringLiteral("s1"); });
    // Held outside the build so that it survives from one run to the next; each run compares its
    // store with that of the run before.
    auto last = std::make_shared<QString>();
    FutureProvider<QString> figures(
        [&, last](Ref ref) {
            const QString s = ref.watch(store);
            // The first run has nothing to drop. Going from "s1" to "s1" keeps the old figures
            // while loading; going from "s1" to "s2" discards them, although the provider asks to
            // keep previous values.
            if (!last->isEmpty() && *last != s) ref.dropPreviousValue();
            *last = s;
            return backend.next();
        },
        {.keepPreviousWhileLoading = true});
    c.read(figures);
    backend.pending[0].complete(QStringLiteral("s1 figures"));
    ASSERT_TRUE(waitUntil([&] { return c.read(figures).hasValue(); }));

    c.invalidate(figures); // same subject: kept while loading
    EXPECT_TRUE(c.read(figures).isReloading());
    backend.pending[1].complete(QStringLiteral("s1 again"));
    ASSERT_TRUE(waitUntil([&] { return !c.read(figures).isLoading(); }));

    // Setting the watched store re-runs the build at once, so the cell is already loading, without
    // a value, on the next line.
    c.set(store, QStringLiteral("s2")); // another subject: nothing of s1 while s2 loads
    EXPECT_TRUE(c.read(figures).isLoading());
    EXPECT_FALSE(c.read(figures).hasValue());
    backend.pending[2].complete(QStringLiteral("s2 figures"));
    ASSERT_TRUE(waitUntil([&] { return c.read(figures).hasValue(); }));
    EXPECT_EQ(c.read(figures).value(), "s2 figures");
}

TEST(AsyncCell, FutureFollowsWatchedCellAndCanBeAwaited) {
    ProviderContainer c;
    StateProvider<QString> store([](Ref) { return QStringLiteral("s1"); });
    FutureProvider<QString> rate([&](Ref ref) -> QCoro::Task<QString> {
        // The watch is evaluated as the argument of the inner coroutine, before its first
        // suspension, so the dependency is registered during the build itself. The id is taken by
        // value and so lives in the coroutine frame across the delay; the lambda captures nothing,
        // so its own lifetime does not matter.
        return [](QString id) -> QCoro::Task<QString> {
            co_await platform::delay(5);
            if (id.isEmpty()) throw platform::AppError(QStringLiteral("Chưa chọn quán"));
            co_return QStringLiteral("rate-") + id;
        }(ref.watch(store));
    });
    EXPECT_EQ(runSync(c.future(rate)), "rate-s1");
    c.set(store, QStringLiteral("s2"));
    EXPECT_TRUE(c.read(rate).isLoading());
    // The future asked for after the change belongs to the new run, so it yields "rate-s2" and not
    // the earlier "rate-s1".
    EXPECT_EQ(runSync(c.future(rate)), "rate-s2");
    // An empty id makes the coroutine throw after its delay, and awaiting the future rethrows that
    // error to the caller.
    c.set(store, QString());
    EXPECT_THROW(runSync(c.future(rate)), platform::AppError);
}

TEST(AsyncCell, StreamCellCancelsItsSubscriptionWhenRerun) {
    ProviderContainer c;
    StateProvider<QString> store([](Ref) { return QStringLiteral("A"); });
    // Record of one build: the store it was made for, the sink to push events through, and whether
    // it was cancelled. It is shared by the feeds list and the stream's callbacks, so the test can
    // still inspect it after the cell has moved on.
    struct Feed {
        QString store;
        std::shared_ptr<platform::StreamSink<int>> sink;
        bool cancelled = false;
    };
    std::vector<std::shared_ptr<Feed>> feeds;
    StreamProvider<int> products([&](Ref ref) {
        auto feed = std::make_shared<Feed>();
        feed->store = ref.watch(store);
        feeds.push_back(feed);
        return platform::Stream<int>([feed](platform::StreamSink<int> sink) {
            // Keeps a copy of the sink beyond this callback, so that the test can add events
            // later.
            feed->sink = std::make_shared<platform::StreamSink<int>>(sink);
            sink.onCancel([feed] { feed->cancelled = true; });
        });
    });
    std::vector<int> got;
    auto sub = c.listen(products, [&](const AsyncValue<int> &v) {
        // Loading and error states without a value are skipped, so got lists only the numbers
        // delivered.
        if (v.hasValue()) got.push_back(v.value());
    }, true);
    ASSERT_EQ(feeds.size(), 1u);
    EXPECT_TRUE(c.read(products).isLoading());
    feeds[0]->sink->add(1);
    feeds[0]->sink->add(2);

    c.set(store, QStringLiteral("B"));  // old feed dropped, new one started
    ASSERT_EQ(feeds.size(), 2u);
    EXPECT_TRUE(feeds[0]->cancelled);
    EXPECT_EQ(feeds[1]->store, "B");
    feeds[0]->sink->add(99);  // ignored: cancelled
    feeds[1]->sink->add(3);

    // The store is unchanged here: a plain invalidation also cancels the running subscription and
    // opens a new one.
    c.invalidate(products);
    EXPECT_TRUE(feeds[1]->cancelled);
    ASSERT_EQ(feeds.size(), 3u);
    feeds[2]->sink->addError(std::make_exception_ptr(platform::AppError(QStringLiteral("realtime"))));
    EXPECT_EQ(c.read(products).errorText(), "realtime");
    // The 99 sent through the cancelled first feed is missing, while the listener itself carried
    // on across both re-runs.
    EXPECT_EQ(got, (std::vector<int>{1, 2, 3}));
}

class SlotsNotifier : public AsyncNotifier<QList<int>> {
public:
    QCoro::Task<QList<int>> build() override {
        co_await platform::delay(5);
        co_return QList<int>{0, 1, 2, 11};
    }
    // Changes a copy of the current list, or of the default list when no value is there yet, and
    // publishes it as new data. The index must lie within the list, since operator[] does not grow
    // it. For example, updateSlot(2, 5) turns {0, 1, 2, 11} into {0, 1, 5, 11}.
    void updateSlot(int index, int tab) {
        QList<int> next = state().valueOr({0, 1, 2, 11});
        next[index] = tab;
        setData(next);
    }
};

TEST(AsyncCell, AsyncNotifierLoadsThenPublishesItsOwnChanges) {
    ProviderContainer c;
    AsyncNotifierProvider<SlotsNotifier> navSlots({.name = "slots"});
    EXPECT_TRUE(c.read(navSlots).isLoading());
    // Waits for the delayed build to finish, so that the update below starts from the loaded list.
    EXPECT_EQ(runSync(c.future(navSlots)), (QList<int>{0, 1, 2, 11}));
    c.notifier(navSlots).updateSlot(2, 5);
    EXPECT_EQ(c.read(navSlots).value(), (QList<int>{0, 1, 5, 11}));
}

} // namespace
