// postgres_changes: subscription set-up, the shapes of INSERT/UPDATE/DELETE, filters, large rows and who
// receives what.
#include <gtest/gtest.h>
#include <QRegularExpression>
#include <QUuid>
#include <csignal>
#include <set>
#include "RtClient.h"
#include "RtWorld.h"
#include "support/HttpClient.h"
#include "support/TestBackend.h"

using namespace rt;
using testsupport::TestBackend;

namespace {

// Shared by the tests in this process; each fresh topic takes the next number (realtime:changes-1,
// then -2), so frames left from one subscription cannot match another's topic.
int topicCounter = 0;

QString freshTopic() { return QStringLiteral("realtime:changes-%1").arg(++topicCounter); }

// An empty filter leaves the key out altogether instead of sending an empty string. The server
// echoes bindings as they were sent, so the same object can be compared with the join reply.
Json binding(const QString &table, const QString &filter = {}, const QString &event = QStringLiteral("*")) {
    Json b{{"event", event.toStdString()}, {"schema", "public"}, {"table", table.toStdString()}};
    if (!filter.isEmpty()) b["filter"] = filter.toStdString();
    return b;
}

// Joins with the bindings and waits for the system event; returns it (or null).
Json subscribe(RtClient &c, const QString &topic, const Json &bindings, const QByteArray &token, Json *joinReply = nullptr) {
    const Json r = c.join(topic, Json{{"postgres_changes", bindings}}, token);
    // Handed out before the status check, so a caller can look at the reply of a refused join as
    // well. A refused join and a system event that never comes both end in a null Json.
    if (joinReply) *joinReply = r;
    if (r.value("status", std::string()) != "ok") return nullptr;
    const auto system = c.next(event(topic, QStringLiteral("system")));
    return system ? (*system)["payload"] : Json();
}

// The row as REST sends it: the body's text without the array brackets.
QByteArray restRowText(const QString &table, const QString &id, const QByteArray &token) {
    auto &be = TestBackend::instance();
    const auto r = testsupport::httpRequest(
        "GET", (be.restUrl() + QStringLiteral("/%1?id=eq.%2").arg(table, id)).toUtf8(),
        {{"apikey", be.anonKey()}, {"Authorization", "Bearer " + token}});
    // Cuts the first and last byte as text: [{"id":1}] has 10 bytes, and mid(1, 8) leaves
    // {"id":1}. Parsing it would lose the spelling that the byte comparison needs. The id filter
    // has to match exactly one row, since several would stay joined by commas.
    return r.body.mid(1, r.body.size() - 2);
}

std::string str(const QString &s) { return s.toStdString(); }

} // namespace

TEST(RealtimeChanges, JoinEchoesBindingsWithIdsThenReportsTheSubscription) {
    const RtWorld &w = RtWorld::get();
    RtClient c;
    ASSERT_TRUE(c.open());
    const QString topic = freshTopic();
    const Json bindings = Json::array({binding("rt_items", "store_id=eq." + w.s1, "INSERT"),
                                       Json{{"event", "*"}, {"schema", "public"}, {"table", "rt_lines"}}});
    Json joinReply;
    const Json system = subscribe(c, topic, bindings, w.aliceToken, &joinReply);
    ASSERT_EQ(joinReply["status"], "ok");
    const Json echoed = joinReply["response"]["postgres_changes"];
    ASSERT_EQ(echoed.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        // The server adds an integer id to each binding; once that is taken off, the rest must
        // equal what was sent, in the same order.
        Json withoutId = echoed[i];
        ASSERT_TRUE(withoutId["id"].is_number_integer());
        withoutId.erase("id");
        EXPECT_EQ(withoutId, bindings[i]);
    }
    // mid(9) drops the nine characters of "realtime:", so realtime:changes-1 is reported as
    // channel changes-1.
    EXPECT_EQ(system, Json({{"extension", "postgres_changes"}, {"status", "ok"}, {"message", "Subscribed to PostgreSQL"},
                            {"channel", str(topic.mid(9))}}));
}

