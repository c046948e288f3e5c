// A table stream over a real back end survives a cut connection and a back-end restart: it joins again, reads
// again, and its next list holds the rows written while it was away.
#include "LiveWorld.h"
#include "support/TcpProxy.h"
#include "support/Async.h"
#include "support/TestBackend.h"

#include "platform/backend/RealtimeClient.h"
#include "platform/errors/AppError.h"

#include <gtest/gtest.h>

using namespace platform::backend;
using namespace live;
using testsupport::waitUntil;

namespace {

// The tests share one path: a stream on cl_notes, limited to one store, feeds its lists into a
// Watched, rows are written, and waitUntil polls until the latest list holds them. Rows written
// straight into the database bypass the client, so only the stream can show them. The first and
// third tests put a proxy between client and back end to cut connections or swallow replies; the
// second restarts the back end itself. Each test first waits for one row to arrive, which proves
// the stream is up before the disturbance starts.
struct Watched {
    QList<Json> rows;
    int lists = 0;
    QStringList errors;

    // Looks in the latest list only, so a row that dropped out of a later list no longer counts. A
    // row without a body key compares as an empty text.
    bool has(const QString &body) const {
        return std::any_of(rows.begin(), rows.end(),
                           [&](const Json &r) { return r.value("body", std::string()) == body.toStdString(); });
    }
};

// Changes the two timings on a copy of the current options and writes it back, so the other
// options keep their values. The tests set timings before they open the stream.
void quickReconnects(BackendClient &sb) {
    RealtimeOptions o = sb.realtime().options();
    o.reconnectDelaysMs = {200};
    o.heartbeatIntervalMs = 1000;
    sb.realtime().setOptions(o);
}

// Both callbacks hold w by reference, so it must outlive the returned subscription; the tests
// declare the Watched first for that reason. A new list replaces the old one, while errors pile up
// for the failure message.
platform::Subscription watchNotes(BackendClient &sb, const QString &store, Watched &w) {
    return sb.from(QStringLiteral("cl_notes"))
        .stream({QStringLiteral("id")})
        .eq(QStringLiteral("store_id"), store.toStdString())
        .toStream()
        .listen([&w](QList<Json> rows) {
                    w.rows = std::move(rows);
                    ++w.lists;
                },
                [&w](std::exception_ptr e) { w.errors << platform::errorText(e); });
}

// Runs on the back end's own connection, so it works even while the proxy refuses the client. Both
// values are put between quotes as they stand and must hold no quote; the tests pass fresh uuids
// as bodies.
void insertNote(const QString &store, const QString &body) {
    testsupport::TestBackend::instance().exec(
        QStringLiteral("INSERT INTO public.cl_notes (store_id, body) VALUES ('%1', '%2')").arg(store, body));
}

} // namespace

TEST(LiveStream, ACutConnectionEndsInACompleteList) {
    const LiveWorld &w = LiveWorld::get();
    testsupport::TcpProxy proxy(testsupport::TestBackend::instance().port());
    BackendClient sb(QUrl(proxy.url()), QString::fromLatin1(testsupport::TestBackend::instance().anonKey()));
    sb.setAccessToken(QString::fromLatin1(w.aliceToken));
    quickReconnects(sb);

    Watched seen;
    auto sub = watchNotes(sb, w.s1, seen);
    const QString before = uuid();
    insertNote(w.s1, before);
    ASSERT_TRUE(waitUntil([&] { return seen.has(before); })) << seen.errors.join(u'\n').toStdString();

    // The network goes away; rows written meanwhile come with the first list after it returns.
    proxy.setRefusing(true);
    // Refusing is switched on before the cut, so that no reconnect can slip through between the
    // two calls.
    proxy.dropAll();
    const QString away1 = uuid(), away2 = uuid();
    insertNote(w.s1, away1);
    insertNote(w.s1, away2);
    // Three times the 200 ms reconnect delay, which leaves room for attempts that meet the
    // refusal.
    testsupport::settle(600);
    EXPECT_FALSE(seen.has(away1));
    proxy.setRefusing(false);

    // The old row is asked for too: a list with just the missed rows would not be complete.
    ASSERT_TRUE(waitUntil([&] { return seen.has(away1) && seen.has(away2) && seen.has(before); }))
        << seen.errors.join(u'\n').toStdString();
    // and it keeps following changes
    const QString after = uuid();
    insertNote(w.s1, after);
    EXPECT_TRUE(waitUntil([&] { return seen.has(after); }));
    EXPECT_TRUE(seen.errors.isEmpty()) << seen.errors.join(u'\n').toStdString();
}

