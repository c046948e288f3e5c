// The kitchen in the shell's narrow layout (560×800), "Đang làm" scrolled to its end. A cook presses "✓ Xong" on the
// last card, and then the next card's "✓ Xong" at five moments: before the ready notice of the first comes, as it
// comes, while it stays, as it goes and once it has gone. Each press lands where the button was before the notice's
// change (the notice stands in the shell's band: nothing moves), and each acts once, read back from the back end.
// The press guard's clock is the test's: half a second between presses, as the cook's.
#include "KitchenShell.h"

#include "core/providers/KitchenProviders.h"
#include "core/providers/SessionProvider.h"
#include "core/repositories/KitchenRepository.h"
#include "main/shell/MainShell.h"
#include "main/shell/NavProviders.h"
#include "main/shell/NavTabs.h"
#include "modules/bep/screens/KitchenScreen.h"
#include "modules/bep/screens/TicketCard.h"
#include "modules/bep/screens/TicketList.h"
#include "platform/ui/Motion.h"
#include "platform/ui/NoticeBand.h"
#include "platform/ui/Snack.h"
#include "shared/widgets/PressGuard.h"
#include "support/NavigatorWindow.h"
#include "support/Screenshot.h"

#include <QCursor>
#include <QDateTime>
#include <QGuiApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyleHints>
#include <QTabWidget>
#include <QTest>

using namespace kitchenlive;
using testsupport::waitUntil;

