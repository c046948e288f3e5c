// The staff screen's floating button at 1280×800 (the window less a title bar) with realistic data: at the end of
// each tab's list it covers none of the list's buttons, and each list has exactly the room the button needs.
#include "modules/staff/ActionPermsSection.h"
#include "modules/staff/ShiftConfigSection.h"
#include "shared/widgets/FloatingActionDock.h"
#include "staff_screen_live/ScreenFixture.h"

#include <QScrollBar>

using namespace screentest;

namespace {

// The enabled buttons on show whose visible part the floating button lies over.
QStringList coveredBy(QAbstractButton *fab, QWidget *window) {
    QStringList covered;
    const QRect over(fab->mapTo(window, QPoint(0, 0)), fab->size());
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (b == fab || !b->isVisible() || !b->isEnabled() || b->property("discarded").toBool()) continue;
        const QRect shown = b->visibleRegion().boundingRect();
        if (shown.isEmpty()) continue;
        if (QRect(b->mapTo(window, shown.topLeft()), shown.size()).intersects(over))
            covered << (b->objectName().isEmpty() ? b->text() : b->objectName());
    }
    return covered;
}

} // namespace

TEST_F(ScreenFixture, TheFloatingButtonLeavesTheEndOfEachListClear) {
    // A store with several members and long names, so both lists scroll.
    for (int i = 0; i < 8; ++i)
        member(QString::fromUtf8("Nguyễn Thị Phương Thảo Quầy Pha Chế %1").arg(i), QStringLiteral("waiter"));
    signInOwner();
    open(1280);
    window->resize(1280, 770);
    QAbstractButton *fab = screen->actionButton();
    for (const int tab : {0, 1}) {
        SCOPED_TRACE(tab);
        screen->selectTab(tab);
        QScrollArea *list = nullptr;
        ASSERT_TRUE(testsupport::waitUntil([&] {
            if (tab == 1) {
                auto *perms = permsTab();
                auto *shifts = perms ? perms->shiftSection() : nullptr;
                if (!shifts || shifts->state() != QLatin1String("list") || perms->actionSection()->isLoading())
                    return false;
            } else if (!listTab() || listTab()->bodyState() != QLatin1String("list")) {
                return false;
            }
            list = screen->currentPage()->findChild<QScrollArea *>(QStringLiteral("staffPageScroll"));
            return list && list->isVisible() && fab->isVisible() && app::FloatingActionDock::of(fab)->roomOf(list) > 0;
        }));
        // At the end of the list once its content is laid out (two looks find the same end).
        QScrollBar *bar = list->verticalScrollBar();
        int lastEnd = -1;
        ASSERT_TRUE(testsupport::waitUntil([&] {
            const int end = bar->maximum();
            bar->setValue(end);
            const bool steady = end == lastEnd;
            lastEnd = end;
            return steady && end > 0;
        }));
        // The room: from the button's top to the list's bottom, and a gap.
        const int listBottom = list->viewport()->mapTo(window, QPoint(0, list->viewport()->height())).y();
        EXPECT_EQ(app::FloatingActionDock::of(fab)->roomOf(list),
                  listBottom - fab->mapTo(window, QPoint(0, 0)).y() + app::FloatingActionDock::kGap);
        EXPECT_EQ(coveredBy(fab, window), QStringList());
        shot(QStringLiteral("staff_fab_end_tab%1").arg(tab));
    }
}
