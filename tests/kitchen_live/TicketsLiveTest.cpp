// Kitchen tickets between devices on the real back end: concurrent ticks of one ticket, a start racing a tick,
// rounds and takeaway sends reaching another device's board by the realtime feed before any poll, and the
// cells showing nothing of the previous store after a switch.
#include "KitchenWorld.h"

#include "core/providers/AppProviders.h"
#include "core/providers/SessionProvider.h"
#include "core/repositories/KitchenRepository.h"
#include "modules/bep/providers/KitchenCells.h"
#include "modules/pos/kitchen/TakeawaySend.h"

#include <QScopeGuard>

using namespace kitchenlive;
using app::KitchenFeedOptions;
using app::KitchenRepository;
using app::TicketWithItems;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

class Tickets : public KitchenLive {
protected:
    // A takeaway ticket of `lines` lines in S1; answers the ticket id.
    QString sendTakeaway(int lines = 2) {
        app::pos::TakeawayRequest r{w.s1, newId(), newId(), {}, {}, {}};
        for (int i = 0; i < lines; ++i) {
            // The lines have no product id, only a name. The numbered names, "Món 0" and "Món 1",
            // give items() a fixed order to sort by.
            app::CartLine l;
            l.lineId = newId();
            l.productName = QStringLiteral("Món %1").arg(i);
            l.quantity = 1;
            r.lines << l;
        }
        runSync(app::pos::sendTakeawayToKitchen(r));
        return r.ticketId;
    }
    // Sorted by product name, so ids[0] is the line "Món 0" and ids[1] is "Món 1" for the two-line
    // tickets used here.
    QStringList items(const QString &ticket) {
        QStringList ids;
        for (const Json &row : query("SELECT id::text AS id FROM public.kitchen_ticket_items WHERE ticket_id = $1"
                                     " ORDER BY product_name",
                                     {ticket}))
            ids << QString::fromStdString(row["id"].get<std::string>());
        return ids;
    }
    // p_done states the wanted result, so the tests only ever ask for an item to be done, never to
    // be undone.
    static Json toggle(const QString &item) {
        return Json{{"p_item_id", item.toStdString()}, {"p_done", true}};
    }
};

TEST_F(Tickets, TwoDevicesTickingTheLastTwoItemsEndDoneAndKeepBothTicks) {
    // A race may fall either way, so it is run 50 times, each on a new ticket that no earlier
    // round has touched.
    for (int round = 0; round < 50; ++round) {
        const QString ticket = sendTakeaway(2);
        const QStringList ids = items(ticket);
        // Both calls are made before either is waited for. Each device ticks a different item, so
        // neither alone completes the ticket.
        auto a = callAs(w.aliceClient.get(), "toggle_kitchen_item_done", toggle(ids[0]));
        auto b = callAs(w.carolClient.get(), "toggle_kitchen_item_done", toggle(ids[1]));
        runSync(std::move(a));
        runSync(std::move(b));
        ASSERT_EQ(scalar("SELECT count(*) FROM public.kitchen_ticket_items WHERE ticket_id = $1 AND done", {ticket}),
                  "2")
            << "round " << round;
        // The ticket is finished only when both ticks count: if each call saw just its own, both
        // items could be done while the status stayed behind.
        ASSERT_EQ(scalar("SELECT status FROM public.kitchen_tickets WHERE id = $1", {ticket}), "xong");
    }
}

TEST_F(Tickets, AStartOnOneDeviceKeepsTheOthersTick) {
    for (int round = 0; round < 50; ++round) {
        const QString ticket = sendTakeaway(2);
        const QStringList ids = items(ticket);
        // The tick and the start concern one ticket but different rows, and either may land first.
        // The tick must survive in both orders.
        auto tick = callAs(w.carolClient.get(), "toggle_kitchen_item_done", toggle(ids[0]));
        auto start = callAs(w.aliceClient.get(), "set_kitchen_ticket_status",
                            Json{{"p_ticket_id", ticket.toStdString()}, {"p_status", "dang_lam"}});
        runSync(std::move(tick));
        runSync(std::move(start));
        ASSERT_EQ(scalar("SELECT done::text FROM public.kitchen_ticket_items WHERE id = $1", {ids[0]}), "true")
            << "round " << round;
        // Only one of the two items is ticked, so the ticket is not finished and must end as
        // started.
        ASSERT_EQ(scalar("SELECT status FROM public.kitchen_tickets WHERE id = $1", {ticket}), "dang_lam");
    }
}

