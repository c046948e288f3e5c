// A cook's double click on a ticket's action, the column scrolled to its middle, in both layouts: the ticket leaves
// its column at the first click and another card slides under the pointer, where the second click lands, also a few
// pixels off (a shaky hand, a finger's second tap). Exactly one ticket changes on the back end per double click; then
// a click on the card under the pointer acts once the pointer clearly moved onto it, or once the double-click
// interval has passed.
#include "KitchenWorld.h"

#include "core/providers/SessionProvider.h"
#include "core/repositories/KitchenRepository.h"
#include "modules/bep/screens/KitchenScreen.h"
#include "modules/bep/screens/TicketCard.h"
#include "modules/bep/screens/TicketList.h"
#include "shared/widgets/PressGuard.h"

#include <QCursor>
#include <QScopeGuard>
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
    // `count` tickets of one dish each in `status`, the oldest first.
    void seed(const QString &status, int count) {
        db().exec(QStringLiteral("DELETE FROM public.kitchen_tickets WHERE store_id = '%1'").arg(w.s1));
        for (int i = 0; i < count; ++i) {
            const QString id =
                scalar("INSERT INTO public.kitchen_tickets (store_id, table_label, status, sent_at)"
                       " VALUES ($1, $2, $3, now() - ($4 || ' minutes')::interval) RETURNING id",
                       {w.s1, QStringLiteral("Ban công %1").arg(i + 1), status, QString::number(count + 10 - i)});
            scalar("INSERT INTO public.kitchen_ticket_items (store_id, ticket_id, product_name, quantity)"
                   " VALUES ($1, $2, 'Phở bò', 1) RETURNING id",
                   {w.s1, id});
        }
    }
    int countIn(const QString &status) {
        return scalar("SELECT count(*) FROM public.kitchen_tickets WHERE store_id = $1 AND status = $2", {w.s1, status})
            .toInt();
    }
    QStringList idsIn(const QString &status) {
        QStringList ids;
        for (const Json &row :
             query("SELECT id FROM public.kitchen_tickets WHERE store_id = $1 AND status = $2", {w.s1, status}))
            ids << QString::fromStdString(row["id"].get<std::string>());
        ids.sort();
        return ids;
    }
    // The pointer moved onto the window at `global`, then a press and a release there, through the window system's
    // path: the widget under the pointer gets each.
    static void moveTo(QWidget *window, QPoint global) {
        QCursor::setPos(global);
        QWindow *handle = window->windowHandle();
        QTest::mouseMove(handle, handle->mapFromGlobal(global));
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
    const QString action = QString::fromUtf8(c.button);
    // A long interval: a busy machine's turns between the two clicks never outlast it.
    QStyleHints *hints = QGuiApplication::styleHints();
    const int interval = hints->mouseDoubleClickInterval();
    hints->setMouseDoubleClickInterval(60000);
    const auto restore = qScopeGuard([&] { hints->setMouseDoubleClickInterval(interval); });
    env.container().overrideWith(
        app::kitchenRepositoryProvider,
        platform::state::Provider<std::shared_ptr<KitchenRepository>>([](platform::state::Ref) {
            return std::make_shared<KitchenRepository>(app::KitchenFeedOptions{nullptr, {}, 500});
        }));
    seed(from, 18);
    app::SessionData session;
    session.storeId = w.s1;
    session.userId = w.alice;
    env.container().notifier(app::sessionProvider).setSession(session);

    app::bep::KitchenScreen screen;
    screen.resize(c.wide ? 1280 : 560, 800);
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return screen.cards(from).size() == 18; }));
    ASSERT_EQ(screen.isWide(), c.wide);
    app::bep::TicketList *list = screen.list(from);
    if (!c.wide) screen.tabs()->setCurrentWidget(list);
    ASSERT_TRUE(waitUntil([&] { return list->isVisible() && list->verticalScrollBar()->maximum() > 300; }));
    const QPoint away = screen.mapToGlobal(QPoint(4, 4));
    const auto cardAt = [](QPoint global) -> app::bep::TicketCard * {
        for (QWidget *w = QApplication::widgetAt(global); w; w = w->parentWidget())
            if (auto *card = qobject_cast<app::bep::TicketCard *>(w)) return card;
        return nullptr;
    };
    QStringList changed; // the tickets the clicks aimed at

    // The first click of a double click on the action of the card nearest the middle of the view (with cards above
    // it); once its ticket has left the column, the action of the card under the pointer (nullptr: none).
    struct Round {
        QPoint global;
        QPushButton *under = nullptr;
    };
    const auto firstClick = [&]() -> Round {
        moveTo(&screen, away); // whatever the last round held is let go
        QScrollBar *bar = list->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        QCoreApplication::processEvents();
        const int middle = list->viewport()->height() / 2;
        app::bep::TicketCard *aimed = nullptr;
        QPushButton *button = nullptr;
        for (app::bep::TicketCard *card : list->cards().mid(1)) {
            QPushButton *b = card->button(action);
            if (!b) continue;
            const int y = b->mapTo(list->viewport(), b->rect().center()).y();
            if (y < 0 || y >= list->viewport()->height()) continue;
            if (!button || std::abs(y - middle) <
                               std::abs(button->mapTo(list->viewport(), button->rect().center()).y() - middle)) {
                aimed = card;
                button = b;
            }
        }
        if (!button) return {};
        const QString aimedId = aimed->ticket().ticket.id;
        const QPoint global = button->mapToGlobal(button->rect().center());
        clickAt(&screen, global);
        changed << aimedId;
        const bool left = waitUntil([&] {
            const app::bep::TicketCard *card = screen.cardOf(aimedId);
            return scalar("SELECT status FROM public.kitchen_tickets WHERE id = $1", {aimedId}) == to && card &&
                   card->status() == to;
        });
        if (!left) return {global};
        auto *under = qobject_cast<QPushButton *>(QApplication::widgetAt(global));
        app::bep::TicketCard *card = cardAt(global);
        if (!under || !under->text().contains(action) || !card || card->ticket().ticket.id == aimedId) return {global};
        return {global, under};
    };

    // The second click lands where the first did, or a few pixels off.
    const int drag = hints->startDragDistance();
    for (const QPoint move :
         {QPoint(0, 0), QPoint(2, 3), QPoint(3, 3), QPoint(-4, 5), QPoint(5, 5), QPoint(drag, drag)}) {
        SCOPED_TRACE(testing::Message() << "moved by " << move.x() << ", " << move.y());
        const Round round = firstClick();
        ASSERT_TRUE(round.under) << "another card's action under the pointer after the first click";
        const QPoint second = round.global + move;
        ASSERT_EQ(QApplication::widgetAt(second), round.under);
        clickAt(&screen, second);
    }
    // Whatever a second click would have written has reached the back end by now.
    testsupport::settle(600);
    changed.sort();
    EXPECT_EQ(idsIn(to).join(' ').toStdString(), changed.join(' ').toStdString())
        << "a second click acted on another ticket";
    EXPECT_EQ(screen.cards(from).size(), 12);

    // Moved clearly onto the card under the pointer, a click acts on it.
    {
        const Round round = firstClick();
        ASSERT_TRUE(round.under);
        const QPoint moved = round.global + QPoint(app::PressGuard::tolerance() + 1, 0);
        ASSERT_EQ(QApplication::widgetAt(moved), round.under);
        changed << cardAt(moved)->ticket().ticket.id;
        clickAt(&screen, moved);
        ASSERT_TRUE(waitUntil([&] { return countIn(to) == changed.size(); }));
    }
    // Still, once the double-click interval has passed, a click acts on it.
    {
        hints->setMouseDoubleClickInterval(300);
        const Round round = firstClick();
        ASSERT_TRUE(round.under);
        ASSERT_TRUE(waitUntil([&] { return !app::PressGuard::holds(round.under, round.global); }));
        changed << cardAt(round.global)->ticket().ticket.id;
        clickAt(&screen, round.global);
        ASSERT_TRUE(waitUntil([&] { return countIn(to) == changed.size(); }));
    }
    testsupport::settle(600);
    changed.sort();
    EXPECT_EQ(idsIn(to).join(' ').toStdString(), changed.join(' ').toStdString());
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
