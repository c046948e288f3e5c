// The top banner (one on show, the rest queued, closed by its button) and pull to refresh (a wheel turned up or a
// drag past the top of the list).
#include "UiFixture.h"

#include "support/Async.h"

#include "platform/ui/Banner.h"
#include "platform/ui/PullToRefresh.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace platform::ui;
using testsupport::waitUntil;

namespace {

class BannerTest : public uitest::UiTest {};

TEST_F(BannerTest, OneOnShowTheNextAfterItAndTheCloseButton) {
    nav->start("/home");
    Banner::show(nav, QStringLiteral("Một"));
    Banner::show(nav, QStringLiteral("Hai"));
    EXPECT_EQ(Banner::currentText(nav), QStringLiteral("Một"));
    EXPECT_EQ(Banner::queued(nav), 1);
    // In the window's band for notices, above the routes.
    EXPECT_LT(Banner::current(nav)->geometry().bottom(), nav->routeRect().top());
    Banner::hideCurrent(nav);
    EXPECT_EQ(Banner::currentText(nav), QStringLiteral("Hai"));
    auto *close = Banner::current(nav)->findChild<QPushButton *>(QStringLiteral("bannerClose"));
    EXPECT_GE(close->height(), 36) << "the close takes a finger's press on the band's row";
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(Banner::current(nav), nullptr);
    Banner::hideCurrent(nav); // nothing on show: nothing happens
    EXPECT_EQ(Banner::queued(nav), 0);
}

class PullTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        area = new QScrollArea(root.get());
        area->setGeometry(0, 0, 400, 300);
        area->setWidgetResizable(true);
        auto *content = new QWidget;
        auto *col = new QVBoxLayout(content);
        row = new QPushButton(QStringLiteral("Dòng"), content);
        QObject::connect(row, &QPushButton::clicked, row, [this] { ++taps; });
        col->addWidget(row);
        for (int i = 0; i < 30; ++i) col->addWidget(new QPushButton(QStringLiteral("Dòng %1").arg(i), content));
        area->setWidget(content);
        pull = new PullToRefresh(area, [this]() -> QCoro::Task<> {
            ++refreshes;
            co_return;
        });
        area->show();
        QApplication::processEvents();
    }
    void wheel(int dy) {
        QWidget *vp = area->viewport();
        QWheelEvent e(QPointF(50, 50), vp->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, dy), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(vp, &e);
    }
    QScrollArea *area = nullptr;
    QPushButton *row = nullptr;
    PullToRefresh *pull = nullptr;
    int refreshes = 0;
    int taps = 0;
};

TEST_F(PullTest, AWheelUpOrADragDownPastTheTopRefreshes) {
    area->verticalScrollBar()->setValue(200);
    wheel(120); // not at the top: it only scrolls
    EXPECT_EQ(refreshes, 0);
    area->verticalScrollBar()->setValue(0);
    wheel(120);
    ASSERT_TRUE(waitUntil([&] { return refreshes == 1 && !pull->isRefreshing(); }));

    // A drag that starts on a row and goes down far enough is a pull, not a tap on the row.
    const QPoint at = row->rect().center();
    QTest::mousePress(row, Qt::LeftButton, {}, at);
    QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(0, PullToRefresh::kDragDistance + 5)),
                     row->mapToGlobal(QPointF(at + QPoint(0, PullToRefresh::kDragDistance + 5))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(row, &move);
    QTest::mouseRelease(row, Qt::LeftButton, {}, at + QPoint(0, PullToRefresh::kDragDistance + 5));
    ASSERT_TRUE(waitUntil([&] { return refreshes == 2; }));
    EXPECT_EQ(taps, 0);
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(refreshes, 2);
}

} // namespace
