// The counter's takeaway send on the real back end: one transaction, its rows and notes, a retry and a double
// tap writing once, a failure at the last line writing nothing, and another store's takeaway rows untouched.
#include "KitchenWorld.h"

#include "core/providers/SessionProvider.h"
#include "modules/pos/cart/CartNotifier.h"
#include "modules/pos/kitchen/PosKitchenSend.h"
#include "modules/pos/kitchen/TakeawaySend.h"
#include "platform/ui/Snack.h"
#include "support/LogCapture.h"
#include "support/NavigatorWindow.h"
#include "support/TcpProxy.h"

using namespace kitchenlive;
using app::CartLine;
using app::pos::TakeawayRequest;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// Each call mints its own lineId, so two lines of one product stay separate lines. A line carries
// no category: the stations checked below follow the category seeded on the product row, not
// anything set here.
CartLine cartLine(QString product, QString name, double qty, double price) {
    CartLine l;
    l.lineId = newId();
    l.productId = std::move(product);
    l.productName = std::move(name);
    l.quantity = qty;
    l.unitPrice = price;
    return l;
}

class Takeaway : public KitchenLive {
protected:
    // Every call mints a new session id and a new ticket id. To repeat a send, pass the same
    // TakeawayRequest again; calling this twice with equal lines makes two separate sends. Notes
    // are keyed by lineId, not by product.
    TakeawayRequest request(QList<CartLine> lines, QHash<QString, QString> notes = {},
                            std::optional<QString> orderNote = {}) {
        return {w.s1, newId(), newId(), std::move(lines), std::move(notes), std::move(orderNote)};
    }
    // The table and column names are spliced into the SQL text, so pass literals only; the id
    // alone is bound as a parameter.
    int count(const QString &table, const QString &column, const QString &id) {
        return scalar(QStringLiteral("SELECT count(*) FROM public.%1 WHERE %2 = $1").arg(table, column), {id}).toInt();
    }
};

