// What a member's own hand-made requests may not do: printing templates and printers, the loyalty rates, the
// photo folder, the store's modules, cash-book categories and the names on orders are refused for a newcomer
// and a cashier, and nothing changes. A log row carries the server's time and its author; shifts of others are
// read only by those whose screens show them.
#include "StoreRulesWorld.h"

#include "platform/backend/RealtimeChannel.h"
#include "support/Async.h"
#include "support/TwoStores.h"

#include <gtest/gtest.h>

#include <QSet>
#include <functional>

using namespace storerules;
using platform::backend::BackendClient;
using platform::backend::QueryBuilder;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// Rows are reset before each test, while the members come from the one World that World::get()
// hands out by reference. A test may therefore change rows freely, but must not count on what
// another test left behind.
class MemberWrites : public ::testing::Test {
protected:
    // The reset returns the id that the category delete and rename requests below filter by, so it
    // is kept from the same reset that made the rows.
    void SetUp() override { category = resetStoreRows(); }

    const World &w = World::get();
    QString category;
};

// These texts are compared whole with the back end's answer, so a change of wording there, even of
// punctuation, has to be made here too.
const QString kPrinting = QStringLiteral("Bạn không có quyền sửa mẫu in hoặc máy in của quán này.");
const QString kOwnerOrManager = QStringLiteral("Chỉ chủ quán hoặc quản lý được thay đổi cài đặt này của quán.");
const QString kModules = QStringLiteral("Chỉ chủ quán mới bật hoặc tắt module của quán.");
// Ends without a full stop, unlike the other four; the comparison is exact.
const QString kCategories = QStringLiteral("Bạn không có quyền sửa danh mục thu chi của quán này");
const QString kNames =
    QStringLiteral("Tên nhân viên trên đơn do hệ thống ghi khi mở bàn hoặc thanh toán, không sửa trực tiếp được.");

// Builds the request without sending it; the caller passes it to send. The value travels as text,
// so a JSON setting is a string that holds JSON, not a nested object.
QueryBuilder upsertSetting(BackendClient &c, const QString &store, const char *key, const char *value) {
    QueryBuilder q = c.from(QStringLiteral("app_settings"));
    // A setting is one row per store and key: naming the pair makes the request overwrite a row
    // that is there and insert one that is missing.
    q.upsert(Json{{"store_id", store.toStdString()}, {"key", key}, {"value", value}},
             {.onConflict = QStringLiteral("store_id,key")});
    return q;
}

// The counterpart of upsertSetting that never inserts: both filters must match an existing row for
// there to be a value to change.
QueryBuilder patchSetting(BackendClient &c, const QString &store, const char *key, const char *value) {
    QueryBuilder q = c.from(QStringLiteral("app_settings"));
    q.update(Json{{"value", value}}).eq(QStringLiteral("store_id"), store.toStdString()).eq(QStringLiteral("key"), key);
    return q;
}

} // namespace

