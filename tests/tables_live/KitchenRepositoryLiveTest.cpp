// The kitchen repository against the real back end, on a clock the test holds: which tickets the board lists
// and in which order, the item cache, one device's change reaching another's live list, the status changes
// mirrored into the table's lines, and the void notices.
#include "TablesWorld.h"

#include "core/repositories/KitchenRepository.h"

#include <QDateTime>

using namespace tableslive;
using app::KitchenFeedOptions;
using app::KitchenRepository;
using app::TicketWithItems;
using app::VoidNoticeModel;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// Checks the kitchen board's reads and status changes by writing rows with SQL and reading them
// back through KitchenRepository. The first three tests call ownStore() before anything else,
// because the ticket helpers write into `store` and the repository takes its time from `now`. The
// later tests work in the shared stores with the default clock and a poll of 600000 ms, so a
// change seen within a wait comes from the live channel. Expected values are compared as whole
// lists or joined strings, which checks order and content at once.
constexpr qint64 kMinute = 60 * 1000;
constexpr qint64 kHour = 60 * kMinute;

class Kitchen : public TablesLive {
protected:
    // A store of its own with its client, so the board holds only this test's tickets.
    void ownStore() {
        store = newStoreOfAlice();
        client = clientOf(w.aliceToken, store);
        // The clock lambda captures `this` and reads `now` at each call, so a test may move `now`
        // after ownStore() and the repository follows. The options hold a bare pointer to the
        // client, so `client` has to outlive `repo`.
        repo = std::make_unique<KitchenRepository>(KitchenFeedOptions{client.get(), [this] { return now; }, 60000});
    }
    // Written in UTC with milliseconds, so the instant does not depend on the database session's
    // time zone and margins of one second survive.
    QString at(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs); }
    // Each call seeds a floor table of its own, so an open and a closed session in one test never
    // share a table.
    QString session(const QString &status = QStringLiteral("open")) {
        const QString table = seedFloorTable(store);
        return scalar(QStringLiteral("INSERT INTO public.ban_sessions (store_id, table_id, status) VALUES ($1, $2, $3)"
                                     " RETURNING id"),
                      {store, table, status});
    }
    // A ticket sent `sentAgo` before the test's now, with one line unless `lines` is 0.
    QString ticket(const QString &label, const QString &status, qint64 sentAgo, std::optional<qint64> doneAgo = {},
                   const QString &sessionId = QString(), int lines = 1, bool archived = false) {
        // Times are counted back from `now`: a sentAgo of 2 * kHour is two hours before it.
        // ++rounds gives the tickets of one test the rounds 1, 2, 3 and so on. archived_at comes
        // from the server's clock, not from `now`.
        const QString id = scalar(
            QStringLiteral(
                "INSERT INTO public.kitchen_tickets (store_id, session_id, table_label, status, sent_at, done_at,"
                " archived_at, round) VALUES ($1, $2, $3, $4, $5::timestamptz, $6::timestamptz,"
                " CASE WHEN $7::boolean THEN now() END, $8::integer) RETURNING id"),
            {store, sessionId, label, status, at(now - sentAgo), doneAgo ? at(now - *doneAgo) : QString(),
             archived ? QStringLiteral("true") : QStringLiteral("false"), QString::number(++rounds)});
        // With `lines` 0 the loop does not run and the ticket stays without lines, the state the
        // board is expected to hide.
        for (int i = 0; i < lines; ++i) line(id, label + QStringLiteral(" món %1").arg(i));
        return id;
    }
    QString line(const QString &ticketId, const QString &name) {
        return scalar(QStringLiteral("INSERT INTO public.kitchen_ticket_items (store_id, ticket_id, product_name)"
                                     " VALUES ($1, $2, $3) RETURNING id"),
                      {store, ticketId, name});
    }
    // Keeps the order of the list, so comparing the result checks the sorting too. A ticket
    // without a label gives an empty string.
    static QStringList labels(const QList<TicketWithItems> &list) {
        QStringList out;
        for (const TicketWithItems &t : list) out << t.ticket.tableLabel.value_or(QString());
        return out;
    }

    // Starts at the machine's time; tickets are seeded relative to the value it has at the moment
    // of the call, so set it before seeding.
    qint64 now = QDateTime::currentMSecsSinceEpoch();
    int rounds = 0;
    QString store;
    // Declared before `repo`, so it is destroyed after it.
    std::unique_ptr<BackendClient> client;
    std::unique_ptr<KitchenRepository> repo;
};