TEST_F(Tickets, ASendOnOneDeviceReachesTheOtherBoardBeforeAnyPoll) {
    // Device B polls only every 10 minutes: what it shows came by the realtime feed.
    KitchenRepository deviceB(KitchenFeedOptions{w.carolClient.get(), {}, 600000});
    QList<TicketWithItems> board;
    int lists = 0;
    // Each delivery replaces the whole board, so has() below looks at the latest list only. The
    // counter tells a first empty list from no list at all.
    platform::Subscription sub = deviceB.watchActiveTickets(w.s1).listen([&](QList<TicketWithItems> l) {
        board = l;
        ++lists;
    });
    ASSERT_TRUE(waitUntil([&] { return lists > 0; }));
    auto has = [&](const QString &id) {
        return std::any_of(board.begin(), board.end(), [&](const TicketWithItems &t) { return t.ticket.id == id; });
    };
    // Until the channel has joined, a send may only show at the next poll: probe until one arrives.
    bool live = false;
    // The probe is sent once per pass, when the lambda is made, and then looked for during up to
    // 1500 ms. Twenty passes take about 30 seconds of waiting, far less than the 600 seconds
    // between polls, so a probe that shows came by the feed.
    for (int i = 0; i < 20 && !live; ++i) live = waitUntil([&, probe = sendTakeaway(1)] { return has(probe); }, 1500);
    ASSERT_TRUE(live);
    // A new ticket, sent once the feed is known to work, must arrive at the first try.
    const QString takeaway = sendTakeaway(1);
    EXPECT_TRUE(waitUntil([&] { return has(takeaway); }));

    // A table round sent on device A.
    const QString zone = scalar("INSERT INTO public.ban_zones (store_id, name) VALUES ($1, 'Tầng') RETURNING id", {w.s1});
    // Part of a new id in the name keeps it apart from other tables.
    const QString table = scalar("INSERT INTO public.ban_dining_tables (store_id, zone_id, name) VALUES ($1, $2, $3)"
                                 " RETURNING id",
                                 {w.s1, zone, QStringLiteral("Bàn ") + newId().left(6)});
    // The order matters: the session is opened on the table, the item is added to that session,
    // and the round then names both.
    const QString session = newId();
    runSync(callAs(w.aliceClient.get(), "open_table_session",
                   Json{{"p_session_id", session.toStdString()}, {"p_table_id", table.toStdString()},
                        {"p_guest_count", 2}}));
    const QString item = scalar("INSERT INTO public.ban_session_items (store_id, session_id, product_name, quantity)"
                                " VALUES ($1, $2, 'Lẩu', 1) RETURNING id",
                                {w.s1, session});
    // The ticket id is chosen here and passed in, so the board can be searched for it without
    // asking the back end.
    const QString round = newId();
    runSync(callAs(w.aliceClient.get(), "send_kitchen_round",
                   Json{{"p_ticket_id", round.toStdString()}, {"p_session_id", session.toStdString()},
                        {"p_item_ids", Json::array({item.toStdString()})}, {"p_table_label", "Bàn"},
                        {"p_zone_label", "Tầng"}}));
    EXPECT_TRUE(waitUntil([&] { return has(round); }));
}

TEST_F(Tickets, AStoreSwitchShowsNothingOfTheOldStore) {
    // The repository is replaced before the tickets provider is first listened to. It polls every
    // 500 ms, so the switch does not hang on the feed alone.
    env.container().overrideWith(app::kitchenRepositoryProvider,
                                 platform::state::Provider<std::shared_ptr<KitchenRepository>>([](platform::state::Ref) {
                                     return std::make_shared<KitchenRepository>(KitchenFeedOptions{nullptr, {}, 500});
                                 }));
    const QString ticket = sendTakeaway(1);
    // This device (alice's client) signs in as bob in S2 below: its token and store change, as a sign-in does.
    BackendClient *device = w.aliceClient.get();
    // Runs on every way out, including the return a failed ASSERT makes, so the client gets
    // alice's token and store back.
    const auto restore = qScopeGuard([&] {
        device->setAccessToken(QString::fromUtf8(w.aliceToken));
        device->setHeader("x-store-id", w.s1.toUtf8());
    });
    app::SessionData s1;
    s1.storeId = w.s1;
    s1.userId = w.alice;
    env.container().notifier(app::sessionProvider).setSession(s1);
    QList<TicketWithItems> shown;
    platform::Subscription sub = env.container().listen(
        app::bep::kitchenTicketsProvider,
        [&](const auto &value) {
            // A state without a value leaves the last list in place, so shown can lag behind the
            // provider.
            if (const auto *list = value.valueOrNull()) shown = *list;
        },
        true);
    // The old store's ticket must be on show first; otherwise its absence after the switch would
    // prove nothing.
    ASSERT_TRUE(waitUntil([&] {
        return std::any_of(shown.begin(), shown.end(), [&](const TicketWithItems &t) { return t.ticket.id == ticket; });
    }));
    // Token and store header change before the session does, so whatever reloads on the session
    // change already asks as bob in S2.
    device->setAccessToken(QString::fromUtf8(w.bobToken));
    device->setHeader("x-store-id", w.s2.toUtf8());
    testsupport::FixedStoreSource::install(w.s2);
    app::SessionData s2 = s1;
    s2.storeId = w.s2;
    s2.userId = w.bob;
    env.container().notifier(app::sessionProvider).setSession(s2);
    EXPECT_TRUE(waitUntil([&] {
        // Reads the provider itself and not shown, which may still hold the old list. No value yet
        // means keep waiting; an empty list passes, since it holds no ticket of S1.
        const auto value = env.container().read(app::bep::kitchenTicketsProvider);
        const auto *list = value.valueOrNull();
        return list && std::none_of(list->begin(), list->end(),
                                    [&](const TicketWithItems &t) { return t.ticket.storeId == w.s1; });
    }));
}

} // namespace