TEST(RealtimeChanges, SubscriptionProblemsComeAsSystemErrorsAfterTheJoin) {
    const RtWorld &w = RtWorld::get();
    RtClient c;
    ASSERT_TRUE(c.open());
    struct Case {
        Json binding;
        const char *messageStart;
    };
    // Four filters fail in turn on an unknown operator, a missing operator, a value that does not
    // fit the column type and an unknown column; the last two bindings fail on the table. Just the
    // start of each message is compared, so the remainder may differ.
    const std::vector<Case> cases = {
        {binding("rt_items", "store_id=like.x"), "Error parsing `filter` params: unsupported operator `like`"},
        {binding("rt_items", "store_id"), "Error parsing `filter` params:"},
        {binding("rt_items", "store_id=eq.not-a-uuid"), "Error parsing `filter` params: invalid input syntax for type uuid"},
        {binding("rt_items", "nope=eq.1"), "Error parsing `filter` params: column `nope` does not exist"},
        {binding("rt_nothing"), "Unable to subscribe to changes with given parameters."},
        {binding("rt_untracked"), "Unable to subscribe to changes with given parameters."},
    };
    for (const auto &cs : cases) {
        SCOPED_TRACE(cs.binding.dump());
        const QString topic = freshTopic();
        Json joinReply;
        const Json system = subscribe(c, topic, Json::array({cs.binding}), w.aliceToken, &joinReply);
        // The join itself succeeds even with a bad binding; a client that looks only at this reply
        // would miss the failure, which comes in the system event.
        EXPECT_EQ(joinReply["status"], "ok");
        EXPECT_EQ(system["status"], "error");
        EXPECT_EQ(system["extension"], "postgres_changes");
        EXPECT_TRUE(QString::fromStdString(system.value("message", std::string())).startsWith(QLatin1String(cs.messageStart)))
            << system.dump();
    }
    // The channel stays joined but receives nothing.
    insertItem(w.s1, QStringLiteral("ignored"));
    // The predicate leaves the topic out, so a single window covers the channels of every case
    // above.
    EXPECT_TRUE(c.collect([](const Json &j) { return j.value("event", std::string()) == "postgres_changes"; }, 300).empty());
}

