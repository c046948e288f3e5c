// A cook's second press on a ticket's action, the column scrolled to its middle, in both layouts: the ticket leaves
// its column at the first press and the cards below move up; the second press 120 ms later, wherever it lands on them
// (moves up to 40 px), released at once or held 0.5 s, changes nothing. Exactly one ticket changes on the back end per
// round; a press on a card that did not move acts at once, and so does a press once the double-click interval is over.
// The guard's clock is the test's.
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
};

TEST_P(DoubleClick, ChangesTheTicketAimedAtOnly) {
    const DoubleClickCase c = GetParam();
    const QString from = QString::fromLatin1(c.from);
    const QString to = QString::fromLatin1(c.to);
    const QString action = QString::fromUtf8(c.button);
    qint64 now = 1000000;
    app::PressGuard::setClock([&] { return now; });
    const auto restore = qScopeGuard([] { app::PressGuard::setClock({}); });
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    env.container().overrideWith(
        app::kitchenRepositoryProvider,
        platform::state::Provider<std::shared_ptr<KitchenRepository>>([](platform::state::Ref) {
            return std::make_shared<KitchenRepository>(app::KitchenFeedOptions{nullptr, {}, 500});
        }));
    const QList<QPoint> moves{{0, 0}, {3, 3}, {0, 12}, {12, 0}, {0, 16}, {20, 20}, {0, 40}};
    const int tickets = 2 * int(moves.size()) + 16;
    seed(from, tickets);
    app::SessionData session;
    session.storeId = w.s1;
    session.userId = w.alice;
    env.container().notifier(app::sessionProvider).setSession(session);

    app::bep::KitchenScreen screen;
    screen.resize(c.wide ? 1280 : 560, 800);
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return screen.cards(from).size() == tickets; }));
    ASSERT_EQ(screen.isWide(), c.wide);
    app::bep::TicketList *list = screen.list(from);
    if (!c.wide) screen.tabs()->setCurrentWidget(list);
    ASSERT_TRUE(waitUntil([&] { return list->isVisible() && list->verticalScrollBar()->maximum() > 300; }));
    // What is under a point of the window (the offscreen screen may be narrower than the wide window).
    const auto widgetAt = [&](QPoint global) { return screen.childAt(screen.mapFromGlobal(global)); };
    const auto cardAt = [&](QPoint global) -> app::bep::TicketCard * {
        for (QWidget *w = widgetAt(global); w; w = w->parentWidget())
            if (auto *card = qobject_cast<app::bep::TicketCard *>(w)) return card;
        return nullptr;
    };
    QWindow *handle = screen.windowHandle();
    const auto press = [&](QPoint global) {
        QCursor::setPos(global);
        QTest::mouseMove(handle, handle->mapFromGlobal(global));
        QTest::mousePress(handle, Qt::LeftButton, {}, handle->mapFromGlobal(global));
    };
    const auto release = [&](QPoint global) {
        QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFromGlobal(global));
    };
    const auto buttonOf = [&](app::bep::TicketCard *card) { return card ? card->button(action) : nullptr; };
    QStringList changed; // the tickets the presses aimed at

    // The first press and release on the action of the card nearest the middle of the view (with cards above it);
    // once its ticket has left the column, the card under the pointer (nullptr: none).
    const auto firstPress = [&](QPoint &global) -> app::bep::TicketCard * {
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
        if (!button) return nullptr;
        const QString aimedId = aimed->ticket().ticket.id;
        global = button->mapToGlobal(button->rect().center());
        now += interval; // apart from the round before
        press(global);
        now += 40;
        release(global);
        changed << aimedId;
        const bool left = waitUntil([&] {
            const app::bep::TicketCard *card = screen.cardOf(aimedId);
            app::bep::TicketCard *under = cardAt(global);
            return scalar("SELECT status FROM public.kitchen_tickets WHERE id = $1", {aimedId}) == to && card &&
                   card->status() == to && under && under->ticket().ticket.id != aimedId;
        });
        return left ? cardAt(global) : nullptr;
    };

    for (const bool held : {false, true})
        for (const QPoint move : moves) {
            SCOPED_TRACE(testing::Message() << "moved by " << move.x() << ", " << move.y() << (held ? ", held" : ""));
            QPoint global;
            ASSERT_TRUE(firstPress(global)) << "another card under the pointer after the first press";
            now += 80;
            const QPoint second = global + move;
            app::bep::TicketCard *under = cardAt(second);
            ASSERT_TRUE(under) << "a card under the second press";
            ASSERT_EQ(under->status(), from);
            press(second);
            now += held ? 500 : 40;
            release(second);
        }
    // Whatever a second press would have written has reached the back end by now.
    testsupport::settle(600);
    changed.sort();
    EXPECT_EQ(idsIn(to).join(' ').toStdString(), changed.join(' ').toStdString())
        << "a second press acted on a ticket that had moved";

    // The cards after the one that left stayed where they were (those before it moved down to close the gap): the
    // action of one below acts at once.
    {
        QPoint global;
        app::bep::TicketCard *slidIn = firstPress(global);
        ASSERT_TRUE(slidIn);
        now += 80;
        app::bep::TicketCard *below = nullptr;
        for (app::bep::TicketCard *card : list->cards()) {
            QPushButton *b = buttonOf(card);
            if (below || !b || b->visibleRegion().isEmpty()) continue;
            if (b->mapToGlobal(QPoint()).y() > global.y() + 40) below = card;
        }
        ASSERT_TRUE(below) << "a card below in view";
        changed << below->ticket().ticket.id;
        QPushButton *b = buttonOf(below);
        press(b->mapToGlobal(b->rect().center()));
        release(b->mapToGlobal(b->rect().center()));
        ASSERT_TRUE(waitUntil([&] { return countIn(to) == changed.size(); }));
        // Once the interval is over, a press where the first landed acts on the card there.
        now += interval;
        app::bep::TicketCard *there = cardAt(global);
        ASSERT_TRUE(there && buttonOf(there));
        ASSERT_EQ(widgetAt(global), buttonOf(there));
        changed << there->ticket().ticket.id;
        press(global);
        release(global);
        ASSERT_TRUE(waitUntil([&] { return countIn(to) == changed.size(); }));
    }
    changed.sort();
    EXPECT_EQ(idsIn(to).join(' ').toStdString(), changed.join(' ').toStdString());
    QCursor::setPos(QPoint(-100, -100));
}

INSTANTIATE_TEST_SUITE_P(Layouts, DoubleClick,
                         ::testing::Values(DoubleClickCase{"wideDone", true, "dang_lam", "✓ Xong", "xong"},
                                           DoubleClickCase{"wideStart", true, "cho", "▶ Bắt đầu làm", "dang_lam"},
                                           DoubleClickCase{"wideReopen", true, "xong", "↩ Mở lại", "dang_lam"},
                                           DoubleClickCase{"narrowDone", false, "dang_lam", "✓ Xong", "xong"},
                                           DoubleClickCase{"narrowStart", false, "cho", "▶ Bắt đầu làm", "dang_lam"},
                                           DoubleClickCase{"narrowReopen", false, "xong", "↩ Mở lại", "dang_lam"}),
                         [](const ::testing::TestParamInfo<DoubleClickCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
