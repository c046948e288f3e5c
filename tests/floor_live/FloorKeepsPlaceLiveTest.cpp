// A long floor that another device changes: the table under the finger stays the same card at the same place (a
// table added before it moves it along its row, never out of view), and the panel keeps the rows of tables still
// served.
#include "FloorScreenWorld.h"

#include "modules/ban/screens/floor/BanRightPanel.h"

#include <QCursor>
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
        if (sameColumn) EXPECT_EQ(cardAt(), under);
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

} // namespace
