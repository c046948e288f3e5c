// The side bar after the window was narrowed and widened again while the printing hub covered the shell: the hub's
// card shadows make Qt send the hidden shell its resize while preparing their pictures.
#include "ShellFixture.h"

#include "main/shell/ShellNavigation.h"
#include "modules/bill_printer/screens/BillPrinterHub.h"
#include "support/Screenshot.h"

#include <QImage>
#include <QScrollArea>
#include <QScrollBar>

using namespace app;
using testsupport::settle;
using testsupport::waitUntil;

namespace {

class Rail : public shelltest::ShellFixture {};

// The side bar's items that show anything on the bar's white.
int paintedItems(SideBar *bar) {
    int painted = 0;
    const QImage picture = bar->grab().toImage();
    for (int tab : bar->tabs()) {
        QWidget *item = bar->item(tab);
        const QRect r(item->mapTo(bar, QPoint(0, 0)), item->size());
        bool any = false;
        for (int y = r.top(); y <= r.bottom() && !any; y += 2)
            for (int x = r.left(); x <= r.right() && !any; x += 2)
                any = bar->rect().contains(x, y) && picture.pixelColor(x, y) != QColor(Qt::white);
        if (any) ++painted;
    }
    return painted;
}

} // namespace

TEST_F(Rail, PaintsAfterTheWindowWasNarrowedUnderThePrintingHub) {
    signIn(shelltest::member(QStringLiteral("owner"), true));
    container().set(navTabProvider, 0);
    MainShell *shell = openShell(1280, 800);
    ASSERT_TRUE(waitUntil([&] { return shell->sideBar() && paintedItems(shell->sideBar()) > 3; }));
    const int visibleItems = paintedItems(shell->sideBar());
    // Shown first with the home active, the list starts at its top: the home's item whole.
    EXPECT_EQ(shell->sideBar()->list()->verticalScrollBar()->value(), 0);

    nav->push(new bill_printer::BillPrinterHub);
    for (const int width : {500, 1280}) {
        root->resize(width, 800);
        // The hub is painted at each width (its shadows are drawn from pictures of the cards).
        QCoreApplication::processEvents();
        root->grab();
        settle(50);
    }
    nav->pop();
    ASSERT_TRUE(waitUntil([&] { return shell->isVisible() && shell->sideBar() && shell->sideBar()->isVisible(); }));
    ASSERT_TRUE(shell->isWideLayout());
    SideBar *bar = shell->sideBar();
    EXPECT_TRUE(bar->updatesEnabled());
    EXPECT_EQ(paintedItems(bar), visibleItems);
    testsupport::saveScreenshot(root, QStringLiteral("shell_rail_after_narrow_hub"));
}