// Sends 18 kinds of request for each of two members, 36 in all, and expects the same three things
// each time: the refusal's status and code, the message of the rule concerned, and unchanged rows.
TEST_F(MemberWrites, ANewcomerAndACashierAreRefusedAndNothingChanges) {
    const std::string store = w.store.toStdString();
    // Holds an id, not a name: it is matched against staff_members.id in the two requests on the
    // owner's row.
    const std::string ownerName = w.owner.memberId.toStdString();
    const struct {
        const char *what;
        // A factory rather than a finished request, because each member sends through a client of
        // their own. The Person is the sender, needed where a request writes the sender's own row.
        std::function<QueryBuilder(BackendClient &, const Person &)> request;
        QString message;
    } cases[] = {
        {"the receipt template, its QR account replaced",
         [&](BackendClient &c, const Person &) {
             return upsertSetting(c, w.store, "vl_bill_template_cashier",
                                  R"({"paper":"80mm","blocks":[{"type":"qr","config":{"accountNumber":"999"}}]})");
         },
         kPrinting},
        {"a kitchen ticket template",
         [&](BackendClient &c, const Person &) {
             // The key that saving a ticket template for the station "bepNong" fills, as the
             // screen flow tests show.
             return upsertSetting(c, w.store, "vl_kitchen_ticket_template_bepNong", R"({"headerText":"x"})");
         },
         kPrinting},
        {"the station printers switched off",
         [&](BackendClient &c, const Person &) {
             return patchSetting(c, w.store, "vl_station_printers_global", R"({"autoPrintCheckout":false})");
         },
         kPrinting},
        {"the receipt template removed",
         [&](BackendClient &c, const Person &) {
             // Both filters are needed: the store alone would aim the delete at all of its
             // settings.
             QueryBuilder q = c.from(QStringLiteral("app_settings"));
             q.delete_().eq(QStringLiteral("store_id"), store).eq(QStringLiteral("key"), "vl_bill_template_cashier");
             return q;
         },
         kPrinting},
        {"an earning rate of 1 đ per point",
         [&](BackendClient &c, const Person &) { return upsertSetting(c, w.store, "loyalty_rate", "1"); },
         kOwnerOrManager},
        {"a redeem rate of 100 million đ per point",
         [&](BackendClient &c, const Person &) {
             return upsertSetting(c, w.store, "loyalty_redeem_rate", "100000000");
         },
         kOwnerOrManager},
        {"the photo folder pointed elsewhere",
         [&](BackendClient &c, const Person &) {
             return patchSetting(c, w.store, "drive_folder_id", "folder-of-someone-else");
         },
         kOwnerOrManager},
        {"a key nothing in the application writes",
         [&](BackendClient &c, const Person &) { return upsertSetting(c, w.store, "shop_phone", "0999"); },
         kOwnerOrManager},
        {"the module list emptied",
         [&](BackendClient &c, const Person &) { return upsertSetting(c, w.store, "module_config_v2", "[]"); },
         kModules},
        {"a module switched on by the list",
         [&](BackendClient &c, const Person &) {
             // The four always-on modules stay in this list, so leaving one of them out cannot be
             // what is refused.
             return upsertSetting(c, w.store, "module_config_v2",
                                  R"(["pos","kitchen","chamcong","tinhluong","log_viewer","finance"])");
         },
         kModules},
        {"a module list that is no list",
         [&](BackendClient &c, const Person &) { return upsertSetting(c, w.store, "module_config_v2", "5"); },
         kModules},
        {"a module switched off by the function",
         [&](BackendClient &c, const Person &) {
             // The same switch by the function instead of the table. It must give the same
             // message, so neither way goes round the owner's right.
             return c.rpc(QStringLiteral("change_active_module"),
                          Json{{"p_store_id", store}, {"p_key", "kitchen"}, {"p_active", false}});
         },
         kModules},
        {"a cash-book category deleted",
         [&](BackendClient &c, const Person &) {
             // Filters by id alone, without the store. The lambda reads category when the loop
             // calls it, after SetUp has filled it.
             QueryBuilder q = c.from(QStringLiteral("finance_categories"));
             q.delete_().eq(QStringLiteral("id"), category.toStdString());
             return q;
         },
         kCategories},
        {"a cash-book category added",
         [&](BackendClient &c, const Person &) {
             QueryBuilder q = c.from(QStringLiteral("finance_categories"));
             q.insert(Json{{"store_id", store}, {"name", "Tiền riêng"}, {"type", "expense"}});
             return q;
         },
         kCategories},
        {"a cash-book category renamed",
         [&](BackendClient &c, const Person &) {
             QueryBuilder q = c.from(QStringLiteral("finance_categories"));
             q.update(Json{{"name", "Khác"}}).eq(QStringLiteral("id"), category.toStdString());
             return q;
         },
         kCategories},
        {"the owner's name on orders renamed",
         [&](BackendClient &c, const Person &) {
             QueryBuilder q = c.from(QStringLiteral("staff_members"));
             q.update(Json{{"name", "Kẻ Gian"}}).eq(QStringLiteral("id"), ownerName);
             return q;
         },
         kNames},
        {"a name on orders written for oneself",
         [&](BackendClient &c, const Person &p) {
             // Without onConflict the upsert goes by the primary key, so it covers both a sender
             // who has a row and one who has none. That the id is the sender's own must not help.
             QueryBuilder q = c.from(QStringLiteral("staff_members"));
             q.upsert(Json{{"id", p.memberId.toStdString()}, {"store_id", store}, {"name", "Chủ Quán"}});
             return q;
         },
         kNames},
        {"the owner's name on orders removed",
         [&](BackendClient &c, const Person &) {
             QueryBuilder q = c.from(QStringLiteral("staff_members"));
             q.delete_().eq(QStringLiteral("id"), ownerName);
             return q;
         },
         kNames},
    };

    // Taken once for both members and not renewed between requests. If a request did get through,
    // its own trace is the first to fail and the later ones fail after it, so read the first
    // failure.
    const QString before = storeRowsSnapshot();
    for (const Person *p : {&w.newcomer, &w.cashier}) {
        const auto client = clientOf(*p);
        for (const auto &c : cases) {
            SCOPED_TRACE(p->name.toStdString() + ": " + c.what);
            // refusalOf takes the pending request and gives the refusal as plain values, so the
            // three parts can be checked one by one.
            const Refusal r = refusalOf(send(c.request(*client, *p)));
            EXPECT_EQ(r.status, 403);
            // PostgreSQL's insufficient_privilege. PostgREST answers it with 403 for a signed-in
            // caller and 401 for an anonymous one, so the 403 also shows that the member's token
            // was accepted.
            EXPECT_EQ(r.code, "42501");
            EXPECT_EQ(r.message, c.message);
            EXPECT_EQ(storeRowsSnapshot(), before);
        }
    }
}

