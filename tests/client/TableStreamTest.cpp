// The table stream: whole lists by primary key, waiting for the live subscription, changes during a read,
// refetch after rejoin, errors and cancellation.
#include "Printers.h"
#include "FakeBackend.h"
#include "support/Async.h"

#include "platform/backend/BackendClient.h"
#include "platform/errors/AppError.h"

#include <gtest/gtest.h>

using namespace platform::backend;
using testsupport::FakeBackend;
using testsupport::FakeReply;
using testsupport::FakeRequest;
using testsupport::waitUntil;

namespace {

// Builds a change with just the fields these tests need. The old record defaults to an empty
// object, which stands for a change that does not tell the previous key.
PostgresChange change(const char *type, Json record, Json oldRecord = Json::object()) {
    PostgresChange c;
    c.eventType = QString::fromLatin1(type);
    c.record = std::move(record);
    c.oldRecord = std::move(oldRecord);
    return c;
}

QList<Json> rowsOf(std::initializer_list<Json> rows) { return QList<Json>(rows); }

// Each case gives the list before, the change, the expected return value and the list after.
// Inserts and updates both act as upserts: a known key is replaced in place, an unknown one is
// appended. A delete takes its key from the old record.
TEST(RowChanges, AppliedByPrimaryKey) {
    const QStringList pk{"id"};
    const Json a = {{"id", 1}, {"name", "a"}}, b = {{"id", 2}, {"name", "b"}};
    const struct {
        QList<Json> before;
        PostgresChange change;
        // False means the list is untouched, as for deleting id 9 from a list that holds just id
        // 1.
        bool changed;
        QList<Json> after;
    } cases[] = {
        {rowsOf({a}), change("INSERT", b), true, rowsOf({a, b})},
        {rowsOf({a, b}), change("INSERT", {{"id", 2}, {"name", "b2"}}), true, rowsOf({a, {{"id", 2}, {"name", "b2"}}})},
        {rowsOf({a, b}), change("UPDATE", {{"id", 1}, {"name", "a2"}}), true, rowsOf({{{"id", 1}, {"name", "a2"}}, b})},
        {rowsOf({a}), change("UPDATE", b), true, rowsOf({a, b})},
        {rowsOf({a, b}), change("DELETE", Json::object(), {{"id", 1}}), true, rowsOf({b})},
        {rowsOf({a}), change("DELETE", Json::object(), {{"id", 9}}), false, rowsOf({a})},
        {rowsOf({{{"id", 1.0}}}), change("DELETE", Json::object(), {{"id", 1}}), true, {}},
        // An update that changes the key (an upsert writing a new id) replaces the row of the old key in place.
        {rowsOf({a, b}), change("UPDATE", {{"id", 3}, {"name", "a3"}}, {{"id", 1}}), true,
         rowsOf({{{"id", 3}, {"name", "a3"}}, b})},
        // … also when the new row is listed already (a change applied on top of a read that had it): one row.
        {rowsOf({a, {{"id", 3}, {"name", "a3"}}, b}), change("UPDATE", {{"id", 3}, {"name", "a3"}}, {{"id", 1}}), true,
         rowsOf({{{"id", 3}, {"name", "a3"}}, b})},
        // The old row already gone (a read after the change): the new one is updated, not added twice.
        {rowsOf({{{"id", 3}, {"name", "x"}}, b}), change("UPDATE", {{"id", 3}, {"name", "a3"}}, {{"id", 1}}), true,
         rowsOf({{{"id", 3}, {"name", "a3"}}, b})},
        {rowsOf({a, b}), change("UPDATE", {{"id", 2}, {"name", "b2"}}, {{"id", 2}}), true,
         rowsOf({a, {{"id", 2}, {"name", "b2"}}})},
    };
    for (const auto &c : cases) {
        // applyRowChange edits the list it is given, so each case works on a copy.
        QList<Json> rows = c.before;
        EXPECT_EQ(applyRowChange(rows, pk, c.change), c.changed);
        EXPECT_EQ(rows, c.after);
    }
    // Composite keys match on every column.
    QList<Json> rows{{{"store_id", "s"}, {"key", "k"}, {"value", "1"}}, {{"store_id", "t"}, {"key", "k"}, {"value", "2"}}};
    // Both rows have key "k" and differ in store_id alone. Matching on one column would overwrite
    // the first row, which must keep its value "1".
    applyRowChange(rows, {"store_id", "key"}, change("UPDATE", {{"store_id", "t"}, {"key", "k"}, {"value", "3"}}));
    EXPECT_EQ(rows[0]["value"], "1");
    EXPECT_EQ(rows[1]["value"], "3");
}

TEST(RowChanges, ShapedByOrderAndLimit) {
    // As text, 10 would sort before 2, so the n column tells numeric from textual comparison. The
    // s column starts unsorted as b, a, c.
    const QList<Json> rows{{{"n", 2}, {"s", "b"}}, {{"n", 10}, {"s", "a"}}, {{"n", nullptr}, {"s", "c"}}};
    auto column = [](const QList<Json> &list, const char *key) {
        QList<Json> out;
        for (const auto &r : list) out << r[key];
        return out;
    };
    EXPECT_EQ(column(shapeRows(rows, QString("s"), true, {}), "s"), (QList<Json>{"a", "b", "c"}));
    // The limit cuts after sorting: descending gives c, b, a, and the first two remain. Cutting
    // first would leave b, a.
    EXPECT_EQ(column(shapeRows(rows, QString("s"), false, 2), "s"), (QList<Json>{"c", "b"}));
    // Numbers compare as numbers; a null counts as equal to anything, so the stable order keeps its place.
    EXPECT_EQ(column(shapeRows(rows, QString("n"), true, {}), "n"), (QList<Json>{2, 10, nullptr}));
}

// Errors and the end are kept apart because the tests tell three outcomes from each other: an
// error followed by the end, an end without error, and a cancel that reports neither.
struct CollectedLists {
    QList<QList<Json>> lists;
    QStringList errors;
    bool done = false;
};

// Connects a real client to a fake server in the same process. Tests steer the server through
// table, holdReads and failReads, which are looked at anew for each HTTP request.
class TableStreamLive : public ::testing::Test {
protected:
    void SetUp() override {
        RealtimeOptions o;
        // Short delays let the rejoin after a dropped connection happen well within a test's wait.
        o.reconnectDelaysMs = {20};
        o.pushTimeoutMs = 500;
        o.idleDisconnectMs = 20;
        sb.realtime().setOptions(o);
        // Answers each request with the whole table and ignores its filters, so a test must check
        // the filter on the recorded request and not on the rows. failReads takes precedence over
        // holdReads.
        server.onHttp = [this](const FakeRequest &r) {
            if (failReads) return FakeReply::json(500, {{"code", "XX000"}, {"message", "boom"}});
            FakeReply reply = FakeReply::json(200, table);
            // A held reply is built when the request arrives but goes out at releaseHeld(), which
            // leaves a test time to act in the middle of a read.
            reply.hold = holdReads;
            Q_UNUSED(r);
            return reply;
        };
    }

