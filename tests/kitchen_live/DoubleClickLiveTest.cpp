// A cook's double click on a ticket's action, the column scrolled to its middle, in both layouts: the ticket leaves
// its column at the first click and the card above it slides under the still pointer, where the second click lands.
// Exactly one ticket changes on the back end; then, the pointer moved onto it, the card under it takes a click.
#include "KitchenWorld.h"

#include "core/providers/SessionProvider.h"
#include "core/repositories/KitchenRepository.h"
#include "modules/bep/screens/KitchenScreen.h"
#include "modules/bep/screens/TicketCard.h"
#include "modules/bep/screens/TicketList.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleHints>
#include <QTabWidget>
#include <QTest>

using namespace kitchenlive;
using app::KitchenRepository;
using testsupport::waitUntil;

namespace {

struct DoubleClickCase {
    const char *name;
    bool wide;          // three columns, else three tabs
    const char *from;   // the column the tickets wait in
    const char *button; // the action's text on their cards
    const char *to;     // the status the action gives
};

void PrintTo(const DoubleClickCase &c, std::ostream *out) { *out << c.name; }

class DoubleClick : public KitchenLive, public ::testing::WithParamInterface<DoubleClickCase> {
protected:
    void TearDown() override {
        QCursor::setPos(QPoint(-100, -100));
        db().exec(QStringLiteral("DELETE FROM public.kitchen_tickets WHERE store_id = '%1'").arg(w.s1));
        KitchenLive::TearDown();
    }
    // Ten tickets of one dish each in `status`, the oldest first.
    void seed(const QString &status) {
        db().exec(QStringLiteral("DELETE FROM public.kitchen_tickets WHERE store_id = '%1'").arg(w.s1));
        for (int i = 0; i < 10; ++i) {
            const QString id =
                scalar("INSERT INTO public.kitchen_tickets (store_id, table_label, status, sent_at)"
                       " VALUES ($1, $2, $3, now() - ($4 || ' minutes')::interval) RETURNING id",
                       {w.s1, QStringLiteral("Ban công %1").arg(i + 1), status, QString::number(20 - i)});
            scalar("INSERT INTO public.kitchen_ticket_items (store_id, ticket_id, product_name, quantity)"
                   " VALUES ($1, $2, 'Phở bò', 1) RETURNING id",
                   {w.s1, id});
        }
    }
    int countIn(const QString &status) {
        return scalar("SELECT count(*) FROM public.kitchen_tickets WHERE store_id = $1 AND status = $2", {w.s1, status})
            .toInt();
    }
    // A double click of the window at `global`, through the window system's path: the widget under the pointer
    // gets each press.
    static void doubleClickAt(QWidget *window, QPoint global) {
        QCursor::setPos(global);
        QWindow *handle = window->windowHandle();
        QTest::mouseDClick(handle, Qt::LeftButton, {}, handle->mapFromGlobal(global));
    }
    static void clickAt(QWidget *window, QPoint global) {
        QCursor::setPos(global);
        QWindow *handle = window->windowHandle();
        QTest::mouseMove(handle, handle->mapFromGlobal(global));
        QTest::mouseClick(handle, Qt::LeftButton, {}, handle->mapFromGlobal(global));
    }
};

TEST_P(DoubleClick, ChangesTheTicketAimedAtOnly) {
    const DoubleClickCase c = GetParam();
    const QString from = QString::fromLatin1(c.from);
    const QString to = QString::fromLatin1(c.to);
    env.container().overrideWith(
        app::kitchenRepositoryProvider,
        platform::state::Provider<std::shared_ptr<KitchenRepository>>([](platform::state::Ref) {
            return std::make_shared<KitchenRepository>(app::KitchenFeedOptions{nullptr, {}, 500});
        }));
    seed(from);
    app::SessionData session;
    session.storeId = w.s1;
    session.userId = w.alice;
    env.container().notifier(app::sessionProvider).setSession(session);

    app::bep::KitchenScreen screen;
    screen.resize(c.wide ? 1280 : 560, 800);
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return screen.cards(from).size() == 10; }));
    ASSERT_EQ(screen.isWide(), c.wide);
    app::bep::TicketList *list = screen.list(from);
    if (!c.wide) screen.tabs()->setCurrentWidget(list);
    ASSERT_TRUE(waitUntil([&] { return list->isVisible() && list->verticalScrollBar()->maximum() > 300; }));
    QScrollBar *bar = list->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    QCoreApplication::processEvents();

    // The card nearest the middle of the view, with cards above it.
    const int middle = list->viewport()->height() / 2;
    app::bep::TicketCard *aimed = nullptr;
    QPushButton *button = nullptr;
    for (app::bep::TicketCard *card : list->cards().mid(1)) {
        QPushButton *b = card->button(QString::fromUtf8(c.button));
        if (!b) continue;
        const int y = b->mapTo(list->viewport(), b->rect().center()).y();
        if (y < 0 || y >= list->viewport()->height()) continue;
        if (!button ||
            std::abs(y - middle) < std::abs(button->mapTo(list->viewport(), button->rect().center()).y() - middle)) {
            aimed = card;
            button = b;
        }
    }
    ASSERT_TRUE(button);
    const QString aimedId = aimed->ticket().ticket.id;
    const QPoint global = button->mapToGlobal(button->rect().center());

    doubleClickAt(&screen, global);
    ASSERT_TRUE(waitUntil([&] {
        const app::bep::TicketCard *card = screen.cardOf(aimedId);
        return scalar("SELECT status FROM public.kitchen_tickets WHERE id = $1", {aimedId}) == to && card &&
               card->status() == to;
    }));
    // Whatever a second action would have written has reached the back end by now.
    testsupport::settle(600);
    EXPECT_EQ(countIn(to), 1) << "the second click of the double click acted on another ticket";
    EXPECT_EQ(countIn(from), 9);
    EXPECT_EQ(screen.cards(from).size(), 9);

    // Another card's action under the pointer: moved onto it, a click acts on it.
    auto *under = qobject_cast<QPushButton *>(QApplication::widgetAt(global));
    ASSERT_TRUE(under);
    ASSERT_TRUE(under->text().contains(QString::fromUtf8(c.button)));
    const QPoint moved = global + QPoint(QGuiApplication::styleHints()->mouseDoubleClickDistance() + 4, 0);
    ASSERT_EQ(QApplication::widgetAt(moved), under);
    clickAt(&screen, moved);
    ASSERT_TRUE(waitUntil([&] { return countIn(to) == 2; }));
}

INSTANTIATE_TEST_SUITE_P(Layouts, DoubleClick,
                         ::testing::Values(DoubleClickCase{"wideDone", true, "dang_lam", "✓ Xong", "xong"},
                                           DoubleClickCase{"wideStart", true, "cho", "▶ Bắt đầu làm", "dang_lam"},
                                           DoubleClickCase{"narrowDone", false, "dang_lam", "✓ Xong", "xong"},
                                           DoubleClickCase{"narrowStart", false, "cho", "▶ Bắt đầu làm", "dang_lam"}),
                         [](const ::testing::TestParamInfo<DoubleClickCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