TEST_F(Kitchen, ListsRecentActiveTicketsWaitingFirstAndOldestFirst) {
    ownStore();
    const QString open = session();
    const QString closed = session(QStringLiteral("closed"));
    // The labels read as if now were 12:00: sent 1 h 55 min ago is 10:05, sent 3 h ago is 09:00.
    ticket("cho 10:05", "cho", 1 * kHour + 55 * kMinute);
    ticket("làm 09:00", "dang_lam", 3 * kHour);
    ticket("cho 10:00", "cho", 2 * kHour);
    // One minute inside the 12-hour window; the next ticket is one second past it and must drop
    // out.
    ticket("gần 12 giờ", "cho", 12 * kHour - kMinute);
    ticket("quá 12 giờ", "cho", 12 * kHour + 1000);
    ticket("huỷ", "huy", kMinute);
    // Finished tickets stay for less than 15 minutes: done 899 s ago is listed, done exactly 900 s
    // ago is not. Both hang on the open session, so the session cannot explain the difference.
    ticket("xong 14:59", "xong", 60 * kMinute, 15 * kMinute - 1000, open);
    ticket("xong 15:00", "xong", 59 * kMinute, 15 * kMinute, open);
    // Done a minute ago, yet gone because its session is closed. The next ticket has no session at
    // all and stays.
    ticket("xong bàn đã đóng", "xong", 58 * kMinute, kMinute, closed);
    ticket("xong không bàn", "xong", 57 * kMinute, kMinute);
    // Differs from a listed finished ticket by its archive mark, which alone must hide it.
    ticket("đã cất", "xong", kHour, kMinute, QString(), 1, true);
    ticket("chưa có món", "cho", kMinute, {}, QString(), 0);

    const QList<TicketWithItems> board = runSync(repo->_fetchActiveTickets(store));
    // Status goes before age: "làm 09:00" is older than "cho 10:00" but comes after the waiting
    // ones. Within a status the earliest sent is first, so the finished ticket sent 60 minutes ago
    // precedes the one sent 57 minutes ago.
    EXPECT_EQ(labels(board),
              (QStringList{"gần 12 giờ", "cho 10:00", "cho 10:05", "làm 09:00", "xong 14:59", "xong không bàn"}));
}

TEST_F(Kitchen, TodaysTicketsAreEveryTicketSentSinceLocalMidnight) {
    ownStore();
    // watchAllTodayTickets() takes no store id, so the store has to be installed before it is
    // called.
    testsupport::FixedStoreSource::install(store);
    // Midnight is now 30 minutes back: a ticket sent 25 minutes ago is from 00:05 today, one sent
    // 31 minutes ago from 23:59 yesterday.
    now = QDateTime(QDate(2025, 3, 7), QTime(0, 30)).toMSecsSinceEpoch(); // 00:30 local time
    ticket("hôm nay", "cho", 10 * kMinute);
    ticket("huỷ hôm nay", "huy", 20 * kMinute);
    ticket("cất hôm nay", "xong", 25 * kMinute, kMinute, QString(), 1, true);
    ticket("hôm qua", "xong", 31 * kMinute, kMinute);
    QStringList today;
    bool ended = false;
    // Labels are appended over all lists delivered until the stream ends, so a ticket delivered
    // twice would appear twice and fail the comparison.
    platform::Subscription sub = repo->watchAllTodayTickets().listen(
        [&](QList<app::KitchenTicketModel> list) {
            for (const app::KitchenTicketModel &t : list) today << t.tableLabel.value_or(QString());
        },
        {}, [&] { ended = true; });
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    // The order is not under test here. Sorting compares code units, which puts "huỷ" before "hôm"
    // because u is lower than ô.
    today.sort();
    EXPECT_EQ(today, (QStringList{"cất hôm nay", "huỷ hôm nay", "hôm nay"}));
}