    // The callbacks write into out by reference, so out has to outlive the subscription.
    platform::Subscription listen(CollectedLists &out, TableStreamOptions options = {}) {
        return sb.from("orders")
            .stream({"id"})
            .eq("store_id", "s1")
            .options(options)
            .toStream()
            .listen([&out](QList<Json> rows) { out.lists << rows; },
                    [&out](std::exception_ptr e) { out.errors << platform::errorText(e); }, [&out] { out.done = true; });
    }

    // Names the latest join, so the result changes when another stream joins. It is empty before
    // the first join, hence the tests wait for a join or a list before using it.
    QString topic() const { return server.joins.isEmpty() ? QString() : server.joins.last().topic; }

    // Declared before the client, whose initializer below needs the server's URL.
    FakeBackend server;
    BackendClient sb{server.url(), QStringLiteral("anon")};
    Json table = Json::array({{{"id", 1}, {"store_id", "s1"}, {"total", 10}}});
    bool holdReads = false;
    bool failReads = false;
};

TEST_F(TableStreamLive, ReadsOnceLiveThenFollowsChanges) {
    // Keeps the fake from announcing the subscription as live, so the test can choose that moment
    // itself with sendSystem().
    server.sendSystemOk = false;
    CollectedLists got;
    auto sub = listen(got);
    ASSERT_TRUE(waitUntil([&] { return !server.joins.isEmpty(); }));
    EXPECT_TRUE(topic().startsWith(QStringLiteral("realtime:public:orders:")));
    EXPECT_EQ(server.joins.last().payload["config"]["postgres_changes"],
              Json::parse(R"~([{"event":"*","schema":"public","table":"orders","filter":"store_id=eq.s1"}])~"));
    testsupport::settle(50);
    EXPECT_TRUE(server.requests.isEmpty());  // not before the subscription is live

    server.sendSystem(topic(), "ok", "Subscribed to PostgreSQL");
    ASSERT_TRUE(waitUntil([&] { return got.lists.size() == 1; }));
    EXPECT_EQ(server.requests.last().param("store_id"), QStringLiteral("eq.s1"));
    EXPECT_EQ(server.requests.last().param("select"), QStringLiteral("*"));
    EXPECT_EQ(got.lists[0], QList<Json>{table[0]});

    // Starting from row 1, the lists become {1, 2}, then the same with total 11, then {1}. With
    // the first read that makes four; the delete of id 99 adds none.
    server.sendChange(topic(), "INSERT", {{"id", 2}, {"store_id", "s1"}, {"total", 5}});
    server.sendChange(topic(), "UPDATE", {{"id", 1}, {"store_id", "s1"}, {"total", 11}}, {{"id", 1}});
    server.sendChange(topic(), "DELETE", nullptr, {{"id", 2}});
    server.sendChange(topic(), "DELETE", nullptr, {{"id", 99}});  // not in the list: nothing emitted
    ASSERT_TRUE(waitUntil([&] { return got.lists.size() == 4; }));
    // Gives an unwanted fifth list time to arrive before the count is checked again.
    testsupport::settle(30);
    ASSERT_EQ(got.lists.size(), 4);
    EXPECT_EQ(got.lists[1].size(), 2);
    EXPECT_EQ(got.lists[2][0]["total"], 11);
    EXPECT_EQ(got.lists[3], QList<Json>({{{"id", 1}, {"store_id", "s1"}, {"total", 11}}}));
    EXPECT_TRUE(got.errors.isEmpty());
}

TEST_F(TableStreamLive, ReadsAnywayWhenTheServerNeverSaysLive) {
    server.sendSystemOk = false;
    CollectedLists got;
    // With no live message from the server, the read has to start once these 60 ms have passed.
    auto sub = listen(got, {.readyWaitMs = 60});
    ASSERT_TRUE(waitUntil([&] { return got.lists.size() == 1; }));
}

TEST_F(TableStreamLive, ChangesDuringTheReadAreApplied) {
    holdReads = true;
    CollectedLists got;
    auto sub = listen(got);
    // The read has reached the server by now, so its reply lacks the changes sent next.
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    server.sendChange(topic(), "INSERT", {{"id", 3}, {"store_id", "s1"}, {"total", 7}});
    server.sendChange(topic(), "UPDATE", {{"id", 1}, {"store_id", "s1"}, {"total", 12}});
    testsupport::settle(50);
    EXPECT_TRUE(got.lists.isEmpty());
    server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return got.lists.size() == 1; }));
    // The reply still has total 10 and no row 3. Both changes are applied on top of it before the
    // first emission, so one list arrives with total 12 and the new row.
    EXPECT_EQ(got.lists[0], QList<Json>({{{"id", 1}, {"store_id", "s1"}, {"total", 12}},
                                         {{"id", 3}, {"store_id", "s1"}, {"total", 7}}}));
}

