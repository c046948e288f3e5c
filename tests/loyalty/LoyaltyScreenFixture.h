/*
 * Puts the loyalty screen on fixed data: the provider cells are overridden with ones that read a
 * shared Data object, requests go to a local recorder, and the point history comes from a row
 * source held in memory. Data outlives a single test, so the ScreenTest constructor resets it
 * before it installs the overrides, the store id and the session. A test changes data() or
 * history->rows first, then opens a screen or sheet, and checks what is shown or what the recorder
 * got. Loading and saving run asynchronously, hence the helpers that wait for a widget to appear
 * or go.
 */
#pragma once
// The loyalty screen offscreen with fixed lists (the cells are overridden), a recording server for writes and a
// row source for the point history.
#include "core/providers/SessionProvider.h"
#include "modules/loyalty/providers/LoyaltyProviders.h"
#include "platform/backend/RepositoryBase.h"
#include "platform/ui/Snack.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/HttpRecorder.h"
#include "support/NavigatorWindow.h"
#include "support/QtPrinters.h"
#include "support/Screenshot.h"

#include <QTest>
#include <gtest/gtest.h>

namespace loyaltyscreen {

// Used for both the stored preference and the session, and expected back as store_id in the rows a
// test sees written.
inline const QString kStore = QStringLiteral("5f0c9a52-8e4e-4f7d-9a6b-0b1c2d3e4f50");

// Sets what the tests vary. The visit count is the same for all, which the detail sheet test
// relies on, and e-mail and note are not set here.
inline app::LoyaltyCustomerModel customer(const QString &id, const QString &name, double points, double spent,
                                          double real = 0, double bonus = 0, std::optional<QString> phone = {}) {
    app::LoyaltyCustomerModel c;
    c.id = id;
    c.name = name;
    c.phone = phone;
    c.loyaltyPts = points;
    c.totalSpent = spent;
    c.visitCount = 3;
    c.realBalance = real;
    c.bonusBalance = bonus;
    return c;
}

// Ordered by amount, with the last field of each entry equal to its index. Tests pick by index: 2
// is Gói Vàng, from 500000 with 15 percent. Keep the order when changing the list.
inline QList<app::TopupPackageModel> defaultPackages() {
    return {{"10000000-0000-4000-8000-000000000001", QString::fromUtf8("Gói Đồng"), 100000, 5, true, 0},
            {"10000000-0000-4000-8000-000000000002", QString::fromUtf8("Gói Bạc"), 200000, 10, true, 1},
            {"10000000-0000-4000-8000-000000000003", QString::fromUtf8("Gói Vàng"), 500000, 15, true, 2},
            {"10000000-0000-4000-8000-000000000004", QString::fromUtf8("Gói Bạch Kim"), 1000000, 20, true, 3},
            {"10000000-0000-4000-8000-000000000005", QString::fromUtf8("Gói Kim Cương"), 2000000, 30, true, 4}};
}

// What the overridden cells give; set before the screen is built.
struct Data {
    // Listed by falling spend, the order the tests expect on the cards. The last customer has
    // neither name, phone nor balance, for the placeholder avatar, the wallet list that leaves
    // such customers out, and a first top-up.
    QList<app::LoyaltyCustomerModel> customers = {
        customer("a0000000-0000-4000-8000-000000000001", QString::fromUtf8("Lê Anh"), 520, 2500000, 300000, 0,
                 QStringLiteral("0918123456")),
        customer("a0000000-0000-4000-8000-000000000002", QString::fromUtf8("Anh Thư"), 210, 1200000, 250000, 100000),
        customer("a0000000-0000-4000-8000-000000000003", QString::fromUtf8("Tuấn"), 60, 300000, 0, 20000,
                 QStringLiteral("0909180000")),
        customer("a0000000-0000-4000-8000-000000000004", QString(), 10, 1500),
    };
    QList<app::LoyaltyRewardModel> rewards = {
        {"r1", QString::fromUtf8("☕ Cà phê miễn phí"), 50, std::nullopt},
        {"r2", QString::fromUtf8("Giảm giá"), 120, 15000.0},
    };
    // Fixed figures, not worked out from the customers above; a test that changes the list leaves
    // them as they are.
    app::LoyaltyStats stats{4, 4, 1250, 3000, 1250};
    QList<app::TopupPackageModel> packages = defaultPackages();
};

// Built on first use and shared by everything that includes this header, so a change made in one
// test would last into the next without the reset in ScreenTest.
inline Data &data() {
    static Data d;
    return d;
}

// data() is read when the cell runs, not when this global is set up, so changes made in the test
// body before that moment are seen.
inline const platform::state::StreamProvider<QList<app::LoyaltyCustomerModel>> fixedCustomers([](platform::state::Ref) {
    return platform::Stream<QList<app::LoyaltyCustomerModel>>::single(data().customers);
});
inline const platform::state::StreamProvider<QList<app::LoyaltyRewardModel>> fixedRewards([](platform::state::Ref) {
    return platform::Stream<QList<app::LoyaltyRewardModel>>::single(data().rewards);
});
inline const platform::state::FutureProvider<app::LoyaltyStats>
    fixedStats([](platform::state::Ref) -> QCoro::Task<app::LoyaltyStats> { co_return data().stats; });
inline const platform::state::FutureProvider<QList<app::TopupPackageModel>> fixedPackages(
    [](platform::state::Ref) -> QCoro::Task<QList<app::TopupPackageModel>> { co_return data().packages; });

// Point history rows for any customer (a copy for every read: the voucher tab's list reads too); the live feed
// never reports a change.
class HistoryRows : public platform::backend::RowSource {
public:
    QList<Json> rows;
    // Table name and filter are ignored: each read gets the same rows, and picking out one
    // customer's is left to the code under test.
    QCoro::Task<QList<Json>> fetchRows(QString, platform::backend::RowFilter) override { co_return QList<Json>(rows); }
    platform::Stream<QList<Json>> watchRows(QString, platform::backend::RowFilter) override {
        return platform::Stream<QList<Json>>([](platform::StreamSink<QList<Json>>) {});
    }
};

class ScreenTest : public ::testing::Test {
protected:
    // The members below are already built when this body runs, so the container, the server and
    // the window can be used here.
    ScreenTest() {
        data() = Data{};
        // The default source is shared by the whole process. It points to the same object as the
        // history member, so a test can still fill history->rows afterwards.
        platform::backend::RobustStreamOptions::defaults().source = history;
        auto &c = env.container();
        c.overrideWith(app::_allCustomersProvider, fixedCustomers);
        c.overrideWith(app::_rewardsProvider, fixedRewards);
        c.overrideWith(app::_loyaltyStatsProvider, fixedStats);
        c.overrideWith(app::_packagesProvider, fixedPackages);
        // The tests for a missing store erase this key again while the session below keeps its
        // store id.
        env.fake().prefs["auth_store_id"] = kStore.toStdString();
        app::SessionData s;
        s.userId = QStringLiteral("u1");
        s.storeId = kStore;
        c.notifier(app::sessionProvider).setSession(s);
        window.show();
    }
    // Without this the global default would keep this test's rows alive and serve them to later
    // tests.
    ~ScreenTest() override { platform::backend::RobustStreamOptions::defaults().source = nullptr; }

