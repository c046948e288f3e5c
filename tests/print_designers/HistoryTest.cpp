// The receipt template history: the 10-second rule (and a newest entry dated later than now), the ten-entry
// limit, what a snapshot records, reading newest first past unreadable entries, one history per store, and the
// record taken before a replacement.
#include "modules/bill_printer/history/BillTemplateHistoryService.h"

#include "platform/facades/Prefs.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"

#include <gtest/gtest.h>

using namespace app::bill_printer;
using testsupport::runSync;
using History = BillTemplateHistoryService;

namespace {

const QString kStore = QStringLiteral("store-a");

// Each case drives the service against a fake preference store and a clock it sets itself, so the
// ten-second rule is tested without waiting. Assign `now` to move time.
class HistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The service reads `now` through this closure at each call, so a later assignment takes
        // effect at once. It holds `this`, which is why TearDown must replace it before the
        // fixture is destroyed.
        History::setClockForTests([this] { return now; });
    }
    void TearDown() override { History::setClockForTests({}); }

    void push(const BillBlockTemplate &t, std::optional<QString> label = std::nullopt, const QString &store = kStore) {
        runSync(History::push(t, label, store));
    }
    QList<BillTemplateSnapshot> load(const QString &store = kStore) { return runSync(History::load(store)); }
    QStringList labels(const QString &store = kStore) {
        QStringList out;
        for (const BillTemplateSnapshot &s : load(store)) out << s.label;
        return out;
    }
    // Plants entries directly under the service's key, past the rules push() applies, so a case
    // can hold unsorted, damaged or future entries. The reset comes after the write so that the
    // facade starts again from the planted text.
    void store(const Json &entries, const QString &store = kStore) {
        env.fake().prefs[History::keyFor(store).toStdString()] = velico::dumpJson(entries).toStdString();
        platform::Prefs::resetForTests();
    }
    static BillBlockTemplate paper(const char *size) {
        BillBlockTemplate t = BillBlockTemplate::defaultTemplate();
        t.paperSize = QString::fromLatin1(size);
        return t;
    }

    QDateTime now = QDateTime(QDate(2026, 3, 5), QTime(9, 7));
    testsupport::AppEnvironment env;
};

// Both members are overwritten with savedAt because a real entry uses one text for its id and its
// time. The clock value given to take() therefore leaves no trace. The template is cut to three
// blocks, which gives a known count to check.
Json storedEntry(const QString &label, const QString &savedAt) {
    BillBlockTemplate t = BillBlockTemplate::defaultTemplate();
    t.blocks.resize(3);
    Json e = BillTemplateSnapshot::take(t, label, QDateTime::currentDateTime()).toJson();
    e["id"] = savedAt.toStdString();
    e["savedAt"] = savedAt.toStdString();
    return e;
}

} // namespace

// At 0 s the 58mm entry is stored, at 9.9 s the 80mm one is dropped, and at 10.0 s a4 is stored.
// The limit itself is thus accepted, and a dropped push does not restart the wait, as a4 comes
// only 0.1 s after it.
TEST_F(HistoryTest, APushWithinTenSecondsOfTheNewestAddsNothing) {
    push(paper("58mm"));
    now = now.addMSecs(9900);
    push(paper("80mm"));
    EXPECT_EQ(load().size(), 1);
    now = now.addMSecs(100); // 10 s after the first
    push(paper("a4"));
    const QList<BillTemplateSnapshot> list = load();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].paperSize, "a4");
    EXPECT_EQ(list[1].paperSize, "58mm");
    EXPECT_EQ(list[1].label, "Bản lưu 05/03 09:07");
}

TEST_F(HistoryTest, TheEleventhPushDropsTheOldest) {
    for (int i = 1; i <= 11; ++i) {
        push(paper("80mm"), QStringLiteral("bản %1").arg(i));
        // A shorter step would fall under the ten-second rule and drop pushes, so the list would
        // never reach its limit.
        now = now.addSecs(10);
    }
    const QStringList stored = labels();
    ASSERT_EQ(stored.size(), 10);
    EXPECT_EQ(stored.first(), "bản 11");
    EXPECT_EQ(stored.last(), "bản 2");
}