TEST_F(Takeaway, OneSendWritesSessionTicketAndLinesWithStationsAndNotes) {
    // Three spellings of category: the exact name, the same name in lower case, and none. Only the
    // first is expected at the drinks station "nuoc".
    const QString drink = seedProduct(w.s1, "Trà đào", "Đồ uống");
    const QString lower = seedProduct(w.s1, "Nước cam", "đồ uống");
    const QString food = seedProduct(w.s1, "Phở", "", "50000");
    // The soup sent at 1 đ is stored at its menu price; a dish the menu does not have at none.
    const QList<CartLine> lines{cartLine(drink, "Trà đào", 2, 30000), cartLine(lower, "Nước cam", 1, 25000),
                                cartLine(food, "Phở", 1.5, 1), cartLine(newId(), "Món lạ", 1, 1000)};
    // The dish note belongs to the first line alone, while the order note goes to all four. So the
    // first line must end as "ít đá | 📋 khách quen" and a line without its own note as "📋 khách
    // quen".
    TakeawayRequest r = request(lines, {{lines[0].lineId, "ít đá"}}, QStringLiteral("khách quen"));
    const auto result = runSync(app::pos::sendTakeawayToKitchen(r));
    EXPECT_EQ(result.sessionId, r.sessionId);
    EXPECT_FALSE(result.repeated);

    EXPECT_EQ(scalar("SELECT status FROM public.ban_sessions WHERE id = $1", {r.sessionId}), "open");
    // The two labels checked below are not the same text: the table label ends in "di", the zone
    // label in "đi".
    const Json ticket =
        query("SELECT table_label, zone_label, round, status FROM public.kitchen_tickets WHERE id = $1", {r.ticketId});
    ASSERT_EQ(ticket.size(), 1u);
    EXPECT_EQ(ticket[0]["table_label"], "Mang di");
    EXPECT_EQ(ticket[0]["zone_label"], "Mang đi");
    EXPECT_EQ(ticket[0]["round"], 1);
    EXPECT_EQ(ticket[0]["status"], "cho");
    // The join through session_item_id also proves that each kitchen item is tied to a session
    // item: one without it would drop out and the count of 4 would fail. The subtotal is cast to
    // integer and then to text so that it compares as "75000" whatever decimals the column holds.
    const Json items = query("SELECT i.product_name, i.station_code, i.free_note, s.kitchen_status,"
                             " s.subtotal::integer::text AS subtotal FROM public.kitchen_ticket_items i"
                             " JOIN public.ban_session_items s ON s.id = i.session_item_id WHERE i.ticket_id = $1",
                             {r.ticketId});
    ASSERT_EQ(items.size(), 4u);
    // The query has no ORDER BY, so rows are looked up by name. This needs the dish names of the
    // ticket to be distinct.
    QHash<QString, Json> byName;
    for (const Json &i : items) byName.insert(QString::fromStdString(i["product_name"].get<std::string>()), i);
    EXPECT_EQ(byName["Trà đào"]["station_code"], "nuoc");
    EXPECT_EQ(byName["Trà đào"]["free_note"], "ít đá | 📋 khách quen");
    EXPECT_EQ(byName["Nước cam"]["station_code"], "nong");
    EXPECT_EQ(byName["Nước cam"]["free_note"], "📋 khách quen");
    EXPECT_EQ(byName["Phở"]["station_code"], "nong");
    EXPECT_EQ(byName["Món lạ"]["station_code"], "nong");
    EXPECT_EQ(byName["Phở"]["kitchen_status"], "da_gui");
    // 1.5 portions at the seeded price of 50000 make 75000; the price of 1 on the cart line would
    // have given 1.5. The unknown dish was sent at 1000 and still counts 0.
    EXPECT_EQ(byName["Phở"]["subtotal"], "75000");
    EXPECT_EQ(byName["Món lạ"]["subtotal"], "0");

    // No notes: null; a second send opens a second session on the same takeaway table.
    TakeawayRequest second = request({cartLine(food, "Phở", 1, 50000)});
    runSync(app::pos::sendTakeawayToKitchen(second));
    EXPECT_EQ(scalar("SELECT (free_note IS NULL)::text FROM public.kitchen_ticket_items WHERE ticket_id = $1",
                     {second.ticketId}),
              "true");
    // Two sessions but one distinct table_id: the second send found the takeaway table of the
    // first and made no other.
    EXPECT_EQ(scalar("SELECT count(DISTINCT table_id) FROM public.ban_sessions WHERE id IN ($1, $2)",
                     {r.sessionId, second.sessionId}),
              "1");

    // The sale completed: both sessions close, by the seller; one already closed is only logged.
    runSync(app::pos::closeTakeawaySessions(w.s1, {r.sessionId, second.sessionId}));
    // The count reaches 2 only if both rows are closed and both carry alice as closed_by, so one
    // statement checks the status and the seller together.
    EXPECT_EQ(scalar("SELECT count(*) FROM public.ban_sessions WHERE id IN ($1, $2) AND status = 'closed'"
                     " AND closed_by = $3",
                     {r.sessionId, second.sessionId, w.alice}),
              "2");
    // The capture starts after the first close, so the single message counted below can only come
    // from closing the session a second time. That call must still finish normally, as runSync
    // waits for it here without expecting a failure.
    testsupport::LogCapture log;
    runSync(app::pos::closeTakeawaySessions(w.s1, {r.sessionId}));
    EXPECT_EQ(log.count(QString::fromUtf8("[POS] closeSession err: Bàn này đã được thanh toán hoặc huỷ trên thiết bị"
                                          " khác.")),
              1);
}

TEST_F(Takeaway, ACategoryTypedWithCombiningMarksIsTheSameCategory) {
    // Decomposition splits "ồ" and "ố" into a base letter followed by its marks. "Đ" has no
    // decomposed form and stays one character, so the strings differ only in the vowels.
    const auto nfd = [](const char *text) { return QString::fromUtf8(text).normalized(QString::NormalizationForm_D); };
    // Categories as old rows hold them: typed with combining marks, stored as typed (superuser SQL).
    const struct {
        QString category;
        const char *station;
    } cases[] = {
        {QString::fromUtf8("Đồ uống"), "nuoc"},
        {nfd("Đồ uống"), "nuoc"},
        {nfd("đồ uống"), "nong"}, // still the exact name: case counts
        {nfd("Đồ ăn"), "nong"},
    };
    // lines[i] is built from cases[i], and the checking loop below reads both by the same index.
    // Keep one line for each case, in the same order.
    QList<CartLine> lines;
    for (const auto &c : cases) {
        const QString id = seedProduct(w.s1, QStringLiteral("Món ") + c.category, c.category);
        // Makes sure the row really holds the category as typed. Had it been composed on the way
        // in, the decomposed cases would equal the plain ones and prove nothing.
        ASSERT_EQ(scalar("SELECT category FROM public.products WHERE id = $1", {id}), c.category);
        // The line's name as a keyboard typing combining marks gives it.
        lines << cartLine(id, nfd("Món ") + c.category.normalized(QString::NormalizationForm_D), 1, 1000);
    }
    const TakeawayRequest r = request(lines);
    runSync(app::pos::sendTakeawayToKitchen(r));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Each case has a product of its own, so the ticket and product ids together pick exactly
        // one item.
        const Json item = query("SELECT station_code, product_name FROM public.kitchen_ticket_items"
                                " WHERE ticket_id = $1 AND product_id = $2",
                                {r.ticketId, lines[i].productId});
        ASSERT_EQ(item.size(), 1u) << cases[i].category.toStdString();
        EXPECT_EQ(item[0]["station_code"], cases[i].station) << cases[i].category.toStdString();
        // The name reached the back end composed.
        EXPECT_EQ(item[0]["product_name"].get<std::string>(),
                  lines[i].productName.normalized(QString::NormalizationForm_C).toStdString());
    }
}