TEST_F(Kitchen, TheItemCacheKeepsATicketsLastLines) {
    ownStore();
    const QString late = ticket("món đến sau", "cho", kMinute, {}, QString(), 0);
    EXPECT_TRUE(runSync(repo->_fetchActiveTickets(store)).isEmpty()) << "hidden until lines of it were read";

    // Which of the two comes first depends on their generated ids, so the test compares the ids
    // and not the names.
    const QString b = line(late, "Bún");
    const QString a = line(late, "Phở");
    const QList<TicketWithItems> first = runSync(repo->_fetchActiveTickets(store));
    ASSERT_EQ(first.size(), 1);
    ASSERT_EQ(first[0].items.size(), 2);
    EXPECT_LT(first[0].items[0].id, first[0].items[1].id) << "lines by id";

    // The ticket row stays while its lines vanish, so the two lines in the next read can come from
    // nowhere but the item cache.
    query(QStringLiteral("DELETE FROM public.kitchen_ticket_items WHERE ticket_id = $1 RETURNING id"), {late});
    const QList<TicketWithItems> second = runSync(repo->_fetchActiveTickets(store));
    ASSERT_EQ(second.size(), 1) << "kept with the lines last read";
    EXPECT_EQ(second[0].items.size(), 2);
    Q_UNUSED(a);
    Q_UNUSED(b);

    // Cancelling takes the last ticket off the board, and the cache entry must go with it;
    // otherwise lines of departed tickets would pile up.
    query(QStringLiteral("UPDATE public.kitchen_tickets SET status = 'huy' WHERE id = $1 RETURNING id"), {late});
    EXPECT_TRUE(runSync(repo->_fetchActiveTickets(store)).isEmpty());
    EXPECT_TRUE(repo->itemCache().isEmpty()) << "no ticket left: the cache empties";
}

TEST_F(Kitchen, OneDevicesRoundReachesAnotherDevicesLiveList) {
    KitchenRepository kitchen{KitchenFeedOptions{w.carolClient.get(), {}, 600000}};
    QList<QList<TicketWithItems>> seen;
    // `seen` is declared before the subscription, so it outlives the callback that writes to it.
    platform::Subscription sub = kitchen.watchActiveTickets(w.s1).listen([&](QList<TicketWithItems> l) { seen << l; });
    // The first read, then the read once the channel's subscription is live.
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 2; }));

    const QString s = runSync(alice.openSession(seedFloorTable(w.s1, "Bàn realtime"), 2)).id;
    const QString product = seedProduct(w.s1, "Gỏi");
    const QString l = seedLine(w.s1, s, product, "Gỏi");
    const QString ticketId = newId();
    runSync(alice.sendKitchenRound(ticketId, s, {l}, "Bàn realtime", "Tầng 1"));
    EXPECT_TRUE(waitUntil(
        [&] {
            // The store is shared, so the ticket is looked up by id. Asking for its one line as
            // well keeps the wait going past a list that has the ticket without its line.
            for (const TicketWithItems &t : seen.last())
                if (t.ticket.id == ticketId && t.items.size() == 1) return true;
            return false;
        }))
        << "delivered by the change feed, not the 10-minute poll";
}