TEST_F(TableStreamLive, ReadsAgainAfterEveryRejoin) {
    CollectedLists got;
    auto sub = listen(got);
    ASSERT_TRUE(waitUntil([&] { return got.lists.size() == 1; }));
    // No change event is sent for this row, so a second read is the one way it can reach the list.
    table.push_back({{"id", 4}, {"store_id", "s1"}, {"total", 1}});  // changed while disconnected
    server.dropConnections();
    ASSERT_TRUE(waitUntil([&] { return got.lists.size() == 2; }));
    EXPECT_EQ(server.requests.size(), 2);
    EXPECT_EQ(got.lists[1].size(), 2);
    EXPECT_TRUE(got.errors.isEmpty());
    EXPECT_FALSE(got.done);
}

TEST_F(TableStreamLive, ChannelErrorsAndFailedReadsEndTheStream) {
    server.joinMode = FakeBackend::JoinMode::Error;
    CollectedLists refused;
    auto a = listen(refused);
    ASSERT_TRUE(waitUntil([&] { return refused.done; }));
    EXPECT_EQ(refused.errors, QStringList{"Unauthorized: bad token"});
    // Lets the refused channel disappear before the next stream for the same table starts.
    ASSERT_TRUE(waitUntil([&] { return sb.realtime().channelCount() == 0; }));

    server.joinMode = FakeBackend::JoinMode::Ok;
    server.sendSystemOk = false;
    CollectedLists systemError;
    const auto joinsBefore = server.joins.size();
    auto b = listen(systemError);
    // joins still holds the refused attempt, and topic() would name it. Waiting for the number to
    // grow makes sure the system error goes to the new channel.
    ASSERT_TRUE(waitUntil([&] { return server.joins.size() > joinsBefore && server.activeJoin(topic()).has_value(); }));
    server.sendSystem(topic(), "error", "Error parsing `filter` params");
    ASSERT_TRUE(waitUntil([&] { return systemError.done; }));
    EXPECT_EQ(systemError.errors, QStringList{"Error parsing `filter` params"});

    server.sendSystemOk = true;
    failReads = true;
    CollectedLists failed;
    auto c = listen(failed);
    ASSERT_TRUE(waitUntil([&] { return failed.done; }));
    ASSERT_EQ(failed.errors.size(), 1);
    EXPECT_TRUE(failed.errors[0].startsWith(QStringLiteral("boom")));
    EXPECT_TRUE(failed.lists.isEmpty());
    // A failed read must also leave the channel on the server, not just end the stream.
    ASSERT_TRUE(waitUntil([&] { return !server.activeJoin(topic()); }));
}