TEST_F(Takeaway, ARetryAndADoubleTapWriteOnce) {
    const QString food = seedProduct(w.s1, "Bún", "");
    // The same dish twice, on purpose: the lines differ by lineId, so they must be stored as two
    // items and not be merged into one of quantity 3.
    TakeawayRequest r = request({cartLine(food, "Bún", 1, 40000), cartLine(food, "Bún", 2, 40000)});
    // Both sends are created before either is waited for, as a double tap would do. They carry the
    // same session and ticket ids, which is what lets the second be known as a repeat.
    auto first = app::pos::sendTakeawayToKitchen(r);
    auto second = app::pos::sendTakeawayToKitchen(r);
    const auto a = runSync(std::move(first));
    const auto b = runSync(std::move(second));
    // Either send may get there first, so the test asks only that exactly one of them reports a
    // repeat. The third send comes after both have ended and must report one.
    EXPECT_NE(a.repeated, b.repeated);
    EXPECT_TRUE(runSync(app::pos::sendTakeawayToKitchen(r)).repeated);
    EXPECT_EQ(count("ban_sessions", "id", r.sessionId), 1);
    EXPECT_EQ(count("kitchen_tickets", "id", r.ticketId), 1);
    // Two items after three sends of two lines; a send that wrote again would show 4 or 6.
    EXPECT_EQ(count("kitchen_ticket_items", "ticket_id", r.ticketId), 2);
    EXPECT_EQ(count("ban_session_items", "session_id", r.sessionId), 2);
}

TEST_F(Takeaway, AFailureAtTheLastLineWritesNothing) {
    const QString food = seedProduct(w.s1, "Cơm", "");
    // The first line is valid and the second has a name of 400 characters, which is refused. The
    // bad line stands last so that the zero counts below also cover what comes before it in the
    // send.
    TakeawayRequest r =
        request({cartLine(food, "Cơm", 1, 40000), cartLine(food, QString(400, QLatin1Char('x')), 1, 1)});
    EXPECT_EQ(testsupport::failureText(app::pos::sendTakeawayToKitchen(r)), "Tên món không hợp lệ");
    EXPECT_EQ(count("ban_sessions", "id", r.sessionId), 0);
    EXPECT_EQ(count("kitchen_tickets", "id", r.ticketId), 0);
    // A request without lines must fail too, rather than open an empty session.
    EXPECT_FALSE(testsupport::failureText(app::pos::sendTakeawayToKitchen(request({}))).isEmpty());
    TakeawayRequest foreign = request({cartLine(food, "Cơm", 1, 1)});
    // Only the store id changes: the send still goes through the default client, not through
    // bob's, and must be refused.
    foreign.storeId = w.s2;
    EXPECT_FALSE(testsupport::failureText(app::pos::sendTakeawayToKitchen(foreign)).isEmpty());
    EXPECT_EQ(count("ban_sessions", "id", foreign.sessionId), 0);
}

TEST_F(Takeaway, AnotherStoresTakeawayRowsStay) {
    const QString mine = seedProduct(w.s1, "Bánh", "");
    runSync(app::pos::sendTakeawayToKitchen(request({cartLine(mine, "Bánh", 1, 1)})));
    // The takeaway table is found by its name after the first send. The assertion below stops the
    // test if there is none, since the later comparisons would then mean nothing.
    const QString myTable = scalar("SELECT id::text FROM public.ban_dining_tables WHERE store_id = $1"
                                   " AND name = 'Mang đi'",
                                   {w.s1});
    ASSERT_FALSE(myTable.isEmpty());
    // Bob sends one from his own device in his store.
    const QString theirs = seedProduct(w.s2, "Bánh", "");
    // Built by hand because request() fills in the first store's id.
    TakeawayRequest r{w.s2, newId(), newId(), {cartLine(theirs, "Bánh", 1, 1)}, {}, {}};
    runSync(app::pos::sendTakeawayToKitchen(r, w.bobClient.get()));
    EXPECT_EQ(scalar("SELECT store_id::text FROM public.ban_dining_tables WHERE id = $1", {myTable}), w.s1);
    // Both stores have used takeaway by now, yet bob's session must sit on a table other than the
    // one found above.
    EXPECT_NE(scalar("SELECT table_id::text FROM public.ban_sessions WHERE id = $1", {r.sessionId}), myTable);
}

} // namespace

