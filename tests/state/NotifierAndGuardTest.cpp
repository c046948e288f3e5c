// Notifier cells, widget guards, clean-ups and auto-dispose.
#include "support/Async.h"

#include "platform/state/State.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace platform::state;

namespace {

struct Session {
    QString storeId;
    QString role;
    bool operator==(const Session &) const = default;
};

class SessionNotifier : public Notifier<Session> {
public:
    Session build() override { return {}; }
    void setSession(Session s) { setState(std::move(s)); }
    void changeRole(const QString &role) {
        update([&](Session s) { s.role = role; return s; });
    }
};

const NotifierProvider<SessionNotifier> sessionProvider({.name = "sessionProvider"});

// Rebuilt on every session change, on the same object.
class CartNotifier : public Notifier<QStringList> {
public:
    int builds = 0;
    QStringList build() override {
        ++builds;
        return {QStringLiteral("store:") + ref().watch(sessionProvider).storeId};
    }
    void add(const QString &item) { setState(state() + QStringList{item}); }
};

TEST(NotifierCell, OperationsPublishAndWatchedCellsRebuildTheSameNotifier) {
    ProviderContainer c;
    NotifierProvider<CartNotifier> cart;
    QList<QStringList> seen;
    auto sub = c.listen(cart, [&](const QStringList &v) { seen << v; });

    CartNotifier &n = c.notifier(cart);
    n.add(QStringLiteral("cà phê"));
    EXPECT_EQ(c.read(cart), (QStringList{"store:", "cà phê"}));

    c.notifier(sessionProvider).setSession({QStringLiteral("s1"), QStringLiteral("waiter")});
    EXPECT_EQ(&c.notifier(cart), &n);
    EXPECT_EQ(n.builds, 2);
    EXPECT_EQ(c.read(cart), QStringList{"store:s1"});

    c.notifier(sessionProvider).changeRole(QStringLiteral("cashier"));  // store unchanged, but the session is watched
    EXPECT_EQ(n.builds, 3);
    EXPECT_EQ(seen.size(), 2);  // the rebuild gave an equal list: not heard again
}

TEST(NotifierCell, WidgetGuardStopsCallsIntoADestroyedWidget) {
    ProviderContainer c;
    auto *label = new QLabel;
    int calls = 0;
    c.watch(label, sessionProvider, [label, &calls](const Session &s) {
        ++calls;
        label->setText(s.role);
    });
    EXPECT_EQ(calls, 1);
    c.notifier(sessionProvider).changeRole(QStringLiteral("kitchen"));
    EXPECT_EQ(label->text(), "kitchen");
    delete label;
    c.notifier(sessionProvider).changeRole(QStringLiteral("stock"));  // must not touch the deleted label
    EXPECT_EQ(calls, 2);
}

TEST(NotifierCell, AutoDisposeCellIsDroppedWhenUnwatchedAndRecreatedLater) {
    ProviderContainer c;
    int builds = 0, disposed = 0;
    Provider<QString> openShift([&](Ref ref) {
        ++builds;
        ref.onDispose([&] { ++disposed; });
        return QStringLiteral("shift-") + ref.watch(sessionProvider).storeId;
    }, {.name = "openShift", .autoDispose = true});

    auto *widget = new QObject;
    c.watch(widget, openShift, [](const QString &) {});
    testsupport::settle(5);
    EXPECT_TRUE(c.exists(openShift));
    delete widget;
    ASSERT_TRUE(testsupport::waitUntil([&] { return !c.exists(openShift); }));
    EXPECT_EQ(disposed, 1);

    {
        auto sub = c.listen(openShift, [](const QString &) {});
        EXPECT_EQ(builds, 2);
        testsupport::settle(5);
        EXPECT_TRUE(c.exists(openShift));  // still listened
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return !c.exists(openShift); }));
    EXPECT_EQ(disposed, 2);
}

TEST(NotifierCell, ContainerEndRunsCleanUpsAndListenersKeepOrder) {
    int cleanups = 0;
    QStringList order;
    {
        ProviderContainer c;
        StateProvider<int> n([&](Ref ref) {
            ref.onDispose([&] { ++cleanups; });
            return 0;
        });
        auto first = c.listen(n, [&](int v) { order << QStringLiteral("first %1").arg(v); });
        auto second = c.listen(n, [&](const int *prev, const int &v) {
            order << QStringLiteral("second %1→%2").arg(prev ? *prev : -1).arg(v);
            if (v == 1) c.set(n, 2);  // a listener may change the cell again
        });
        c.set(n, 1);
        EXPECT_EQ(c.read(n), 2);
    }
    EXPECT_EQ(cleanups, 1);
    EXPECT_EQ(order, (QStringList{"first 1", "second 0→1", "first 2", "second 1→2"}));
}

} // namespace

// A test that replaces its scope makes the new one before the old one ends: the newest live scope stays the
// current container, and when all have ended the app-wide one is current again (never a freed one).
TEST(StateScope, ScopesEndingOutOfOrderLeaveTheNewestCurrent) {
    using platform::state::ProviderContainer;
    ProviderContainer *appWide = &ProviderContainer::instance();
    auto first = std::make_unique<ProviderContainer::Scope>();
    auto second = std::make_unique<ProviderContainer::Scope>();
    first.reset();
    EXPECT_EQ(&ProviderContainer::instance(), &second->container());
    second.reset();
    EXPECT_EQ(&ProviderContainer::instance(), appWide);
}