TEST(RealtimeChanges, InsertUpdateDeleteCarryTheDocumentedShapes) {
    const RtWorld &w = RtWorld::get();
    RtClient c;
    ASSERT_TRUE(c.open());
    const QString topic = freshTopic();
    Json joinReply;
    ASSERT_EQ(subscribe(c, topic, Json::array({binding("rt_items", "store_id=eq." + w.s1)}), w.aliceToken, &joinReply)["status"], "ok");
    const qint64 bindingId = joinReply["response"]["postgres_changes"][0]["id"].get<qint64>();

    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // These values change their spelling easily when parsed and written again: quotes inside text,
    // an exponent, json with odd spacing and 1.50, and an array element with a space. They make
    // the byte comparison with REST worth something.
    sql(QStringLiteral("INSERT INTO public.rt_items (id, store_id, name, qty, price, ratio, meta, tags) VALUES"
                       " ('%1', '%2', 'Cà phê \"sữa\"', 2, 25000, 1e100, '{\"b\" : 1, \"a\": [1.50, true]}', '{x,\"y z\"}')")
            .arg(id, w.s1));
    const auto inserted = c.next(change(topic, QStringLiteral("INSERT")));
    ASSERT_TRUE(inserted);
    EXPECT_EQ((*inserted)["ref"], nullptr);
    EXPECT_EQ((*inserted)["payload"]["ids"], Json::array({bindingId}));
    const Json &data = (*inserted)["payload"]["data"];
    EXPECT_EQ(data["schema"], "public");
    EXPECT_EQ(data["table"], "rt_items");
    EXPECT_EQ(data["type"], "INSERT");
    // UTC with exactly three decimals and a Z, as in 2025-03-01T08:30:00.000Z.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"))
                    .match(QString::fromStdString(data["commit_timestamp"].get<std::string>()))
                    .hasMatch());
    // Columns come in table order under PostgreSQL's internal type names: int4 for integer, float8
    // for double precision, _text for an array of text.
    EXPECT_EQ(data["columns"], Json::parse(R"([{"name":"id","type":"uuid"},{"name":"store_id","type":"uuid"},
        {"name":"name","type":"text"},{"name":"qty","type":"int4"},{"name":"price","type":"numeric"},
        {"name":"ratio","type":"float8"},{"name":"meta","type":"json"},{"name":"tags","type":"_text"},
        {"name":"note","type":"text"},{"name":"updated_at","type":"timestamptz"}])"));
    EXPECT_EQ(data["errors"], nullptr);
    EXPECT_FALSE(data.contains("old_record"));
    // The record is the row exactly as REST renders it, byte for byte (json text kept, 25000.00, 1e+100).
    const QByteArray rest = restRowText(QStringLiteral("rt_items"), id, w.aliceToken);
    // The comparison uses the frame's unparsed text, because a parsed number would not keep the
    // spelling 25000.00 and the json spacing would be lost. The comma after the row makes sure
    // that the record ends where the REST text ends.
    const QByteArray raw = QByteArray::fromStdString((*inserted)["raw"].get<std::string>());
    EXPECT_TRUE(raw.contains("\"record\":" + rest + ",")) << raw.toStdString() << "\n" << rest.toStdString();
    EXPECT_TRUE(rest.contains(R"("price":25000.00,"ratio":1e+100,"meta":{"b" : 1, "a": [1.50, true]})")) << rest.toStdString();
    EXPECT_EQ(data["record"]["updated_at"], "2025-03-01T08:30:00+00:00");

    // An update that changes nothing is still an update.
    sql(QStringLiteral("UPDATE public.rt_items SET qty = qty WHERE id = '%1'").arg(id));
    // Each statement's frame is read before the next statement runs, so the repeated waits for
    // UPDATE pick them up one by one.
    const auto same = c.next(change(topic, QStringLiteral("UPDATE")));
    ASSERT_TRUE(same);
    EXPECT_EQ((*same)["payload"]["data"]["record"]["qty"], 2);
    // old_record holds just the key here, whichever columns changed; the rt_full test shows the
    // case where the whole old row is sent.
    EXPECT_EQ((*same)["payload"]["data"]["old_record"], Json({{"id", str(id)}}));

    sql(QStringLiteral("UPDATE public.rt_items SET qty = 5, note = 'n' WHERE id = '%1'").arg(id));
    const auto updated = c.next(change(topic, QStringLiteral("UPDATE")));
    ASSERT_TRUE(updated);
    EXPECT_EQ((*updated)["payload"]["data"]["record"]["qty"], 5);
    EXPECT_EQ((*updated)["payload"]["data"]["old_record"], Json({{"id", str(id)}}));

    // An update that changes the key names the old key, so a live list replaces that row.
    const QString renamed = QUuid::createUuid().toString(QUuid::WithoutBraces);
    sql(QStringLiteral("UPDATE public.rt_items SET id = '%2' WHERE id = '%1'").arg(id, renamed));
    const auto rekeyed = c.next(change(topic, QStringLiteral("UPDATE")));
    ASSERT_TRUE(rekeyed);
    EXPECT_EQ((*rekeyed)["payload"]["data"]["record"]["id"], str(renamed));
    EXPECT_EQ((*rekeyed)["payload"]["data"]["old_record"], Json({{"id", str(id)}}));
    // The original id is put back, so the DELETE and the expected old key below can go on using
    // id. Its UPDATE frame is read and dropped.
    sql(QStringLiteral("UPDATE public.rt_items SET id = '%1' WHERE id = '%2'").arg(id, renamed));
    ASSERT_TRUE(c.next(change(topic, QStringLiteral("UPDATE"))));

    sql(QStringLiteral("DELETE FROM public.rt_items WHERE id = '%1'").arg(id));
    const auto deleted = c.next(change(topic, QStringLiteral("DELETE")));
    ASSERT_TRUE(deleted);
    EXPECT_FALSE((*deleted)["payload"]["data"].contains("record"));
    EXPECT_EQ((*deleted)["payload"]["data"]["old_record"], Json({{"id", str(id)}}));
    EXPECT_EQ((*deleted)["payload"]["data"]["errors"], nullptr);
}

