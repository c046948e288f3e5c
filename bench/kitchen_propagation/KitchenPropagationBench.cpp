// Time from a takeaway send on device A to the ticket in device B's kitchen board (`kitchenTicketsProvider`,
// fed by the realtime channel; B's poll is set to 10 minutes so it never helps), against a throw-away local
// back end (the test fixture's).
//
//   build/bin/bench_kitchen_propagation   (VELICO_BENCH_ROUNDS=200, VELICO_BENCH_WARMUP=10)
// It runs under the test main (the test support's QApplication) as one test.
#include "core/providers/AppProviders.h"
#include "core/providers/CurrentStoreProvider.h"
#include "core/repositories/KitchenRepository.h"
#include "modules/bep/providers/KitchenCells.h"
#include "platform/backend/BackendClient.h"
#include "platform/state/ProviderContainer.h"
#include "support/Async.h"
#include "support/TestBackend.h"
#include "common/Stats.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSysInfo>
#include <QThread>
#include <QUuid>
#include <algorithm>
#include <cstdio>

using platform::backend::BackendClient;
using platform::state::Provider;
using platform::state::ProviderContainer;
using platform::state::Ref;

namespace {
// has() compares these ids as text with the ids of the tickets on the board, so the form matters:
// no braces and lower case, as PostgreSQL prints a uuid.
QString uuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
} // namespace