TEST_F(HistoryTest, ASnapshotRecordsTheEnabledBlocksInTheStoredOrder) {
    BillBlockTemplate t = BillBlockTemplate::defaultTemplate();
    t.blocks[2].enabled = false;
    t.blocks[5].enabled = false;
    push(t);
    const BillTemplateSnapshot s = load().first();
    // The count leaves out the two blocks switched off, while `templ` still holds them and equals
    // the whole template.
    EXPECT_EQ(s.blockCount, 13);
    EXPECT_EQ(s.templ, t);
    // Read as raw stored text, since load() would hide the member order. The expected names are
    // not alphabetical, so writer and parser must both keep insertion order.
    const Json stored = velico::parseJson(
        QByteArray::fromStdString(env.fake().prefs[History::keyFor(kStore).toStdString()].get<std::string>()))[0];
    QStringList members;
    for (auto it = stored.begin(); it != stored.end(); ++it) members << QString::fromStdString(it.key());
    EXPECT_EQ(members.join(','), "id,label,paperSize,blockCount,savedAt,paper,blocks");
    EXPECT_EQ(stored["id"], stored["savedAt"]);
}

TEST_F(HistoryTest, LoadSortsNewestFirstAndSkipsWhatCannotBeRead) {
    Json bad = storedEntry("hỏng", "2026-03-04T10:00:00.000Z");
    // A number where a date text belongs makes the entry unreadable, so it is skipped. A missing
    // blockCount is not fatal: it is counted again from the three blocks.
    bad["savedAt"] = 5;
    Json noCount = storedEntry("không đếm", "2026-03-03T10:00:00.000Z");
    noCount.erase("blockCount");
    store(Json::array(
        {storedEntry("cũ", "2026-03-01T10:00:00.000Z"), bad, storedEntry("mới", "2026-03-04T12:00:00.000Z"), noCount}));
    const QList<BillTemplateSnapshot> list = load();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].label, "mới");
    EXPECT_EQ(list[1].label, "không đếm");
    EXPECT_EQ(list[1].blockCount, 3);
    EXPECT_EQ(list[2].label, "cũ");
    // The next push keeps the readable entries.
    push(paper("58mm"), QStringLiteral("tiếp"));
    EXPECT_EQ(labels(), (QStringList{"tiếp", "mới", "không đếm", "cũ"}));
}

TEST_F(HistoryTest, ANewestEntryDatedInTheFutureDoesNotBlockPushes) {
    // Seen from `now` the newest entry is -3600 s old. A plain "less than 10 s" test would count
    // that as too recent and refuse pushes for over an hour.
    store(Json::array({storedEntry("tương lai", now.addSecs(3600).toUTC().toString(Qt::ISODateWithMs))}));
    push(paper("58mm"), QStringLiteral("bây giờ"));
    // The new entry comes second because the list is ordered by date, not by the order of pushing.
    EXPECT_EQ(labels(), (QStringList{"tương lai", "bây giờ"}));
}

TEST_F(HistoryTest, EachStoreHasItsOwnHistory) {
    push(paper("58mm"), QStringLiteral("của A"));
    EXPECT_TRUE(load(QStringLiteral("store-b")).isEmpty());
    push(paper("a4"), QStringLiteral("của B"), QStringLiteral("store-b")); // within 10 s, but another history
    EXPECT_EQ(labels(), QStringList{"của A"});
    EXPECT_EQ(labels(QStringLiteral("store-b")), QStringList{"của B"});
    // Spelled out rather than taken from keyFor(), so a changed key, which would leave existing
    // histories unread, fails here.
    EXPECT_TRUE(env.fake().prefs.contains("bill_template_history_v1@store-b"));
}

TEST_F(HistoryTest, ARecordBeforeAReplacementIsSkippedOnlyWhenItEqualsTheNewest) {
    const BillBlockTemplate saved = paper("58mm");
    push(saved);
    now = now.addSecs(2);
    // Equal to the newest entry, so nothing is added. The edited template below is recorded
    // although only 2 s have passed: the ten-second rule does not hold back recordBefore().
    runSync(History::recordBefore(saved, QStringLiteral("Trước khôi phục "), kStore));
    EXPECT_EQ(load().size(), 1);
    BillBlockTemplate edited = saved;
    edited.paperSize = QStringLiteral("a4");
    runSync(History::recordBefore(edited, QStringLiteral("Trước khôi phục "), kStore));
    // The label passed in is a prefix; the time is appended, which is why it ends in a space.
    EXPECT_EQ(labels(), (QStringList{"Trước khôi phục 05/03 09:07", "Bản lưu 05/03 09:07"}));
    runSync(History::delete_(load().first().id, kStore));
    EXPECT_EQ(labels(), QStringList{"Bản lưu 05/03 09:07"});
}