TEST(RealtimeChanges, ServerSideFiltersSelectTheRows) {
    const RtWorld &w = RtWorld::get();
    RtClient c;
    ASSERT_TRUE(c.open());
    // A random prefix keeps the name filters from matching rows that other tests or earlier runs
    // wrote.
    const QString tag = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    struct Case {
        QString filter;
        std::set<int> qtys;
    };
    // Row 2 is named TAG,2 and any other row n is TAG-n. Quotes keep the comma inside the value,
    // so the in list means rows 2 and 4. In the store filter the commas part three conditions that
    // must all hold: qty above 1 and below 4 leaves 2 and 3. In name=eq.TAG,2 the tail is no
    // condition, so it stays part of the name.
    const std::vector<Case> cases = {
        {QStringLiteral("qty=eq.3"), {3}},
        {QStringLiteral("qty=neq.3"), {1, 2, 4, 5}},
        {QStringLiteral("qty=lt.3"), {1, 2}},
        {QStringLiteral("qty=lte.3"), {1, 2, 3}},
        {QStringLiteral("qty=gt.3"), {4, 5}},
        {QStringLiteral("qty=gte.3"), {3, 4, 5}},
        {QStringLiteral("qty=in.(1,5)"), {1, 5}},
        {QStringLiteral("name=in.(\"%1,2\",%1-4)").arg(tag), {2, 4}},
        {QStringLiteral("store_id=eq.%1,qty=gt.1,qty=lt.4").arg(w.s1), {2, 3}},
        {QStringLiteral("name=eq.%1,2").arg(tag), {2}}, // the comma belongs to the value
        // a store id in any form PostgreSQL reads finds the store's changes, and only those
        {"store_id=eq." + w.s1.toUpper(), {1, 2, 3, 4, 5}},
        {QStringLiteral("store_id=eq.{%1}").arg(w.s1), {1, 2, 3, 4, 5}},
        {QStringLiteral("store_id=eq.\"%1\",qty=eq.5").arg(w.s1), {5}},
        {"store_id=eq." + w.s2, {}},
    };
    std::vector<QString> topics;
    for (const auto &cs : cases) {
        topics.push_back(freshTopic());
        ASSERT_EQ(subscribe(c, topics.back(), Json::array({binding("rt_items", cs.filter)}), w.aliceToken)["status"], "ok")
            << cs.filter.toStdString();
    }
    for (int q = 1; q <= 5; ++q)
        insertItem(w.s1, q == 2 ? tag + QStringLiteral(",2") : tag + QStringLiteral("-%1").arg(q), q);
    // All subscriptions share this connection, so one window gathers the frames for every filter;
    // the loop below sorts them by topic.
    const auto frames = c.collect([](const Json &j) { return j.value("event", std::string()) == "postgres_changes"; }, 1500);
    for (size_t i = 0; i < cases.size(); ++i) {
        std::set<int> got;
        for (const Json &f : frames)
            if (f["topic"] == str(topics[i])) got.insert(f["payload"]["data"]["record"]["qty"].get<int>());
        // Comparing whole sets catches rows that are missing and rows that should not be there;
        // the filter on s2 expects none.
        EXPECT_EQ(got, cases[i].qtys) << cases[i].filter.toStdString();
    }
}

TEST(RealtimeChanges, EventBindingsAndTheirIds) {
    const RtWorld &w = RtWorld::get();
    RtClient c;
    ASSERT_TRUE(c.open());
    const QString topic = freshTopic();
    Json joinReply;
    const QString filter = "store_id=eq." + w.s1;
    ASSERT_EQ(subscribe(c, topic,
                        Json::array({binding("rt_items", filter, "INSERT"), binding("rt_items", filter, "*"),
                                     binding("rt_items", filter, "delete")}),
                        w.aliceToken, &joinReply)["status"], "ok");
    const Json ids = joinReply["response"]["postgres_changes"];
    const QString id = insertItem(w.s1, QStringLiteral("ev"));
    sql(QStringLiteral("UPDATE public.rt_items SET qty = 9 WHERE id = '%1'").arg(id));
    sql(QStringLiteral("DELETE FROM public.rt_items WHERE id = '%1'").arg(id));
    const auto ins = c.next(change(topic, QStringLiteral("INSERT")));
    const auto upd = c.next(change(topic, QStringLiteral("UPDATE")));
    const auto del = c.next(change(topic, QStringLiteral("DELETE")));
    ASSERT_TRUE(ins && upd && del);
    // One frame per change and channel, listing every binding that matched.
    EXPECT_EQ((*ins)["payload"]["ids"], Json::array({ids[0]["id"], ids[1]["id"]}));
    // Binding 0 takes inserts, 1 takes everything and 2 deletes. So an insert lists 0 and 1, an
    // update 1 alone, a delete 1 and 2.
    EXPECT_EQ((*upd)["payload"]["ids"], Json::array({ids[1]["id"]}));
    EXPECT_EQ((*del)["payload"]["ids"], Json::array({ids[1]["id"], ids[2]["id"]}));
    // A frame per binding would have made five frames instead of three; the two extra ones would
    // show up here.
    EXPECT_TRUE(c.collect(change(topic), 300).empty());
}

