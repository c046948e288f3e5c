// The table-session sheet over a feed of lines it does not own: a read that fails shows "Lỗi: " and the error in
// place of the lines (never the empty state), and the next good read brings the same rows back; a note queued
// behind one being written stays in its field when a read brings the first.
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/HttpRecorder.h"
#include "support/NavigatorWindow.h"

#include "modules/ban/providers/BanProviders.h"
#include "modules/ban/screens/session/TableSessionSheet.h"
#include "platform/async/Stream.h"
#include "platform/errors/AppError.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <optional>

using namespace app::ban;
using platform::state::Ref;
using platform::state::StreamProvider;
using testsupport::waitUntil;

namespace {

// The ids, prices and quantities are the same on every call, so a second twoLines() is a read that
// brings equal lines under equal ids. The tests lean on this: the row for "item-2" can be matched
// again after an error, and the total can be worked out beforehand.
QList<BanSessionItemModel> twoLines() {
    QList<BanSessionItemModel> out;
    for (int n = 1; n <= 2; ++n) {
        BanSessionItemModel item;
        item.id = QStringLiteral("item-%1").arg(n);
        item.sessionId = QStringLiteral("session-1");
        item.productId = QStringLiteral("product-%1").arg(n);
        item.productName = n == 1 ? QString::fromUtf8("Phở bò") : QString::fromUtf8("Trà đá");
        // 10000 for the first line and 20000 for the second; at quantity 1 each, the sheet's total
        // comes to 30000, which the first test expects as "30.000 đ".
        item.unitPrice = 10000 * n;
        item.quantity = 1;
        item.kitchenStatus = ItemStatus::kUnsent;
        // Gives 1001 and 1002, so the two lines never tie on their time.
        item.addedAt = 1000 + n;
        out << item;
    }
    return out;
}

// Session "session-1"'s lines come from `feed`, which starts with twoLines().
void feedSessionItems(testsupport::AppEnvironment &env,
                      std::optional<platform::StreamSink<QList<BanSessionItemModel>>> &feed) {
    // Has to be set up before the sheet opens, or the sheet would read its lines through the
    // ordinary provider. Only "session-1" is overridden, so each test gives its session that id.
    env.container().overrideWith(sessionItemsProvider(QStringLiteral("session-1")),
                                 StreamProvider<QList<BanSessionItemModel>>([&feed](Ref) {
                                     return platform::Stream<QList<BanSessionItemModel>>(
                                         [&feed](platform::StreamSink<QList<BanSessionItemModel>> sink) {
                                             // Kept so that a test can send later reads or errors
                                             // itself. `feed` stays empty until the stream is
                                             // started, so the tests wait for the sheet's rows
                                             // before they use it.
                                             feed = sink;
                                             sink.add(twoLines());
                                         });
                                 }));
}

TEST(SessionSheetRead, AFailedReadShowsItsErrorAndTheNextReadTheSameRows) {
    testsupport::AppEnvironment env{{.theme = true, .instantMotion = true}};
    std::optional<platform::StreamSink<QList<BanSessionItemModel>>> feed;
    feedSessionItems(env, feed);
    testsupport::NavigatorWindow window{{500, 720}};
    window.show();
    auto *page = new QWidget;
    window.nav->push(page);
    BanTableModel table;
    table.name = QString::fromUtf8("Bàn 1");
    BanSessionModel session;
    session.id = QStringLiteral("session-1");
    TableSessionSheet::open(page, table, session, BanZoneModel{}, false);
    TableSessionSheet *sheet = nullptr;
    // The sheet is looked up anew on each try, as it may not be there yet. Being visible matters
    // here, not just present: the test goes on to check that this row disappears and comes back.
    ASSERT_TRUE(waitUntil([&] {
        sheet = window.findChild<TableSessionSheet *>();
        return sheet && sheet->noteField(QStringLiteral("item-2")) &&
               sheet->noteField(QStringLiteral("item-2"))->isVisible();
    })) << "the sheet with its rows";
    ASSERT_TRUE(feed.has_value());
    // A QPointer turns null if the row is destroyed. That lets the checks below tell a row that
    // was hidden and shown again from one that was rebuilt, without touching a dead widget.
    const QPointer<QWidget> row = sheet->noteField(QStringLiteral("item-2"))->parentWidget();
    // Only a visible label counts, so an error label that is kept but hidden reads as no error,
    // whatever text it still holds.
    const auto errorShown = [&]() -> QString {
        for (QLabel *l : sheet->findChildren<QLabel *>(QStringLiteral("sessionError")))
            if (l->isVisible()) return l->text();
        return {};
    };

    // The tags and the ampersand are there to show that the message reaches the label as it was
    // given, neither escaped nor stripped.
    feed->addError(std::make_exception_ptr(platform::AppError(QString::fromUtf8("<b>Mất kết nối</b> & thử lại"))));
    ASSERT_TRUE(waitUntil([&] { return !errorShown().isEmpty(); })) << "the error in place of the rows";
    EXPECT_EQ(errorShown(), QString::fromUtf8("Lỗi: <b>Mất kết nối</b> & thử lại"));
    EXPECT_FALSE(sheet->isEmptyStateShown()) << "a failed read is no empty table";
    EXPECT_FALSE(row->isVisible());

    feed->add(twoLines());
    // `row` is tested before it is used, so a destroyed row makes this wait time out instead of
    // crashing.
    ASSERT_TRUE(waitUntil([&] { return errorShown().isEmpty() && row && row->isVisible(); }))
        << errorShown().toStdString();
    EXPECT_EQ(sheet->noteField(QStringLiteral("item-2"))->parentWidget(), row.data()) << "the row is kept";
    EXPECT_EQ(sheet->totalText(), QString::fromUtf8("30.000 đ"));
}

// Two quick notes tapped at once: the second waits for the first's write. A read that brings the first as stored
// meanwhile leaves the field on the second, the note on its way.
TEST(SessionSheetRead, ANoteQueuedBehindAWriteStaysInItsField) {
    testsupport::HttpRecorder server;
    // Every reply is held back, so the first note's write stays unanswered for the whole test and
    // the second has to keep waiting behind it.
    server.onRequest = [](const testsupport::Recorded &) { return testsupport::Reply{.hold = true}; };
    testsupport::AppEnvironment env{
        {.backend = testsupport::Backend::at(server.url()), .theme = true, .instantMotion = true}};
    std::optional<platform::StreamSink<QList<BanSessionItemModel>>> feed;
    feedSessionItems(env, feed);
    testsupport::NavigatorWindow window{{500, 720}};
    window.show();
    auto *page = new QWidget;
    window.nav->push(page);
    BanSessionModel session;
    session.id = QStringLiteral("session-1");
    TableSessionSheet::open(page, BanTableModel{}, session, BanZoneModel{}, false);
    TableSessionSheet *sheet = nullptr;
    const QString rowId = QStringLiteral("item-1");
    ASSERT_TRUE(waitUntil([&] {
        sheet = window.findChild<TableSessionSheet *>();
        return sheet && sheet->noteField(rowId);
    })) << "the sheet with its rows";
    // Counts what the server has received, not what the sheet means to send, so a queued note does
    // not show up here. Requests to the same path with another method are left out.
    const auto noteWrites = [&] {
        int n = 0;
        for (const testsupport::Recorded &r : server.sentTo(QStringLiteral("/ban_session_items")))
            if (r.method == "PATCH") ++n;
        return n;
    };
    // Nothing waits between the two calls, so the second note is added while the first one's write
    // is still open.
    sheet->toggleQuickNote(sheet->rows().first(), QString::fromUtf8("Không đá"));
    sheet->toggleQuickNote(sheet->rows().first(), QString::fromUtf8("Ít cay"));
    ASSERT_TRUE(waitUntil([&] { return noteWrites() == 1; })) << "the first note on its way";

    // What a read would bring once the first write is stored: "item-1" has the first note alone
    // and "item-2" is unchanged.
    QList<BanSessionItemModel> stored = twoLines();
    stored[0].note = QString::fromUtf8("Không đá");
    feed->add(stored);
    // Waits until the sheet's own row has the stored note. Checked any sooner, the field could
    // pass simply because the read had not been taken in yet.
    ASSERT_TRUE(waitUntil([&] { return sheet->rows().first().item.note == stored[0].note; }));
    ASSERT_TRUE(sheet->noteField(rowId));
    // Had the read overwritten the field, it would say "Không đá" alone.
    EXPECT_EQ(sheet->noteField(rowId)->text(), QString::fromUtf8("Không đá, Ít cay"))
        << sheet->noteField(rowId)->text().toStdString();
    EXPECT_EQ(noteWrites(), 1) << "the second waits for the first";
}

} // namespace