namespace {

class KitchenUnderNotice : public OwnersShell {};

QRect globalRect(const QWidget *w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

TEST_F(KitchenUnderNotice, PressesBeforeWhileAndAfterTheReadyNoticeEachActOnce) {
    qint64 now = 1000000;
    app::PressGuard::setClock([&] { return now; });
    const auto restore = qScopeGuard([] { app::PressGuard::setClock({}); });
    // Half a second between presses (and never within a double-click interval).
    const int step = std::max(500, QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1);
    // The announcer's clock: only the first ticket finished is announced (later ones are not recent to it).
    qint64 clockAhead = 0;
    app::KitchenReadyOptions::defaults().scanMs = 50;
    app::KitchenReadyOptions::defaults().nowMs = [&] { return QDateTime::currentMSecsSinceEpoch() + clockAhead; };
    db().exec(QStringLiteral("DELETE FROM public.kitchen_tickets WHERE store_id = '%1'").arg(w.s1));
    const int tickets = 10;
    for (int i = 0; i < tickets; ++i) {
        const QString id = scalar("INSERT INTO public.kitchen_tickets (store_id, table_label, status, sent_at)"
                                  " VALUES ($1, $2, 'dang_lam', now() - ($3 || ' minutes')::interval) RETURNING id",
                                  {w.s1, QStringLiteral("Bàn %1").arg(i + 1), QString::number(10 - i)});
        scalar("INSERT INTO public.kitchen_ticket_items (store_id, ticket_id, product_name, quantity)"
               " VALUES ($1, $2, 'Cơm gà', 1) RETURNING id",
               {w.s1, id});
    }
    app::MainShell *shell = openShell(app::NavTabs::kKitchen, 500);
    ASSERT_TRUE(shell);
    app::bep::KitchenScreen *kitchen = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        kitchen = qobject_cast<app::bep::KitchenScreen *>(shell->page(app::NavTabs::kKitchen));
        return kitchen && kitchen->isVisible() && kitchen->cards(QStringLiteral("dang_lam")).size() == tickets;
    })) << "the kitchen page with its "
        << tickets << " cards";
    ASSERT_FALSE(shell->isWideLayout());
    ASSERT_FALSE(kitchen->isWide());
    app::bep::TicketList *list = kitchen->list(QStringLiteral("dang_lam"));
    kitchen->tabs()->setCurrentWidget(list);
    QScrollBar *scroll = list->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return list->isVisible() && scroll->maximum() > 0; }));
    scroll->setValue(scroll->maximum());
    QCoreApplication::processEvents();
    const QRect column = globalRect(list->viewport());
    const QRect band = globalRect(shell->noticeBand());

    QWindow *handle = window->windowHandle();
    QStringList aimed; // the tickets the presses aimed at, in order
    // The next card's action: the last card of the column, once the one pressed before has left it.
    struct Target {
        QString id;
        QPoint at; // the middle of its "✓ Xong", on the screen
    };
    const auto nextTarget = [&](Target &target) {
        return waitUntil([&] {
            const QList<app::bep::TicketCard *> cards = list->cards();
            if (cards.isEmpty() || int(cards.size()) != tickets - int(aimed.size())) return false;
            app::bep::TicketCard *last = cards.last();
            QPushButton *done = last->button(QString::fromUtf8("✓ Xong"));
            if (!done || !done->isVisible() || aimed.contains(last->ticket().ticket.id)) return false;
            target = {last->ticket().ticket.id, globalRect(done).center()};
            return column.contains(globalRect(done));
        });
    };
    const auto press = [&](const Target &target) {
        now += step;
        aimed << target.id;
        const QPoint at = handle->mapFromGlobal(target.at);
        QCursor::setPos(target.at);
        QTest::mouseMove(handle, at);
        QTest::mouseClick(handle, Qt::LeftButton, {}, at);
    };
    // What the column shows when no next card comes: a press that did not act leaves its card there.
    const auto columnState = [&] {
        return QStringLiteral("%1 cards in the column after %2 presses")
            .arg(list->cards().size())
            .arg(aimed.size())
            .toStdString();
    };
    const auto notice = [&] { return platform::ui::Snack::current(window); };
    const auto noneLeft = [&] { return window->findChildren<QWidget *>(QStringLiteral("snackText")).isEmpty(); };

    // The first "✓ Xong", and the next at once: its notice has not come yet.
    Target target;
    ASSERT_TRUE(nextTarget(target)) << columnState();
    press(target);
    ASSERT_TRUE(nextTarget(target)) << columnState();
    ASSERT_EQ(notice(), nullptr) << "pressed before the notice came";
    press(target);

    // As it comes: the place was taken before it came.
    ASSERT_TRUE(nextTarget(target)) << columnState();
    ASSERT_TRUE(waitUntil([&] { return notice() != nullptr; })) << "the ready notice never came";
    clockAhead = 3600 * 1000;
    const QString text = platform::ui::Snack::currentText(window);
    EXPECT_TRUE(text.endsWith(QString::fromUtf8(": Món ăn đã sẵn sàng!"))) << text.toStdString();
    press(target);
    EXPECT_TRUE(band.contains(globalRect(notice()))) << "the notice stands in the band";
    EXPECT_EQ(globalRect(list->viewport()), column) << "the column did not move";
    testsupport::saveScreenshot(window, QStringLiteral("kitchen_narrow_ready_notice"));

    // While it stays.
    ASSERT_TRUE(nextTarget(target)) << columnState();
    ASSERT_TRUE(waitUntil([&] { return notice() && platform::ui::anim::opacity(notice()) >= 1.0; }));
    press(target);

    // As it goes.
    ASSERT_TRUE(nextTarget(target)) << columnState();
    QPointer<QWidget> leaving = notice();
    ASSERT_TRUE(leaving);
    platform::ui::Snack::hide(window);
    press(target);

    // Once it has gone.
    ASSERT_TRUE(nextTarget(target)) << columnState();
    ASSERT_TRUE(waitUntil(noneLeft));
    press(target);
    EXPECT_EQ(globalRect(list->viewport()), column) << "the column did not move";

    // Each press finished its ticket, once.
    for (const QString &id : aimed)
        EXPECT_TRUE(waitUntil([&] {
            return scalar("SELECT status FROM public.kitchen_tickets WHERE id = $1", {id}) == "xong";
        })) << "ticket "
            << aimed.indexOf(id) + 1 << " was pressed but did not finish";
    EXPECT_EQ(scalar("SELECT count(*) FROM public.kitchen_tickets WHERE store_id = $1 AND status = 'xong'", {w.s1}),
              QString::number(aimed.size()));
}

} // namespace