TEST(RealtimeChanges, ALargeRowArrivesWhole) {
    const RtWorld &w = RtWorld::get();
    RtClient c;
    ASSERT_TRUE(c.open());
    const QString topic = freshTopic();
    ASSERT_EQ(subscribe(c, topic, Json::array({binding("rt_items", "store_id=eq." + w.s1)}), w.aliceToken)["status"], "ok");
    QString note;
    // PostgreSQL limits a NOTIFY payload to under 8000 bytes by default, and the change feed
    // listens for notifications. A note of at least 20000 characters cannot travel inside one, and
    // its non-ASCII letters make it longer still in UTF-8.
    for (int i = 0; note.size() < 20000; ++i) note += QStringLiteral("dòng %1 — ").arg(i);
    const QString id = insertItem(w.s1, QStringLiteral("big"));
    TestBackend::instance().scalar(QStringLiteral("UPDATE public.rt_items SET note = $1 WHERE id = $2::uuid"), {note, id});
    const auto updated = c.next(change(topic, QStringLiteral("UPDATE")));
    ASSERT_TRUE(updated);
    EXPECT_EQ((*updated)["payload"]["data"]["record"]["note"], str(note));
}

TEST(RealtimeChanges, NobodySeesAnotherStoresRowsWhateverTheFilter) {
    const RtWorld &w = RtWorld::get();
    auto &be = TestBackend::instance();
    const QString tag = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    // Each of these filters matches the S1 row inserted below, so nothing but the caller's rights
    // can hold it back from bob, dave and anon. What they receive must not depend on what the
    // filter asks for.
    const std::vector<QString> filters = {QString(), "store_id=eq." + w.s1, "store_id=neq." + w.s2,
                                          QStringLiteral("store_id=in.(%1,%2)").arg(w.s1, w.s2), "name=eq." + tag};
    struct Watcher {
        QString who;
        QByteArray apikey, token;
        bool seesS1;
    };
    const std::vector<Watcher> watchers = {
        {QStringLiteral("bob"), {}, w.bobToken, false},
        {QStringLiteral("dave"), {}, w.daveToken, false},
        {QStringLiteral("anon"), {}, {}, false},
        {QStringLiteral("alice"), {}, w.aliceToken, true},
        {QStringLiteral("carol"), {}, w.carolToken, true},
        {QStringLiteral("service"), be.serviceKey(), {}, true},
    };
    std::vector<std::unique_ptr<RtClient>> clients;
    std::vector<std::vector<QString>> topics;
    for (const auto &wt : watchers) {
        clients.push_back(std::make_unique<RtClient>(RtClient::Options{.apikey = wt.apikey}));
        ASSERT_TRUE(clients.back()->open());
        topics.emplace_back();
        for (const auto &f : filters) {
            topics.back().push_back(freshTopic());
            Json bindings = Json::array({binding("rt_items", f), binding("rt_lines")});
            const Json system = subscribe(*clients.back(), topics.back().back(), bindings, wt.token);
            // anon may not even read the filter's columns: refused, which is nothing delivered too
            if (wt.who == QLatin1String("anon") && !f.isEmpty()) {
                EXPECT_EQ(system["status"], "error");
                continue;
            }
            ASSERT_EQ(system["status"], "ok") << wt.who.toStdString() << " " << f.toStdString() << system.dump();
        }
    }

    const QString id = insertItem(w.s1, tag);
    sql(QStringLiteral("UPDATE public.rt_items SET qty = 4 WHERE id = '%1';"
                       "INSERT INTO public.rt_lines (item_id, qty) VALUES ('%1', 2)").arg(id));
    // A child row is checked through its parent as the parent is when the change is sent: delete the item
    // only once the line has gone out.
    const size_t alice = 3;
    // This takes the rt_lines frame of alice's first topic out of the queue, so the count further
    // down adds it back by hand.
    const auto line = clients[alice]->next([&](const Json &j) {
        return j["event"] == "postgres_changes" && j["topic"] == str(topics[alice][0]) &&
               j["payload"]["data"]["table"] == "rt_lines";
    });
    ASSERT_TRUE(line);
    sql(QStringLiteral("DELETE FROM public.rt_items WHERE id = '%1'").arg(id));

    for (size_t i = 0; i < watchers.size(); ++i) {
        SCOPED_TRACE(watchers[i].who.toStdString());
        // The first client waits out the long window. By then the others' frames have had the same
        // time to arrive, so a short one is enough for them.
        const auto frames = clients[i]->collect([](const Json &j) { return j["event"] == "postgres_changes"; },
                                                i == 0 ? 1500 : 200);
        if (!watchers[i].seesS1) {
            EXPECT_TRUE(frames.empty()) << frames.front().dump();
            continue;
        }
        // Every filter channel gets the item's insert, update and delete and the line's insert.
        for (const auto &t : topics[i]) {
            // A multiset keeps duplicates, so a frame delivered twice fails the counts of exactly
            // one.
            std::multiset<std::string> kinds;
            if (i == alice && t == topics[alice][0]) kinds.insert("rt_lines:INSERT");
            for (const Json &f : frames)
                if (f["topic"] == str(t))
                    kinds.insert(f["payload"]["data"]["table"].get<std::string>() + ":" +
                                 f["payload"]["data"]["type"].get<std::string>());
            EXPECT_EQ(kinds.count("rt_items:INSERT"), 1u) << t.toStdString();
            EXPECT_EQ(kinds.count("rt_items:UPDATE"), 1u) << t.toStdString();
            EXPECT_EQ(kinds.count("rt_items:DELETE"), 1u) << t.toStdString();
            EXPECT_EQ(kinds.count("rt_lines:INSERT"), 1u) << t.toStdString();
        }
    }
}