TEST_F(Takeaway, ASendEditedAfterALostAnswerMarksTheStoredLinesSentAndCooksNothingTwice) {
    app::SessionData who;
    who.userId = w.alice;
    who.storeId = w.s1;
    env.container().notifier(app::sessionProvider).setSession(who);
    // The relayed client becomes the application's instance, so the sender's calls cross the
    // proxy, which can drop an answer after the request has gone through. The instance is set from
    // a bare pointer: relayed keeps ownership and must outlive the sends.
    testsupport::TcpProxy proxy(db().port());
    auto relayed = std::make_unique<BackendClient>(QUrl(proxy.url()), QString::fromUtf8(db().anonKey()));
    relayed->setAccessToken(QString::fromUtf8(w.aliceToken));
    relayed->setHeader("x-store-id", w.s1.toUtf8());
    BackendClient::setInstanceForTests(relayed.get());
    testsupport::NavigatorWindow window;
    window.show();
    auto *page = new QWidget;
    window.nav->push(page);
    auto *sender = new app::pos::PosKitchenSend(page);
    auto &cart = env.container().notifier(app::cartProvider);
    auto dish = [&](const char *name, double price) {
        app::ProductModel p;
        p.id = seedProduct(w.s1, name, "");
        p.name = QString::fromUtf8(name);
        p.sellPrice = price;
        return p;
    };
    const app::ProductModel pho = dish("Phở bò lại", 50000), bun = dish("Bún chả lại", 40000);
    // Reads the cart afresh on every call, so each use below sees the sent marks as they are at
    // that moment.
    auto unsent = [&] {
        QList<CartLine> lines;
        for (const CartLine &l : env.container().read(app::cartProvider).lines)
            if (!env.container().read(app::cartProvider).isLineSent(l.lineId)) lines << l;
        return lines;
    };
    // Counts over all tickets, not one: a dish cooked twice under two tickets would show as 2.
    auto cooked = [&](const QString &product) { return count("kitchen_ticket_items", "product_id", product); };
    auto snack = [&] { return platform::ui::Snack::currentText(&window); };

    // Two portions make one cart line, so the soup counts as 1 kitchen item below.
    cart.addProduct(pho, 2);
    proxy.loseAnswersTo("/rpc/send_takeaway_to_kitchen");
    sender->send(unsent(), {}, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return !sender->sending() && snack().startsWith(QStringLiteral("Lỗi gửi bếp: ")); }));
    EXPECT_TRUE(snack().endsWith(app::rows::outcomeUnknownNotice()));
    EXPECT_EQ(cooked(pho.id), 1); // it did land

    // A dish added, the send again: the ticket stored holds the soup only, which is now marked sent.
    proxy.keepAnswers();
    cart.addProduct(bun);
    // The lost answer marked nothing as sent: the soup is still unsent beside the new dish, and
    // the second send offers both.
    ASSERT_EQ(unsent().size(), 2);
    sender->send(unsent(), {}, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return !sender->sending() && snack() == app::pos::takeawayStoredText(2); }))
        << snack().toStdString();
    ASSERT_EQ(unsent().size(), 1);
    EXPECT_EQ(unsent()[0].productId, bun.id);
    EXPECT_EQ(cooked(pho.id), 1);
    EXPECT_EQ(cooked(bun.id), 0);

    // The rest goes as a ticket of its own.
    sender->send(unsent(), {}, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return !sender->sending() && snack() == app::pos::takeawaySentText(2, 1); }))
        << snack().toStdString();
    EXPECT_TRUE(unsent().isEmpty());
    EXPECT_EQ(cooked(pho.id), 1);
    EXPECT_EQ(cooked(bun.id), 1);
    // Three sends, two sessions: the second send met the ticket already stored and opened none,
    // the third opened its own.
    EXPECT_EQ(sender->sessions().size(), 2);
}
