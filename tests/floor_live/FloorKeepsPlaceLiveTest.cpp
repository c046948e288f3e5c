// A long floor that another device changes: the table under the finger stays the same card at the same place (a
// table added before it moves it along its row, never out of view), and the panel keeps the rows of tables still
// served. The side panel scrolled into its rows keeps the row under the pointer in place when a session closes, here
// or on another device, when another table opens, and when the floor reads its lists again.
#include "FloorScreenWorld.h"

#include "modules/ban/screens/floor/BanRightPanel.h"

#include <QCursor>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace floorlive;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

class FloorKeepsPlace : public FloorPage {};

TEST_F(FloorKeepsPlace, AnotherDevicesChangesLeaveTheTableUnderTheFingerInPlace) {
    const QString zone = seedZone(store, QString::fromUtf8("Tầng 1"), 1);
    QHash<QString, QString> ids;
    for (int i = 1; i <= 40; ++i) {
        const QString name = QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0'));
        ids.insert(name, seedTable(store, zone, name));
    }
    open({1100, 800});
    ASSERT_TRUE(waitUntil([&] { return shownTables() == 40; }));
    auto *area = qobject_cast<QScrollArea *>(screen->findChild<QWidget *>("floorGrid")->parentWidget()->parentWidget());
    ASSERT_NE(area, nullptr);
    QScrollBar *bar = area->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 300; }));
    bar->setValue(bar->maximum() / 2);
    const QPoint point(area->viewport()->width() / 3, area->viewport()->height() / 2);
    const auto cardAt = [&]() -> app::ban::TableCard * {
        for (QWidget *w = area->viewport()->childAt(point); w; w = w->parentWidget())
            if (auto *card = qobject_cast<app::ban::TableCard *>(w)) return card;
        return nullptr;
    };
    QCursor::setPos(area->viewport()->mapToGlobal(point));
    app::ban::TableCard *under = cardAt();
    ASSERT_NE(under, nullptr);
    const int top = under->mapTo(area->viewport(), QPoint(0, 0)).y();
    const auto expectInPlace = [&](const char *step, bool sameColumn = true) {
        SCOPED_TRACE(step);
        if (sameColumn) { EXPECT_EQ(cardAt(), under); }
        EXPECT_EQ(under->mapTo(area->viewport(), QPoint(0, 0)).y(), top);
    };

    // The other device: a second client of the owner's.
    const std::unique_ptr<BackendClient> other = clientOf(w.aliceToken, store);
    const app::ban::BanRepository device{other.get(), fast};
    runSync(device.openSession(ids["T02"], 2));
    ASSERT_TRUE(waitUntil([&] { return card("T02") && card("T02")->session().has_value(); }));
    expectInPlace("a table above it opened");
    app::ban::BanRightPanel *panel = screen->rightPanel();
    ASSERT_TRUE(waitUntil([&] { return panel->rows().size() == 1; }));
    app::ban::ActiveTableRow *served = panel->rows().first();

    runSync(device.openSession(ids["T39"], 3));
    ASSERT_TRUE(waitUntil([&] { return panel->rows().size() == 2; }));
    EXPECT_TRUE(panel->rows().contains(served)) << "the row of a table still served stays";

    app::ban::BanTableModel first;
    first.id = newId();
    first.zoneId = zone;
    first.storeId = store;
    first.name = QStringLiteral("T00");
    runSync(device.upsertTable(first));
    ASSERT_TRUE(waitUntil([&] { return shownTables() == 41; }));
    expectInPlace("a table added before it", false);
    QCursor::setPos(QPoint(-100, -100));
}