TEST(RealtimeChanges, DeletesReachTheStoresMembersUnderAStoreFilter) {
    const RtWorld &w = RtWorld::get();
    // Written before anyone subscribes, and the bindings ask for DELETE alone, so this insert
    // cannot produce a frame.
    const QString id = insertItem(w.s1, QStringLiteral("to delete"));
    struct Who {
        QByteArray token;
        bool receives;
    };
    const std::vector<Who> who = {{w.aliceToken, true}, {w.carolToken, true}, {w.bobToken, false}, {w.daveToken, false}};
    std::vector<std::unique_ptr<RtClient>> clients;
    std::vector<QString> topics;
    for (const auto &x : who) {
        clients.push_back(std::make_unique<RtClient>());
        ASSERT_TRUE(clients.back()->open());
        topics.push_back(freshTopic());
        ASSERT_EQ(subscribe(*clients.back(), topics.back(),
                            Json::array({binding("rt_items", "store_id=eq." + w.s1, "DELETE")}), x.token)["status"], "ok");
    }
    // The delivered old row holds only the id, yet the filter is on store_id and must still pick
    // the right store's subscribers.
    sql(QStringLiteral("DELETE FROM public.rt_items WHERE id = '%1'").arg(id));
    for (size_t i = 0; i < who.size(); ++i) {
        // Receivers get a generous limit, as next() returns once the frame is there; the others
        // must sit out the whole wait, so theirs is short. Alice and carol come first, so the
        // change has already gone out when bob and dave are checked.
        const auto frame = clients[i]->next(change(topics[i], QStringLiteral("DELETE")), who[i].receives ? 10000 : 500);
        EXPECT_EQ(bool(frame), who[i].receives) << i;
        if (frame) {
            EXPECT_EQ((*frame)["payload"]["data"]["old_record"], Json({{"id", str(id)}}));
        }
    }
}

TEST(RealtimeChanges, ReplicaIdentityFullSendsTheOldRowOfUpdates) {
    const RtWorld &w = RtWorld::get();
    RtClient c;
    ASSERT_TRUE(c.open());
    const QString topic = freshTopic();
    ASSERT_EQ(subscribe(c, topic, Json::array({binding("rt_full", "store_id=eq." + w.s1)}), w.aliceToken)["status"], "ok");
    // All three statements go in one call, so the row no longer exists when the frames are read;
    // old and new values must come from the changes themselves.
    sql(QStringLiteral("INSERT INTO public.rt_full VALUES (1, '%1', 'a'); UPDATE public.rt_full SET label = 'b' WHERE id = 1;"
                       " DELETE FROM public.rt_full WHERE id = 1").arg(w.s1));
    ASSERT_TRUE(c.next(change(topic, QStringLiteral("INSERT"))));
    const auto upd = c.next(change(topic, QStringLiteral("UPDATE")));
    ASSERT_TRUE(upd);
    EXPECT_EQ((*upd)["payload"]["data"]["old_record"], Json({{"id", 1}, {"store_id", str(w.s1)}, {"label", "a"}}));
    const auto del = c.next(change(topic, QStringLiteral("DELETE")));
    ASSERT_TRUE(del);
    // Row security cuts a delete's old row to the key.
    EXPECT_EQ((*del)["payload"]["data"]["old_record"], Json({{"id", 1}}));
}

