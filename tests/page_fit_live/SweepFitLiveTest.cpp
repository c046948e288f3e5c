// The pages where a cut word hides what a person needs — the home's module tiles, the counter, the floor and the
// kitchen (both layouts) — read whole at every window width from 500 px up, every 40 px and at the layouts' edges:
// the names that tell a table, a product or a member apart are never cut while their card has room to give.
#include "PageFitLive.h"

using namespace app;
using pagefit::PageFitLive;
using testsupport::waitUntil;

namespace {

QList<int> sweptWidths() {
    QList<int> widths{599, 600, 700, 960, 1024, 1100};
    for (int w = 500; w <= 1920; w += 40) widths << w;
    std::sort(widths.begin(), widths.end());
    widths.erase(std::unique(widths.begin(), widths.end()), widths.end());
    return widths;
}

} // namespace

TEST_F(PageFitLive, TheWorkingPagesReadWholeAtEveryWidth) {
    everyChoice = true;
    MainShell *shell = openShell();
    ASSERT_TRUE(shell);
    ASSERT_TRUE(waitUntil([&] { return !shell->allowedTabs().isEmpty(); }));
    for (const int tab : {NavTabs::kDashboard, NavTabs::kPos, NavTabs::kTables, NavTabs::kKitchen}) {
        const QString name = NavTabs::tab(tab).label;
        if (!chosen(name)) continue;
        env.container().set(navTabProvider, tab);
        ASSERT_TRUE(waitUntil([&] { return !shell->gateShown() && shell->page(tab) && shell->page(tab)->isVisible(); }))
            << "tab " << tab;
        shellPage = shell->page(tab);
        for (const int width : sweptWidths()) {
            const pagefit::WindowSize size{width, 760};
            if (!resizeTo(size)) {
                failures << QStringLiteral("%1: the window cannot take %2 px").arg(name).arg(width);
                continue;
            }
            visit(shellPage, name, size);
        }
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " problems:\n"
                                    << failures.join(QLatin1Char('\n')).toStdString();
}