TEST_F(Kitchen, StatusChangesMoveTheTicketItsLinesAndTheTablesLinesTogether) {
    KitchenRepository kitchen{KitchenFeedOptions{w.aliceClient.get(), {}, 600000}};
    const QString s = runSync(alice.openSession(seedFloorTable(w.s1), 2)).id;
    const QString product = seedProduct(w.s1, "Mì");
    QStringList lines;
    for (int i = 0; i < 3; ++i) lines << seedLine(w.s1, s, product, "Mì");
    const QString t = newId();
    runSync(alice.sendKitchenRound(t, s, lines, "Bàn 1", "Tầng 1"));
    // Cancels the third table line behind the ticket's back: its ticket line still exists, which
    // lets the later steps show that `huy` is never overwritten.
    query(QStringLiteral("UPDATE public.ban_session_items SET kitchen_status = 'huy' WHERE id = $1 RETURNING id"),
          {lines[2]});
    // Ordered by the table lines' added_at, so ticketLines[i] belongs to lines[i] and index 2 is
    // the cancelled one.
    const QStringList ticketLines =
        scalar(QStringLiteral("SELECT string_agg(ti.id::text, ',' ORDER BY i.added_at)"
                              " FROM public.kitchen_ticket_items ti JOIN public.ban_session_items i"
                              " ON i.id = ti.session_item_id WHERE ti.ticket_id = $1"),
               {t})
            .split(',');
    // Joins four parts with '|': the ticket's status, whether done_at is set, the ticket lines'
    // done flags, and the table lines' kitchen_status, the last two in added_at order.
    auto state = [&] {
        return scalar(QStringLiteral(
                          "SELECT k.status || '|' || (k.done_at IS NOT NULL) || '|' ||"
                          " (SELECT string_agg(done::text, ',' ORDER BY i.added_at) FROM public.kitchen_ticket_items ti"
                          "  JOIN public.ban_session_items i ON i.id = ti.session_item_id WHERE ti.ticket_id = k.id)"
                          " || '|' || (SELECT string_agg(kitchen_status, ',' ORDER BY added_at)"
                          "  FROM public.ban_session_items WHERE session_id = k.session_id)"
                          " FROM public.kitchen_tickets k WHERE k.id = $1"),
                      {t});
    };

    runSync(kitchen.startTicket(t));
    EXPECT_EQ(state(), "dang_lam|false|false,false,false|dang_lam,dang_lam,huy") << "never over a cancelled line";
    EXPECT_FALSE(scalar(QStringLiteral("SELECT started_at FROM public.kitchen_tickets WHERE id = $1"), {t}).isEmpty());

    runSync(kitchen.toggleItemDone(ticketLines[0], t, true));
    runSync(kitchen.toggleItemDone(ticketLines[1], t, true));
    EXPECT_EQ(state(), "dang_lam|false|true,true,false|xong,xong,huy");
    // The cancelled line still counts as open on the ticket: two ticks of three left it at
    // dang_lam, and this third one sets xong and done_at.
    runSync(kitchen.toggleItemDone(ticketLines[2], t, true));
    EXPECT_EQ(state(), "xong|true|true,true,true|xong,xong,huy") << "the last line ticked finishes the ticket";

    runSync(kitchen.toggleItemDone(ticketLines[0], t, false));
    EXPECT_EQ(state(), "dang_lam|false|false,true,true|dang_lam,xong,huy") << "the other lines stay ticked";

    // Finishing the ticket ticks its remaining lines too, and reopening below unticks all three
    // and clears done_at.
    runSync(kitchen.doneTicket(t));
    EXPECT_EQ(state(), "xong|true|true,true,true|xong,xong,huy");
    runSync(kitchen.reopenTicket(t));
    EXPECT_EQ(state(), "dang_lam|false|false,false,false|dang_lam,dang_lam,huy");

    // The reopen cleared done_at, so the ticket is finished again to have a time that archiving
    // could disturb.
    runSync(kitchen.doneTicket(t));
    const QString doneAt = scalar(QStringLiteral("SELECT done_at FROM public.kitchen_tickets WHERE id = $1"), {t});
    runSync(kitchen.archiveTicket(t));
    const Json archived =
        query(QStringLiteral("SELECT status, done_at::text AS done_at, archived_at FROM public.kitchen_tickets"
                             " WHERE id = $1"),
              {t})
            .at(0);
    EXPECT_EQ(archived["status"], "xong");
    EXPECT_EQ(QString::fromStdString(archived["done_at"].get<std::string>()), doneAt) << "the done time stays true";
    EXPECT_FALSE(archived["archived_at"].is_null());
    for (const TicketWithItems &listed : runSync(kitchen._fetchActiveTickets(w.s1))) EXPECT_NE(listed.ticket.id, t);

    EXPECT_EQ(refusalOf(kitchen.updateStatus(t, "xong_roi")).message, "Trạng thái phiếu bếp không hợp lệ");
}