TEST(RealtimeChanges, ANewAccessTokenKeepsTheSubscriptionUnderNewClaims) {
    const RtWorld &w = RtWorld::get();
    RtClient c;
    ASSERT_TRUE(c.open());
    const QString topic = freshTopic();
    // Dave's subscription is accepted although he may see none of these rows: a valid filter is
    // enough to subscribe, and access is decided per change.
    ASSERT_EQ(subscribe(c, topic, Json::array({binding("rt_items", "store_id=eq." + w.s1)}), w.daveToken)["status"], "ok");
    insertItem(w.s1, QStringLiteral("hidden from dave"));
    EXPECT_TRUE(c.collect(change(topic), 500).empty());

    c.push(topic, QStringLiteral("access_token"), {{"access_token", str(QString::fromUtf8(w.aliceToken))}});
    c.collect(change(topic), 200); // the token is taken before the next change
    insertItem(w.s1, QStringLiteral("seen by alice"));
    const auto frame = c.next(change(topic, QStringLiteral("INSERT")));
    ASSERT_TRUE(frame);
    // The name shows that the row written under dave's token was not kept back and sent once
    // alice's arrived.
    EXPECT_EQ((*frame)["payload"]["data"]["record"]["name"], "seen by alice");
}

TEST(RealtimeChanges, ManySubscribersOfOneChange) {
    const RtWorld &w = RtWorld::get();
    std::vector<std::unique_ptr<RtClient>> clients;
    std::vector<QString> topics;
    for (int i = 0; i < 20; ++i) {
        clients.push_back(std::make_unique<RtClient>());
        ASSERT_TRUE(clients.back()->open());
        topics.push_back(freshTopic());
        // Even clients are carol and odd ones alice, so one change is checked for two different
        // users, ten connections each.
        const QByteArray token = i % 2 ? w.aliceToken : w.carolToken;
        ASSERT_EQ(subscribe(*clients.back(), topics.back(), Json::array({binding("rt_items", "store_id=eq." + w.s1)}), token)
                      ["status"], "ok");
    }
    insertItem(w.s1, QStringLiteral("for everyone"));
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(clients[size_t(i)]->next(change(topics[size_t(i)], QStringLiteral("INSERT")))) << i;
}

TEST(RealtimeChanges, AccessIsDecidedWhenEachChangeIsSent) {
    const RtWorld &w = RtWorld::get();
    auto &be = TestBackend::instance();
    const QString erin = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // secure_store_table has to create the member_select policy, since that is the one altered
    // further down. The new table gets a channel of its own, apart from rt_items, so that each can
    // fall silent separately.
    sql(QStringLiteral("INSERT INTO public.user_accounts (id, phone) VALUES ('%1', '0905');"
                       "INSERT INTO public.store_members (user_id, store_id) VALUES ('%1', '%2');"
                       "CREATE TABLE public.rt_policy (id serial PRIMARY KEY, store_id uuid NOT NULL, label text);"
                       "SELECT private.secure_store_table('public.rt_policy')")
            .arg(erin, w.s1));
    RtClient c;
    ASSERT_TRUE(c.open());
    const QString items = freshTopic(), policy = freshTopic();
    const QByteArray token = be.mintUserToken(erin);
    ASSERT_EQ(subscribe(c, items, Json::array({binding("rt_items", "store_id=eq." + w.s1)}), token)["status"], "ok");
    ASSERT_EQ(subscribe(c, policy, Json::array({binding("rt_policy")}), token)["status"], "ok");

    insertItem(w.s1, QStringLiteral("while a member"));
    sql(QStringLiteral("INSERT INTO public.rt_policy (store_id, label) VALUES ('%1', 'visible')").arg(w.s1));
    EXPECT_TRUE(c.next(change(items, QStringLiteral("INSERT"))));
    EXPECT_TRUE(c.next(change(policy, QStringLiteral("INSERT"))));

    // A policy changed by DDL applies to the next change…
    sql(QStringLiteral("ALTER POLICY member_select ON public.rt_policy USING (false)"));
    sql(QStringLiteral("INSERT INTO public.rt_policy (store_id, label) VALUES ('%1', 'hidden')").arg(w.s1));
    insertItem(w.s1, QStringLiteral("still a member"));
    // Written after the hidden row; its arrival shows that erin still gets changes, so the silence
    // on the other channel comes from the altered policy and not from a lost connection.
    EXPECT_TRUE(c.next(change(items, QStringLiteral("INSERT"))));
    EXPECT_TRUE(c.collect(change(policy), 300).empty());

    // … and so does a membership that ends.
    sql(QStringLiteral("DELETE FROM public.store_members WHERE user_id = '%1'").arg(erin));
    // Neither the token nor the subscription changed; only the membership row is gone.
    insertItem(w.s1, QStringLiteral("after leaving"));
    EXPECT_TRUE(c.collect(change(items), 800).empty());
}