TEST_F(MemberWrites, EveryMembersOwnSettingsStayOpen) {
    // The settings page and the PIN screens are every member's.
    const auto client = clientOf(w.newcomer);
    // The rule goes by key, not by table: these four are open to a newcomer, while shop_phone in
    // the same table is refused above.
    for (const char *key : {"shop_name", "pin_enabled", "recovery_email", "app_pin"}) {
        SCOPED_TRACE(key);
        runSync(send(upsertSetting(*client, w.store, key, "x")));
        // Read by SQL instead of through the client, so it proves the stored value and not just a
        // friendly answer.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT value FROM public.app_settings WHERE store_id = $1 AND key = $2"),
                              {w.store, QString::fromLatin1(key)}),
                  "x");
    }
}

TEST_F(MemberWrites, ALogRowCarriesTheServersTimeAndItsAuthor) {
    const auto client = clientOf(w.newcomer);
    // The uuid makes the message unique, so the query below finds this row alone among older log
    // lines.
    const QString message = QStringLiteral("nhật ký giả ") + testsupport::newUuid();
    QueryBuilder q = client->from(QStringLiteral("app_logs"));
    // The author and the time sent here are both untrue for this caller; the row must come back
    // with neither.
    q.insert(Json{{"store_id", w.store.toStdString()},
                  {"staff_name", "Chủ Quán"},
                  {"created_at", "2025-03-01T08:00:00Z"},
                  {"tag", "checkout"},
                  {"message", message.toStdString()}});
    runSync(send(q));
    // The age is computed in SQL, so the database's clock is on both sides and the test machine's
    // does not matter. The created_at sent above would give false.
    const Json row = db().query(QStringLiteral("SELECT staff_name, created_at > now() - interval '1 minute' AS now"
                                               " FROM public.app_logs WHERE message = $1"),
                                {message});
    EXPECT_EQ(row, Json::array({{{"staff_name", "Nhân Viên Mới"}, {"now", true}}}));
}