TEST_F(Kitchen, VoidNoticesOfTheLastHalfHourArriveLiveNewestFirst) {
    QList<QList<VoidNoticeModel>> carolSees, bobSees;
    platform::Subscription a =
        app::watchVoidNotices(w.s1, {w.carolClient.get(), {}, 600000}).listen([&](QList<VoidNoticeModel> l) {
            carolSees << l;
        });
    platform::Subscription b =
        app::watchVoidNotices(w.s2, {w.bobClient.get(), {}, 600000}).listen([&](QList<VoidNoticeModel> l) {
            bobSees << l;
        });
    ASSERT_TRUE(waitUntil([&] { return !carolSees.isEmpty() && !bobSees.isEmpty(); }));
    // Only the first lists were awaited above, so this pause leaves the channels time before rows
    // are written.
    testsupport::settle(300);

    const QString old = scalar(QStringLiteral("INSERT INTO public.ban_session_void_logs (store_id, product_name)"
                                              " VALUES ($1, 'Cũ') RETURNING id"),
                               {w.s1});
    // Moves the notice one minute past the half-hour limit.
    query(QStringLiteral("UPDATE public.ban_session_void_logs SET created_at = now() - interval '31 minutes'"
                         " WHERE id = $1 RETURNING id"),
          {old});
    // As the back end's cancellation functions write it (clients cannot insert void notices).
    query(QStringLiteral("INSERT INTO public.ban_session_void_logs (store_id, table_label, product_name, old_qty,"
                         " reason, staff_name) VALUES ($1, 'Bàn 4', 'Phở bò', 2, 'Khách huỷ', 'Alice') RETURNING id"),
          {w.s1});

    // Waits on the latest list, since lists from before the second insert may arrive first. Index
    // 0 checks that the newest leads.
    ASSERT_TRUE(waitUntil([&] { return !carolSees.last().isEmpty() && carolSees.last()[0].productName == "Phở bò"; }));
    const VoidNoticeModel notice = carolSees.last()[0];
    // The insert names no action, and the notice still reads as a cancellation.
    EXPECT_EQ(notice.action, "cancel");
    EXPECT_EQ(notice.shortLabel(), "❌ Huỷ ×2 \"Phở bò\"");
    for (const VoidNoticeModel &n : carolSees.last()) EXPECT_NE(n.id, old) << "older than 30 minutes";
    // An absence proves little if checked at once, so a stray delivery to Bob gets time to arrive.
    testsupport::settle(300);
    for (const VoidNoticeModel &n : bobSees.last()) EXPECT_NE(n.productName, "Phở bò") << "its own store's only";

    // A changed copy, with no database behind it: the label shows whole numbers, so 1.5 reads as
    // 2.
    VoidNoticeModel reduce = notice;
    reduce.action = "reduce_qty";
    reduce.oldQty = 3;
    reduce.newQty = 1.5;
    EXPECT_EQ(reduce.shortLabel(), "✏️ Sửa \"Phở bò\": 3 → 2");
}

} // namespace
