// A module tile's press inside the shell: whatever the click (quick, held, hidden by the page it opens), the tile is
// whole again, full size and with its shadow, when the home shows again.
#include "DashboardFixture.h"
#include "core/providers/StoreRolesProvider.h"
#include "core/permissions/UserActionPerms.h"
#include "main/shell/MainShell.h"
#include "main/shell/ShellNavigation.h"
#include "platform/ui/Motion.h"

#include <QAbstractAnimation>
#include <QImage>
#include <QPainter>

using namespace dashtest;
using app::ModuleTile;
using testsupport::waitUntil;

namespace {

// The box of what the tile paints (tile, shadow and all), in its own coordinates.
QRect paintedBox(ModuleTile *tile) {
    QImage image(tile->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    tile->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) > 8) box |= QRect(x, y, 1, 1);
    }
    return box;
}

class TilePress : public DashboardFixture {
protected:
    void SetUp() override {
        DashboardFixture::SetUp();
        container().overrideWith(app::storeRolesProvider, noStoreRolesProvider);
        container().overrideWith(app::userActionPermsProvider, noActionKeysProvider);
        app::MainShell::updateCheckDelayMs() = -1;
    }
    void TearDown() override {
        platform::ui::Motion::setInstant(true);
        DashboardFixture::TearDown();
        app::MainShell::updateCheckDelayMs() = 2000;
    }

    // The owner's shell on its home, with the module tiles laid out.
    void openShell() {
        signIn(member(QStringLiteral("owner"), true));
        root = new testsupport::NavigatorWindow(QSize(420, 900));
        root->nav->addRoute(QStringLiteral("/home"),
                            [](const platform::ui::RouteSettings &) -> QWidget * { return new app::MainShell; });
        root->nav->start(QStringLiteral("/home"));
        root->show();
        shell = qobject_cast<app::MainShell *>(root->nav->currentRoute());
        ASSERT_TRUE(shell);
        ASSERT_TRUE(waitUntil([&] {
            home = qobject_cast<app::dashboard::DashboardScreen *>(shell->page(0));
            return home && home->isVisible() && !home->showsSpinner() && shownTiles(home).size() == 3 &&
                   home->moduleSection()->tiles().first()->height() > 0;
        })) << "the home never showed its tiles";
    }
    ModuleTile *tile(const QString &key) {
        for (ModuleTile *t : home->moduleSection()->tiles())
            if (t->data().key == key) return t;
        return nullptr;
    }
    // The tile opened its module; then "Trang chủ" brings the home back.
    void leaveAndComeBack() {
        ASSERT_TRUE(waitUntil([&] { return shell->currentIndex() == 7 && !home->isVisible(); }))
            << "the tables never opened";
        app::NavSlotItem *homeItem = nullptr;
        for (app::NavSlotItem *item : shell->bottomBar()->items())
            if (item->tab() == 0) homeItem = item;
        ASSERT_TRUE(homeItem);
        QTest::mouseClick(homeItem, Qt::LeftButton, {}, homeItem->rect().center());
        ASSERT_TRUE(waitUntil([&] { return home->isVisible(); }));
    }
    // The tile is painted as its neighbour is (same size, shadow under it), the moment the home shows and once
    // nothing moves in it any more.
    void expectWhole(const char *click, int round) {
        SCOPED_TRACE(testing::Message() << click << " click, round " << round);
        ModuleTile *table = tile(QStringLiteral("table"));
        ModuleTile *pos = tile(QStringLiteral("pos"));
        ASSERT_EQ(table->size(), pos->size());
        const auto whole = [&](const char *when) {
            SCOPED_TRACE(when);
            EXPECT_DOUBLE_EQ(table->pressScale(), 1.0);
            const QRect box = paintedBox(table);
            EXPECT_EQ(box, paintedBox(pos));
            // The shadow shows below the tile's lower edge (10 px above the widget's).
            EXPECT_GE(box.bottom(), table->height() - 10 + 4);
        };
        whole("as the home shows");
        ASSERT_TRUE(waitUntil([&] { return atRest(table); }));
        whole("at rest");
    }
    static bool atRest(QObject *tile) {
        for (const QAbstractAnimation *a : tile->findChildren<QAbstractAnimation *>())
            if (a->state() == QAbstractAnimation::Running) return false;
        return true;
    }

    app::MainShell *shell = nullptr;
    app::dashboard::DashboardScreen *home = nullptr;
};

} // namespace

TEST_F(TilePress, AQuickClickLeavesTheTileWholeWhenTheHomeShowsAgain) {
    ASSERT_NO_FATAL_FAILURE(openShell());
    platform::ui::Motion::setInstant(false);
    // Press and release at once, before the press's shrink has run.
    for (int round = 1; round <= 3; ++round) {
        ModuleTile *table = tile(QStringLiteral("table"));
        ASSERT_TRUE(table);
        QTest::mouseClick(table, Qt::LeftButton, {}, table->rect().center());
        ASSERT_NO_FATAL_FAILURE(leaveAndComeBack());
        expectWhole("quick", round);
    }
    testsupport::saveScreenshot(root, QStringLiteral("dashboard_tiles_after_clicks"));
}

TEST_F(TilePress, AHeldClickLeavesTheTileWholeWhenTheHomeShowsAgain) {
    ASSERT_NO_FATAL_FAILURE(openShell());
    platform::ui::Motion::setInstant(false);
    // Held until the tile has shrunk; the page it opens hides it while it grows back.
    for (int round = 1; round <= 3; ++round) {
        ModuleTile *table = tile(QStringLiteral("table"));
        ASSERT_TRUE(table);
        const QPoint centre = table->rect().center();
        QTest::mousePress(table, Qt::LeftButton, {}, centre);
        ASSERT_TRUE(waitUntil([&] { return table->pressScale() < 0.85; })) << "the press never shrank the tile";
        EXPECT_LT(paintedBox(table).width(), paintedBox(tile(QStringLiteral("pos"))).width());
        QTest::mouseRelease(table, Qt::LeftButton, {}, centre);
        ASSERT_NO_FATAL_FAILURE(leaveAndComeBack());
        expectWhole("held", round);
    }
}
