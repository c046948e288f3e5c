// The kitchen finishes ten tickets at once while a cashier has a table's checkout open over the shell, at 560×800,
// 500×600 and 1280×800: every table's ready notice is seen (told together, each table named once), in the window's
// band above the sheet; no control or text of the sheet is covered or moves, and a press on each payment method acts.
#include "KitchenShell.h"

#include "core/providers/KitchenProviders.h"
#include "core/providers/SessionProvider.h"
#include "core/repositories/KitchenRepository.h"
#include "main/shell/MainShell.h"
#include "main/shell/NavProviders.h"
#include "main/shell/NavTabs.h"
#include "modules/ban/checkout/TableCheckoutSheet.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/NoticeBand.h"
#include "platform/ui/Snack.h"
#include "platform/ui/Tap.h"
#include "support/NavigatorWindow.h"
#include "support/Screenshot.h"
#include "support/TextFit.h"

#include <QAbstractButton>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

using namespace kitchenlive;
using testsupport::waitUntil;

namespace {

QRect onScreen(const QWidget *w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

class ReadyOverCheckout : public OwnersShell {
protected:
    // Sheets at rest at once: what the notice might move is looked at where it stays.
    ReadyOverCheckout() : OwnersShell({.theme = true, .instantMotion = true}) {}
    void SetUp() override {
        OwnersShell::SetUp();
        app::KitchenReadyOptions::defaults().scanMs = 50;
    }

    // What a person may read or press on the sheet, where it is on the screen.
    static QList<std::pair<QPointer<QWidget>, QRect>> controlsOf(QWidget *sheet) {
        QList<std::pair<QPointer<QWidget>, QRect>> out;
        for (QWidget *c : sheet->findChildren<QWidget *>()) {
            const auto *label = qobject_cast<QLabel *>(c);
            const bool text = label && !label->text().trimmed().isEmpty();
            const bool control =
                qobject_cast<QAbstractButton *>(c) || qobject_cast<QLineEdit *>(c) || platform::ui::Tap::of(c);
            if (c->isVisible() && (text || control))
                out.append({c, onScreen(c)});
        }
        return out;
    }

};

TEST_F(ReadyOverCheckout, EveryTablesReadyNoticeIsSeenAndTheSheetKeepsEveryControl) {
    db().exec(QStringLiteral("DELETE FROM public.kitchen_tickets WHERE store_id = '%1'").arg(w.s1));
    app::MainShell *shell = openShell(app::NavTabs::kTables, 200);
    ASSERT_TRUE(shell);
    QWindow *handle = window->windowHandle();

    int round = 0;
    for (const QSize size : {QSize(560, 800), QSize(500, 600), QSize(1280, 800)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "×" << size.height());
        ++round;
        window->resize(size);
        ASSERT_TRUE(waitUntil([&] { return window->size() == size && shell->isWideLayout() == (size.width() >= 600); }));
        // Ten tables' tickets on the fire.
        QStringList labels, ids;
        for (int i = 0; i < 10; ++i) {
            labels << QStringLiteral("B%1").arg(round * 100 + 11 + i);
            ids << scalar("INSERT INTO public.kitchen_tickets (store_id, table_label, status, sent_at)"
                          " VALUES ($1, $2, 'dang_lam', now()) RETURNING id",
                          {w.s1, labels.last()});
            scalar("INSERT INTO public.kitchen_ticket_items (store_id, ticket_id, product_name, quantity)"
                   " VALUES ($1, $2, 'Cơm gà', 1) RETURNING id",
                   {w.s1, ids.last()});
        }

        // The checkout of a table, open over the shell.
        (void)app::ban::TableCheckoutSheet::open(shell, 90000, {}, QStringLiteral("B17"), app::ban::BanZoneModel{});
        app::ban::TableCheckoutSheet *sheet = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            sheet = window->findChild<app::ban::TableCheckoutSheet *>();
            return sheet && sheet->isVisible() && sheet->confirmButton()->isVisible();
        }));
        const QRect band = onScreen(shell->noticeBand());
        EXPECT_GT(onScreen(window->nav->currentRoute()).top(), band.bottom()) << "the sheet leaves the band's room";
        const auto before = controlsOf(sheet);
        ASSERT_FALSE(before.isEmpty());

        // The kitchen finishes all ten at once.
        db().exec(QStringLiteral("UPDATE public.kitchen_tickets SET status = 'xong', done_at = now() WHERE id IN ('%1')")
                      .arg(ids.join(QStringLiteral("','"))));
        ASSERT_TRUE(waitUntil([&] {
            const QString shown = platform::ui::Snack::currentText(shell);
            for (const QString &label : labels)
                if (!shown.contains(label)) return false;
            return true;
        })) << "shown: " << platform::ui::Snack::currentText(shell).toStdString();
        // Each table once, in one notice: nothing else waits to be seen.
        QStringList named = platform::ui::Snack::currentText(shell).chopped(QStringLiteral(": Món ăn đã sẵn sàng!").size())
                                .split(QStringLiteral(", "));
        named.sort();
        QStringList want = labels;
        want.sort();
        EXPECT_EQ(named, want);
        EXPECT_EQ(platform::ui::Snack::currentTexts(shell).size(), 1);
        QWidget *notice = platform::ui::Snack::current(shell);
        ASSERT_TRUE(notice && notice->isVisible());
        EXPECT_TRUE(band.contains(onScreen(notice))) << "in the band";

        // Nothing of the sheet moved or lies under it.
        for (const auto &[c, area] : before) {
            ASSERT_TRUE(c);
            EXPECT_EQ(onScreen(c), area) << testsupport::widgetPath(c, window).toStdString() << " moved";
            EXPECT_FALSE(area.intersects(onScreen(notice))) << testsupport::widgetPath(c, window).toStdString();
        }
        const QList<testsupport::FitProblem> problems = testsupport::textFitProblems(window->nav->currentRoute());
        EXPECT_TRUE(problems.isEmpty()) << testsupport::describe(problems).toStdString();
        testsupport::saveScreenshot(
            window, QStringLiteral("ready_over_checkout_%1x%2").arg(size.width()).arg(size.height()));

        // A press on each payment method acts, while the notice shows.
        for (const char *method : {"transfer", "card", "cash"}) {
            auto *tile = sheet->findChild<QWidget *>(QStringLiteral("payTile_") + QString::fromLatin1(method));
            ASSERT_TRUE(tile && tile->isVisible()) << method;
            // In view (the sheet's content scrolls in a low window).
            for (QWidget *p = tile->parentWidget(); p; p = p->parentWidget())
                if (auto *area = qobject_cast<QScrollArea *>(p); area && area->widget() && area->widget()->isAncestorOf(tile)) {
                    area->ensureWidgetVisible(tile, 0, 16);
                    break;
                }
            QCoreApplication::processEvents();
            // Its lower half: where the notice used to lie.
            const QPoint at = tile->mapToGlobal(QPoint(tile->width() / 2, tile->height() * 3 / 4));
            QCursor::setPos(at);
            QTest::mouseClick(handle, Qt::LeftButton, {}, handle->mapFromGlobal(at));
            EXPECT_TRUE(waitUntil([&] { return sheet->method() == QString::fromLatin1(method); }))
                << method << ": " << sheet->method().toStdString();
            EXPECT_TRUE(notice->isVisible());
        }

        platform::ui::Snack::hide(shell);
        window->nav->popUntil(platform::ui::Navigator::isFirst);
        ASSERT_TRUE(waitUntil([&] { return !window->findChild<app::ban::TableCheckoutSheet *>(); }));
    }
}

} // namespace