TEST_F(TableStreamLive, ServerCloseEndsWithoutError) {
    CollectedLists got;
    auto sub = listen(got);
    ASSERT_TRUE(waitUntil([&] { return got.lists.size() == 1; }));
    // The close carries the join ref of the active join, by which a Phoenix client tells it from a
    // late close of an earlier join. The list awaited above ensures that there is an active join
    // to read it from.
    server.sendToTopic(topic(), "phx_close", Json::object(), server.activeJoin(topic())->joinRef.toStdString());
    ASSERT_TRUE(waitUntil([&] { return got.done; }));
    EXPECT_TRUE(got.errors.isEmpty());
}

TEST_F(TableStreamLive, CancellingDuringAReadEmitsNothingAndLeaves) {
    holdReads = true;
    CollectedLists got;
    auto sub = listen(got);
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    // Saved before the cancel so that the wait below keeps looking at this stream's channel.
    const QString t = topic();
    sub.cancel();
    ASSERT_TRUE(waitUntil([&] { return !server.activeJoin(t); }));
    // The reply arrives after the cancel and must be dropped without a list or an error. The end
    // is not reported either, since the listener itself stopped the stream.
    server.releaseHeld();
    testsupport::settle(50);
    EXPECT_TRUE(got.lists.isEmpty());
    EXPECT_TRUE(got.errors.isEmpty());
    EXPECT_FALSE(got.done);
}

} // namespace