TEST(RealtimeChanges, AChangeCommittedBeforeTheSubscriptionIsNeverSentToIt) {
    const RtWorld &w = RtWorld::get();
    auto &be = TestBackend::instance();
    // The change feed's backend is held still, so the notification of a row written before the subscription
    // starts arrives after it has started.
    const pid_t feed = pid_t(
        be.scalar(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE query LIKE 'LISTEN \"velico_%' LIMIT 1")).toLongLong());
    // An empty result converts to 0, and kill() with pid 0 would signal the test's own process
    // group, so the test must stop here without a real pid.
    ASSERT_GT(feed, 0);
    // Resumes the backend on any way out, as a failed ASSERT returns early and would leave the
    // feed stopped for the tests that follow. The second SIGCONT after a normal run has no effect,
    // as the process is already running.
    struct Resume {
        pid_t pid;
        ~Resume() { ::kill(pid, SIGCONT); }
    } resume{feed};
    // SIGSTOP reaches only a process on the same machine, so this test needs the database server
    // to run locally and under a user it may signal.
    ASSERT_EQ(::kill(feed, SIGSTOP), 0);
    insertItem(w.s1, QStringLiteral("before the subscription"));
    RtClient c;
    ASSERT_TRUE(c.open());
    const QString topic = freshTopic();
    ASSERT_EQ(subscribe(c, topic, Json::array({binding("rt_items", "store_id=eq." + w.s1)}), w.aliceToken)["status"], "ok");
    ::kill(feed, SIGCONT);

    // A second row gives the test something to wait for: the first frame must be this one, and the
    // earlier row may not follow it either.
    insertItem(w.s1, QStringLiteral("after the subscription"));
    const auto first = c.next(change(topic, QStringLiteral("INSERT")));
    ASSERT_TRUE(first);
    EXPECT_EQ((*first)["payload"]["data"]["record"]["name"], "after the subscription");
    EXPECT_TRUE(c.collect(change(topic), 300).empty());
}

TEST(RealtimeChanges, APolicyThatNamesTheCallerDecidesWhoReceivesTheRow) {
    // A table whose rows each member sees only when they are their own (as the staff's own records are).
    const RtWorld &w = RtWorld::get();
    // A RESTRICTIVE policy is combined with the others by AND, so a member needs store access and
    // their own user_id on the row. auth.uid() depends on the caller, which means that one
    // subscriber's answer cannot be reused for another in the same store.
    sql(QStringLiteral("CREATE TABLE public.rt_own (id serial PRIMARY KEY, store_id uuid NOT NULL, user_id uuid, label text);"
                       "SELECT private.secure_store_table('public.rt_own');"
                       "CREATE POLICY own_rows ON public.rt_own AS RESTRICTIVE FOR SELECT TO authenticated"
                       " USING (user_id = auth.uid())"));
    RtClient alice, carol;
    ASSERT_TRUE(alice.open());
    ASSERT_TRUE(carol.open());
    const QString a = freshTopic(), c = freshTopic(), items = freshTopic();
    ASSERT_EQ(subscribe(alice, a, Json::array({binding("rt_own", "store_id=eq." + w.s1)}), w.aliceToken)["status"], "ok");
    ASSERT_EQ(subscribe(carol, c, Json::array({binding("rt_own", "store_id=eq." + w.s1)}), w.carolToken)["status"], "ok");
    ASSERT_EQ(subscribe(carol, items, Json::array({binding("rt_items", "store_id=eq." + w.s1)}), w.carolToken)["status"],
              "ok");

    // Carol's row first, then Alice's: each receives only their own, in order; other tables keep flowing.
    sql(QStringLiteral("INSERT INTO public.rt_own (store_id, user_id, label) VALUES ('%1', '%2', 'carol');"
                       "INSERT INTO public.rt_own (store_id, user_id, label) VALUES ('%1', '%3', 'alice')")
            .arg(w.s1, w.carol, w.alice));
    // Lets carol's items channel show that withholding a row of rt_own does not stop what comes
    // after it.
    insertItem(w.s1, QStringLiteral("after the own rows"));
    // Carol's row was written first, so a leak would reach alice first and give the wrong label
    // here.
    const auto toAlice = alice.next(change(a, QStringLiteral("INSERT")));
    ASSERT_TRUE(toAlice);
    EXPECT_EQ((*toAlice)["payload"]["data"]["record"]["label"], "alice");
    const auto toCarol = carol.next(change(c, QStringLiteral("INSERT")));
    ASSERT_TRUE(toCarol);
    EXPECT_EQ((*toCarol)["payload"]["data"]["record"]["label"], "carol");
    EXPECT_TRUE(carol.next(change(items, QStringLiteral("INSERT"))));
}