    static void tap(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    // Waits because a sheet or dialog may not be there right after the tap. On a timeout the
    // failure is recorded and null is returned; ASSERT cannot be used in a function that returns a
    // value.
    template <typename T>
    T *opened() {
        T *found = nullptr;
        EXPECT_TRUE(testsupport::waitUntil([&] { return (found = window.findChild<T *>()) != nullptr; }));
        return found;
    }
    // Only reports the result, so the caller must check it, as the tests do with ASSERT_TRUE.
    template <typename T>
    bool closed() {
        return testsupport::waitUntil([&] { return window.findChild<T *>() == nullptr; });
    }
    // A screenshot of the window once pending layouts are done.
    void shot(const QString &name) { testsupport::saveSettledScreenshot(&window, name); }
    QString snack() { return platform::ui::Snack::currentText(&window); }
    // The requests sent to a server function or table (path ends with `name`).
    QList<testsupport::Recorded> sent(const QString &name) const { return server.sentTo(name); }

    std::shared_ptr<HistoryRows> history = std::make_shared<HistoryRows>();
    // The order of these members matters: env takes its address from server, so server comes
    // first. Destruction runs in reverse, so the window and its widgets go while env and server
    // still exist.
    testsupport::HttpRecorder server;
    testsupport::AppEnvironment env{
        {.backend = testsupport::Backend::at(server.url()), .theme = true, .instantMotion = true}};
    testsupport::NavigatorWindow window{{420, 860}};
};

} // namespace loyaltyscreen
