// The kitchen in its narrow layout on a page with a bottom bar, "Đang làm" scrolled to its end: while the ready notice
// takes its room from the page's bottom, the column's end scrolls clear of it, the last card's "✓ Xong" shows whole
// above the bar and the notice, and a press on it acts once (read back from the back end). When the notice goes, the
// page has its room back and the column still shows its end.
#include "KitchenWorld.h"

#include "core/providers/SessionProvider.h"
#include "core/repositories/KitchenRepository.h"
#include "modules/bep/screens/KitchenScreen.h"
#include "modules/bep/screens/TicketCard.h"
#include "modules/bep/screens/TicketList.h"
#include "platform/ui/Snack.h"
#include "shared/widgets/PressGuard.h"
#include "support/NavigatorWindow.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyleHints>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

using namespace kitchenlive;
using testsupport::waitUntil;

namespace {

class KitchenUnderNotice : public KitchenLive {
protected:
    void TearDown() override {
        QCursor::setPos(QPoint(-100, -100));
        db().exec(QStringLiteral("DELETE FROM public.kitchen_tickets WHERE store_id = '%1'").arg(w.s1));
        KitchenLive::TearDown();
    }
};

QRect globalRect(const QWidget *w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

TEST_F(KitchenUnderNotice, TheLastCardsActionStaysClearOfTheReadyNoticeAndActsOnce) {
    qint64 now = 1000000;
    app::PressGuard::setClock([&] { return now; });
    const auto restore = qScopeGuard([] { app::PressGuard::setClock({}); });
    db().exec(QStringLiteral("DELETE FROM public.kitchen_tickets WHERE store_id = '%1'").arg(w.s1));
    for (int i = 0; i < 8; ++i) {
        const QString id = scalar("INSERT INTO public.kitchen_tickets (store_id, table_label, status, sent_at)"
                                  " VALUES ($1, $2, 'dang_lam', now() - ($3 || ' minutes')::interval) RETURNING id",
                                  {w.s1, QStringLiteral("Bàn %1").arg(i + 1), QString::number(20 - i)});
        scalar("INSERT INTO public.kitchen_ticket_items (store_id, ticket_id, product_name, quantity)"
               " VALUES ($1, $2, 'Cơm gà', 1) RETURNING id",
               {w.s1, id});
    }
    app::SessionData session;
    session.storeId = w.s1;
    session.userId = w.alice;
    env.container().notifier(app::sessionProvider).setSession(session);

    // The page: the kitchen above a bottom bar, as the shell shows it.
    testsupport::NavigatorWindow window({560, 800});
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *kitchen = new app::bep::KitchenScreen;
    column->addWidget(kitchen, 1);
    auto *bar = new QPushButton(QStringLiteral("Bàn"));
    bar->setFixedHeight(64);
    column->addWidget(bar);
    window.nav->push(page);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return kitchen->cards(QStringLiteral("dang_lam")).size() == 8; }));
    ASSERT_FALSE(kitchen->isWide());
    app::bep::TicketList *list = kitchen->list(QStringLiteral("dang_lam"));
    kitchen->tabs()->setCurrentWidget(list);
    QScrollBar *scroll = list->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return list->isVisible() && scroll->maximum() > 0; }));
    scroll->setValue(scroll->maximum());
    app::bep::TicketCard *last = list->cards().last();
    QPushButton *done = last->button(QString::fromUtf8("✓ Xong"));
    ASSERT_TRUE(done);
    const QRect barBefore = globalRect(bar);
    ASSERT_TRUE(globalRect(list->viewport()).contains(globalRect(done)));

    platform::ui::SnackOptions options;
    options.durationMs = 60000;
    options.bold = true;
    options.makeRoom = true;
    QWidget *notice = platform::ui::Snack::show(page, QString::fromUtf8("Bàn 3: Món ăn đã sẵn sàng!"), options);
    ASSERT_TRUE(notice);
    ASSERT_TRUE(waitUntil([&] { return globalRect(bar).top() < barBefore.top() && notice->isVisible(); }))
        << "the notice took its room from the page";
    ASSERT_TRUE(waitUntil([&] { return scroll->value() == scroll->maximum(); }));
    const QRect button = globalRect(done);
    EXPECT_TRUE(globalRect(list->viewport()).contains(button)) << "the last action shows whole in the column";
    EXPECT_FALSE(button.intersects(globalRect(bar))) << "the bar lies over the last action";
    EXPECT_FALSE(button.intersects(globalRect(notice))) << "the notice lies over the last action";
    ASSERT_EQ(window.childAt(window.mapFromGlobal(button.center())), done);

    // A press on it, with the notice on show, acts once.
    now += QGuiApplication::styleHints()->mouseDoubleClickInterval();
    const QString id = last->ticket().ticket.id;
    QWindow *handle = window.windowHandle();
    const QPoint at = handle->mapFromGlobal(button.center());
    QCursor::setPos(button.center());
    QTest::mouseMove(handle, at);
    QTest::mouseClick(handle, Qt::LeftButton, {}, at);
    ASSERT_TRUE(waitUntil([&] { return scalar("SELECT status FROM public.kitchen_tickets WHERE id = $1", {id}) == "xong"; }));
    EXPECT_EQ(scalar("SELECT count(*) FROM public.kitchen_tickets WHERE store_id = $1 AND status = 'xong'", {w.s1}),
              "1");
    EXPECT_TRUE(notice->isVisible());

    // The notice goes: the page has its room back, the column still at its end.
    platform::ui::Snack::hide(page);
    ASSERT_TRUE(waitUntil([&] { return globalRect(bar) == barBefore; }));
    ASSERT_TRUE(waitUntil([&] { return scroll->value() == scroll->maximum(); }));
}

} // namespace