TEST(LiveStream, ABackEndRestartEndsInACompleteList) {
    const LiveWorld &w = LiveWorld::get();
    auto sb = client(w.aliceToken);
    RealtimeOptions o = sb->realtime().options();
    // A full second leaves time to write the next row after the restart, before the client
    // rejoins.
    o.reconnectDelaysMs = {1000};
    o.heartbeatIntervalMs = 1000;
    sb->realtime().setOptions(o);

    Watched seen;
    auto sub = watchNotes(*sb, w.s1, seen);
    const QString before = uuid();
    insertNote(w.s1, before);
    ASSERT_TRUE(waitUntil([&] { return seen.has(before); })) << seen.errors.join(u'\n').toStdString();

    auto &be = testsupport::TestBackend::instance();
    be.restart();
    // Written before the client is back: only a fresh read can bring it.
    const QString during = uuid();
    insertNote(w.s1, during);

    ASSERT_TRUE(waitUntil([&] { return seen.has(during) && seen.has(before); }))
        << seen.errors.join(u'\n').toStdString();
    EXPECT_TRUE(seen.errors.isEmpty()) << seen.errors.join(u'\n').toStdString();
}

TEST(LiveStream, ALostAnswerLosesOnlyItsOwnRequestAndTheWriteLands) {
    const LiveWorld &w = LiveWorld::get();
    testsupport::TcpProxy proxy(testsupport::TestBackend::instance().port());
    BackendClient sb(QUrl(proxy.url()), QString::fromLatin1(testsupport::TestBackend::instance().anonKey()));
    sb.setAccessToken(QString::fromLatin1(w.aliceToken));

    Watched seen;
    auto sub = watchNotes(sb, w.s1, seen);
    const QString before = uuid();
    insertNote(w.s1, before);
    ASSERT_TRUE(waitUntil([&] { return seen.has(before); })) << seen.errors.join(u'\n').toStdString();

    // Set after the stream has delivered, so its own start-up is not disturbed.
    proxy.loseAnswersTo("POST /rest/v1/cl_notes");
    const QString lost = uuid();
    bool failed = false;
    try {
        testsupport::runSync(
            sb.from("cl_notes").insert({{"store_id", w.s1.toStdString()}, {"body", lost.toStdString()}}).execute());
    } catch (const NetworkError &) {
        failed = true;
    }
    EXPECT_TRUE(failed);
    // A request seen by the proxy and a lost answer show that the failure came after sending, not
    // from a failed connection.
    EXPECT_GE(proxy.requestsTo("POST /rest/v1/cl_notes"), 1);
    EXPECT_GE(proxy.lostAnswers(), 1);
    // The insert was carried out; reads still get their answers and the feed saw it.
    const Json read = testsupport::runSync(sb.from("cl_notes").select("body").eq("body", lost.toStdString()).execute());
    EXPECT_GE(read.size(), 1u);
    EXPECT_TRUE(waitUntil([&] { return seen.has(lost); })) << seen.errors.join(u'\n').toStdString();

    // Without this the next insert would lose its answer too, and runSync would throw.
    proxy.keepAnswers();
    const QString kept = uuid();
    testsupport::runSync(
        sb.from("cl_notes").insert({{"store_id", w.s1.toStdString()}, {"body", kept.toStdString()}}).execute());
    EXPECT_TRUE(waitUntil([&] { return seen.has(kept); }));
}