TEST(KitchenPropagation, SendOnAToTicketOnB) {
    // A value that is unset, not a number, zero or negative falls back to 200. The minimum and
    // maximum printed at the end dereference iterators into the samples, which need at least one.
    const int rounds = qEnvironmentVariableIntValue("VELICO_BENCH_ROUNDS") > 0
                           ? qEnvironmentVariableIntValue("VELICO_BENCH_ROUNDS")
                           : 200;
    // The test is whether the variable is set, not its value, so VELICO_BENCH_WARMUP=0 runs
    // without warm-up rounds instead of falling back to 10.
    const int warmup = qEnvironmentVariableIsSet("VELICO_BENCH_WARMUP")
                           ? qEnvironmentVariableIntValue("VELICO_BENCH_WARMUP")
                           : 10;

    auto &be = testsupport::TestBackend::instance();
    const QString store = uuid(), cook = uuid(), cashier = uuid();
    // Accounts first, then the store that names the cook as its owner, then the memberships that
    // join both to it: each insert uses ids from the ones before.
    be.query(QStringLiteral("INSERT INTO public.user_accounts (id, phone, display_name) VALUES"
                            " ($1, '+84990000011', 'Bếp'), ($2, '+84990000012', 'Thu ngân') RETURNING id"),
             {cook, cashier});
    be.query(QStringLiteral("INSERT INTO public.stores (id, name, store_code, owner_user_id) VALUES"
                            " ($1, 'Quán đo bếp', 'BENCHK', $2) RETURNING id"),
             {store, cook});
    be.query(QStringLiteral("INSERT INTO public.store_members (user_id, store_id, role, is_owner) VALUES"
                            " ($1, $3, 'owner', true), ($2, $3, 'cashier', false) RETURNING id"),
             {cook, cashier, store});

    const QUrl url(be.baseUrl());
    // Two clients in one process stand for the two devices. They share the store header but hold
    // tokens of different members: B is the cook who owns the store, A the cashier.
    BackendClient deviceB(url, QString::fromLatin1(be.anonKey()));
    deviceB.setAccessToken(QString::fromLatin1(be.mintUserToken(cook)));
    deviceB.setHeader("x-store-id", store.toUtf8());
    BackendClient deviceA(url, QString::fromLatin1(be.anonKey()));
    deviceA.setAccessToken(QString::fromLatin1(be.mintUserToken(cashier)));
    deviceA.setHeader("x-store-id", store.toUtf8());

    auto &container = ProviderContainer::instance();
    container.overrideWith(app::currentStoreIdProvider,
                           Provider<std::optional<QString>>([store](Ref) { return std::optional<QString>(store); }));
    // The repository gets the address of deviceB, a local of this test, so it must not be used
    // once the test body has ended.
    container.overrideWith(app::kitchenRepositoryProvider,
                           Provider<std::shared_ptr<app::KitchenRepository>>([&deviceB](Ref) {
                               return std::make_shared<app::KitchenRepository>(
                                   app::KitchenFeedOptions{&deviceB, {}, 600000});
                           }));
    QList<app::TicketWithItems> board;
    int lists = 0;
    // The callback writes to board and lists by reference. The subscription is declared after
    // them, so it is destroyed before they are.
    platform::Subscription sub = container.listen(
        app::bep::kitchenTicketsProvider,
        [&](const auto &value) {
            // Each list replaces the board whole. When there is no value, the last board stays and
            // lists does not move.
            if (const auto *list = value.valueOrNull()) {
                board = *list;
                ++lists;
            }
        },
        true);
    if (!testsupport::waitUntil([&] { return lists > 0; }, 30000)) {
        FAIL() << "the kitchen feed did not start";
    }
    auto has = [&](const QString &id) {
        return std::any_of(board.begin(), board.end(), [&](const app::TicketWithItems &t) { return t.ticket.id == id; });
    };

    // The caller picks the ticket id so that it can look for that id on B's board. The call
    // returns once the RPC has been answered, and i only marks the product name.
    auto send = [&](const QString &ticket, int i) {
        Json line = {{"product_name", "Cà phê sữa #" + std::to_string(i)}, {"quantity", 1}, {"unit_price", 25000}};
        Json call = {{"p_store_id", store.toStdString()}, {"p_session_id", uuid().toStdString()},
                     {"p_ticket_id", ticket.toStdString()}, {"p_lines", Json::array({line})}, {"p_order_note", nullptr}};
        testsupport::runSync(deviceA.rpc(QStringLiteral("send_takeaway_to_kitchen"), call).execute());
    };
    // Until B's channel has joined, a send shows only at the next poll: probe until one arrives.
    bool live = false;
    // Each try sends a ticket of its own and gives it one second, so the 30 tries wait about 30 s
    // in all, plus the sends.
    for (int i = 0; i < 30 && !live; ++i) {
        const QString probe = uuid();
        send(probe, -1);
        live = testsupport::waitUntil([&] { return has(probe); }, 1000);
    }
    ASSERT_TRUE(live) << "the realtime channel never delivered";

    std::vector<double> latencies;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < warmup + rounds; ++i) {
        const QString ticket = uuid();
        // The clock is read before the send, so a sample holds A's whole RPC round trip as well as
        // the delivery to B.
        const qint64 t0 = clock.nsecsElapsed();
        send(ticket, i);
        if (!testsupport::waitUntil([&] { return has(ticket); }, 30000)) {
            FAIL() << "send " << i << " never reached the board";
        }
        const qint64 t1 = clock.nsecsElapsed();
        // Nanoseconds to milliseconds: 12,500,000 ns is stored as 12.5.
        if (i >= warmup) latencies.push_back(double(t1 - t0) / 1e6);
        // Done and archived, so the board stays short.
        be.query(QStringLiteral("UPDATE public.kitchen_tickets SET archived_at = now() WHERE id = $1 RETURNING id"),
                 {ticket});
    }
    std::printf("machine: %s, %d cores (%s)\n", qPrintable(bench::cpuModel()), QThread::idealThreadCount(),
                qPrintable(QSysInfo::prettyProductName()));
    std::printf("send on A -> ticket in B's kitchenTicketsProvider (ms), %d rounds: median %.2f  p95 %.2f  min %.2f"
                "  max %.2f\n",
                rounds, bench::percentile(latencies, 0.5), bench::percentile(latencies, 0.95),
                *std::min_element(latencies.begin(), latencies.end()),
                *std::max_element(latencies.begin(), latencies.end()));
}