TEST_F(FloorKeepsPlace, TheSidePanelKeepsTheRowUnderThePointerWhenASessionCloses) {
    const QString zone = seedZone(store, QString::fromUtf8("Trong nhà"), 1);
    QHash<QString, QString> tables, sessions;
    for (int i = 1; i <= 12; ++i) {
        const QString table = QStringLiteral("Bàn %1").arg(i, 2, 10, QLatin1Char('0'));
        tables.insert(table, seedTable(store, zone, table));
        if (i == 4) continue;
        sessions.insert(table, openSession(tables[table]));
        // A dish not sent to the kitchen yet from the fifth on: closing those takes a manager's approval (an owner's
        // is given at once), after which the floor reads its sessions anew.
        if (i >= 5)
            scalar("INSERT INTO public.ban_session_items (store_id, session_id, product_name, unit_price, quantity)"
                   " VALUES ($1, $2, 'Phở bò', 45000, 1) RETURNING id",
                   {store, sessions[table]});
    }
    open({1100, 800});
    ASSERT_TRUE(waitUntil([&] { return screen->rightPanel() && screen->rightPanel()->rows().size() == 11; }));
    app::ban::BanRightPanel *panel = screen->rightPanel();
    auto *area = panel->findChild<QScrollArea *>();
    ASSERT_NE(area, nullptr);
    QScrollBar *bar = area->verticalScrollBar();
    // Laid out: the panel as tall as the page's body (below its header).
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 400 && panel->height() > screen->height() * 3 / 4; }));
    bar->setValue(120);
    const auto rowAt = [&](QPoint point) -> app::ban::ActiveTableRow * {
        for (QWidget *w = area->viewport()->childAt(point); w; w = w->parentWidget())
            if (auto *row = qobject_cast<app::ban::ActiveTableRow *>(w)) return row;
        return nullptr;
    };
    // The pointer on the lowest row in view, served tables above it.
    const QList<app::ban::ActiveTableRow *> rows = panel->rows();
    app::ban::ActiveTableRow *under = nullptr;
    QPoint point;
    for (app::ban::ActiveTableRow *row : rows)
        if (const QPoint centre = row->mapTo(area->viewport(), row->rect().center());
            area->viewport()->rect().contains(centre)) {
            under = row;
            point = centre;
        }
    ASSERT_NE(under, nullptr);
    ASSERT_GE(rows.indexOf(under), 2);
    ASSERT_EQ(rowAt(point), under);
    const QString name = under->table().name;
    QCursor::setPos(area->viewport()->mapToGlobal(point));
    const int top = under->mapTo(area->viewport(), QPoint(0, 0)).y();
    const auto expectInPlace = [&](const char *step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(rowAt(point), under) << "the row under the pointer is "
                                       << (rowAt(point) ? rowAt(point)->table().name.toStdString() : "none");
        EXPECT_EQ(under->mapTo(area->viewport(), QPoint(0, 0)).y(), top);
    };
    const auto sessionOpen = [&](const QString &table) {
        return scalar("SELECT status FROM public.ban_sessions WHERE id = $1", {sessions[table]}) == "open";
    };

    // ✕ on the row above it, then "Đóng session".
    const QString closed = rows[rows.indexOf(under) - 1]->table().name;
    ASSERT_GE(closed.toStdString(), "Bàn 05");
    rows[rows.indexOf(under) - 1]->closeButton()->click();
    QPushButton *confirm = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QPushButton *b : window.findChildren<QPushButton *>())
            if (b->isVisible() && b->text() == QString::fromUtf8("Đóng session")) confirm = b;
        return confirm != nullptr;
    }));
    confirm->click();
    ASSERT_TRUE(waitUntil([&] { return !sessionOpen(closed) && panel->rows().size() == 10; }));
    expectInPlace("a session closed here");

    // Another device closes a session above it, and opens a table above it.
    const std::unique_ptr<BackendClient> other = clientOf(w.aliceToken, store);
    const app::ban::BanRepository device{other.get(), fast};
    runSync(device.closeSession(sessions[rows.first()->table().name]));
    ASSERT_TRUE(waitUntil([&] { return panel->rows().size() == 9; }));
    expectInPlace("a session closed on another device");
    runSync(device.openSession(tables["Bàn 04"], 2));
    ASSERT_TRUE(waitUntil([&] { return panel->rows().size() == 10; }));
    expectInPlace("a table opened on another device");

    // The floor reads its lists again (as after a write, or a poll that brings a change): nothing moves, the previous
    // lists kept while it reads.
    env.container().invalidate(app::ban::allBanTablesProvider);
    env.container().invalidate(app::ban::activeSessionsProvider);
    ASSERT_TRUE(waitUntil([&] {
        return !env.container().read(app::ban::allBanTablesProvider).isLoading() &&
               !env.container().read(app::ban::activeSessionsProvider).isLoading();
    }));
    expectInPlace("a read again of its lists");
    QCursor::setPos(QPoint(-100, -100));
}

} // namespace