TEST_F(MemberWrites, OtherMembersShiftsAreReadOnlyByThoseWhoseScreensShowThem) {
    // Leaves the three shifts inserted below as the store's only ones, so each reader's set can be
    // compared exactly.
    db().exec(QStringLiteral("DELETE FROM public.staff_shifts WHERE store_id = '%1'").arg(w.store));
    const Person *workers[] = {&w.newcomer, &w.cashier, &w.manager};
    for (const Person *p : workers)
        db().query(QStringLiteral("INSERT INTO public.staff_shifts (user_id, store_id, clock_in, clock_out, latitude,"
                                  " longitude, address, photo_url) VALUES ($1, $2, now() - interval '2 hours', now(),"
                                  " 10.77, 106.70, '12 Lê Lợi', 'https://example.invalid/p.jpg') RETURNING id"),
                   {p->id, w.store});
    const QSet<QString> everyone{w.newcomer.id, w.cashier.id, w.manager.id};
    // A reader without the right is not refused but gets fewer rows: the cash-book member, who has
    // no shift here, gets an empty list.
    const struct {
        const Person *reader;
        QSet<QString> sees;
    } cases[] = {
        {&w.newcomer, {w.newcomer.id}},
        {&w.cashier, {w.cashier.id}},
        {&w.cashBook, {}},
        {&w.manager, everyone},
        {&w.owner, everyone},
        {&w.reports, everyone}, // the reports' attendance tab
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reader->name.toStdString());
        const auto client = clientOf(*c.reader);
        QueryBuilder q = client->from(QStringLiteral("staff_shifts"));
        // The request asks for the whole store's shifts, so any narrowing to one's own rows is the
        // back end's work.
        q.select(QStringLiteral("user_id,address")).eq(QStringLiteral("store_id"), w.store.toStdString());
        // A set, since the request names no order; what counts is whose shifts are seen, not how
        // many rows.
        QSet<QString> seen;
        for (const Json &row : runSync(send(q))) seen << QString::fromStdString(row["user_id"].get<std::string>());
        EXPECT_EQ(seen, c.sees);
    }
}

TEST_F(MemberWrites, TheShiftFeedBringsANewcomerOnlyTheirOwnClockIns) {
    // The callbacks below keep a pointer to their Listener, so both must stay in place while the
    // channels live. The channel is declared after the client, so its reference is released first.
    struct Listener {
        std::unique_ptr<BackendClient> client;
        std::shared_ptr<platform::backend::RealtimeChannel> channel;
        QStringList users;
        bool ready = false;
    };
    Listener newcomer{clientOf(w.newcomer), {}, {}, false}, manager{clientOf(w.manager), {}, {}, false};
    for (Listener *l : {&newcomer, &manager}) {
        l->channel = l->client->channel(QStringLiteral("shifts_") + testsupport::newUuid());
        // Both listeners ask for the whole store's inserts with the same filter; what differs is
        // the member behind the client.
        l->channel
            ->onPostgresChanges({.event = QStringLiteral("INSERT"), .table = QStringLiteral("staff_shifts"),
                                 .filter = QStringLiteral("store_id=eq.") + w.store},
                                [l](const platform::backend::PostgresChange &c) {
                                    // A record without user_id adds an empty entry, which makes
                                    // the comparison at the end fail instead of throwing inside
                                    // the callback.
                                    l->users << QString::fromStdString(c.record.value("user_id", std::string()));
                                })
            .subscribe([l](platform::backend::ChannelStatus status, const QString &) {
                if (status == platform::backend::ChannelStatus::PostgresReady) l->ready = true;
            });
    }
    // Rows inserted before the database feed is ready would not be delivered, so both listeners
    // must report PostgresReady first.
    ASSERT_TRUE(waitUntil([&] { return newcomer.ready && manager.ready; }));
    for (const Person *p : {&w.manager, &w.newcomer}) // the newcomer's last, so theirs arrives after any other
        db().query(QStringLiteral("INSERT INTO public.staff_shifts (user_id, store_id, clock_in, clock_out) VALUES"
                                  " ($1, $2, now() - interval '1 hour', now()) RETURNING id"),
                   {p->id, w.store});
    // A missing event cannot be waited for. Once the newcomer's own shift has arrived, the
    // manager's, inserted earlier, would have arrived too had it been sent to them.
    ASSERT_TRUE(waitUntil([&] { return manager.users.size() == 2 && !newcomer.users.isEmpty(); }));
    EXPECT_EQ(newcomer.users, QStringList{w.newcomer.id});
    // A list, not a set, so the order of arrival is checked too: the manager's shift, then the
    // newcomer's.
    EXPECT_EQ(manager.users, (QStringList{w.manager.id, w.newcomer.id}));
}
