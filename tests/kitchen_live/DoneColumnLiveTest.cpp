// The kitchen page on the real back end, 1280 × 800, "Hoàn thành" scrolled a little: a ticket in progress that is
// older than the done column's top card is marked done, with "✓ Xong" on this board (shown at once, then confirmed
// by the feed) or on another device. The done cards in view stay where they are through both.
#include "KitchenWorld.h"

#include "core/providers/AppProviders.h"
#include "core/providers/SessionProvider.h"
#include "core/repositories/KitchenRepository.h"
#include "modules/bep/providers/KitchenCells.h"
#include "modules/bep/screens/KitchenScreen.h"
#include "modules/bep/screens/TicketCard.h"
#include "modules/bep/screens/TicketList.h"

#include <QCursor>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace kitchenlive;
using app::KitchenRepository;
using app::TicketWithItems;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

class DoneColumn : public KitchenLive, public ::testing::WithParamInterface<bool> {
protected:
    // A takeaway ticket of one dish, sent `minutesAgo` minutes ago; a done one was done 3 minutes ago.
    QString seed(const QString &label, const QString &status, int minutesAgo) {
        const QString id = scalar(
            "INSERT INTO public.kitchen_tickets (store_id, table_label, status, sent_at, done_at) VALUES ($1, $2, $3,"
            " now() - ($4 || ' minutes')::interval, CASE WHEN $3 = 'xong' THEN now() - interval '3 minutes' END)"
            " RETURNING id",
            {w.s1, label, status, QString::number(minutesAgo)});
        scalar("INSERT INTO public.kitchen_ticket_items (store_id, ticket_id, product_name, quantity, done)"
               " VALUES ($1, $2, 'Phở bò', 1, $3) RETURNING id",
               {w.s1, id, status == QLatin1String("xong") ? QStringLiteral("true") : QStringLiteral("false")});
        return id;
    }
};

// The tops of the done column's cards in its view, by ticket.
QMap<QString, int> topsOf(app::bep::TicketList *list) {
    QMap<QString, int> tops;
    for (app::bep::TicketCard *card : list->cards())
        tops.insert(card->ticket().ticket.id, card->mapTo(list->viewport(), QPoint(0, 0)).y());
    return tops;
}

TEST_P(DoneColumn, ADoneTicketSortedAboveTheViewMovesNoDoneCard) {
    const bool here = GetParam();
    env.container().overrideWith(
        app::kitchenRepositoryProvider,
        platform::state::Provider<std::shared_ptr<KitchenRepository>>([](platform::state::Ref) {
            return std::make_shared<KitchenRepository>(app::KitchenFeedOptions{nullptr, {}, 500});
        }));
    db().exec(QStringLiteral("DELETE FROM public.kitchen_tickets WHERE store_id = '%1'").arg(w.s1));
    for (int i = 0; i < 3; ++i) seed(QStringLiteral("Bàn %1").arg(20 + i), QStringLiteral("dang_lam"), 90 - i);
    const QString old = seed(QStringLiteral("Bàn 7"), QStringLiteral("dang_lam"), 70);
    for (int i = 0; i < 10; ++i) seed(QStringLiteral("Bàn %1").arg(i + 1), QStringLiteral("xong"), 60 - i);
    app::SessionData session;
    session.storeId = w.s1;
    session.userId = w.alice;
    env.container().notifier(app::sessionProvider).setSession(session);
    bool confirmed = false; // the feed's list has the ticket done
    platform::Subscription sub = env.container().listen(
        app::bep::kitchenTicketsProvider,
        [&](const auto &value) {
            if (const QList<TicketWithItems> *list = value.valueOrNull())
                for (const TicketWithItems &t : *list)
                    if (t.ticket.id == old) confirmed = t.ticket.status == app::KitchenStatus::kDone;
        },
        true);

    app::bep::KitchenScreen screen;
    screen.resize(1280, 800);
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return screen.cards(app::KitchenStatus::kDone).size() == 10 && screen.cardOf(old); }));
    app::bep::TicketList *done = screen.list(app::KitchenStatus::kDone);
    ASSERT_TRUE(waitUntil([&] { return done->verticalScrollBar()->maximum() > 300; }));
    done->verticalScrollBar()->setValue(120);
    QCoreApplication::processEvents();
    const QMap<QString, int> tops = topsOf(done);
    QPushButton *button = screen.cardOf(old)->button(QStringLiteral("Xong"));
    ASSERT_TRUE(button);
    if (here) {
        QCursor::setPos(button->mapToGlobal(button->rect().center()));
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    } else {
        QCursor::setPos(screen.list(app::KitchenStatus::kCooking)->viewport()->mapToGlobal(QPoint(40, 40)));
        runSync(callAs(w.carolClient.get(), "set_kitchen_ticket_status",
                       Json{{"p_ticket_id", old.toStdString()}, {"p_status", "xong"}}));
    }
    ASSERT_TRUE(waitUntil([&] { return confirmed && screen.cardOf(old)->status() == app::KitchenStatus::kDone; }));
    // The feed's list drawn, then nothing more to come.
    ASSERT_TRUE(waitUntil([&] {
        const auto cards = done->cards();
        return !cards.isEmpty() && cards.first()->ticket().ticket.id == old;
    }));
    testsupport::settle(300);
    const QMap<QString, int> after = topsOf(done);
    for (auto it = tops.cbegin(); it != tops.cend(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
    QCursor::setPos(QPoint(-100, -100));
    db().exec(QStringLiteral("DELETE FROM public.kitchen_tickets WHERE store_id = '%1'").arg(w.s1));
}

INSTANTIATE_TEST_SUITE_P(Where, DoneColumn, ::testing::Bool(), [](const ::testing::TestParamInfo<bool> &info) {
    return info.param ? std::string("here") : std::string("onAnotherDevice");
});

} // namespace
