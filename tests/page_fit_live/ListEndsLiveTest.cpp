// Where a list ends, in the shell of the café's owner: scrolled to its end, no text or control of a list lies under
// what floats over it (a page's floating button, the shell's centre button), and the activity log's entries take the
// page's height in a short narrow window.
#include "PageFitLive.h"

#include "main/shell/ShellNavigation.h"
#include "modules/settings/logs/LogViewerScreen.h"
#include "platform/ui/Tap.h"
#include "shared/widgets/FloatingActionDock.h"
#include "shared/widgets/LazyCardList.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

using namespace app;
using pagefit::PageFitLive;
using testsupport::waitUntil;

namespace {

QRect inWindow(const QWidget *w, QRect r) { return QRect(w->mapTo(w->window(), r.topLeft()), r.size()); }
QRect inWindow(const QWidget *w) { return inWindow(w, w->rect()); }

class ListEnds : public PageFitLive {
protected:
    MainShell *shellAt(pagefit::WindowSize size) {
        MainShell *shell = openShell();
        EXPECT_TRUE(shell);
        EXPECT_TRUE(resizeTo(size));
        EXPECT_TRUE(waitUntil([&] { return !shell->allowedTabs().isEmpty(); }));
        return shell;
    }

    QWidget *showTab(MainShell *shell, int tab) {
        env.container().set(navTabProvider, tab);
        EXPECT_TRUE(waitUntil([&] {
            settleLayouts();
            return !shell->gateShown() && shell->page(tab) && shell->page(tab)->isVisible() && !loading(window);
        })) << "tab " << tab;
        return shell->page(tab);
    }

    // The texts and controls of `list` in view under `over`, one line each.
    QStringList under(QScrollArea *list, QWidget *over, const QString &where) {
        QStringList out;
        const QRect cover = inWindow(over);
        const QRect view = inWindow(list->viewport());
        PaintedText::setRecording(true);
        PaintedText::clear();
        (void)window->grab();
        for (QWidget *w : list->widget()->findChildren<QWidget *>()) {
            if (!w->isVisible()) continue;
            QStringList texts;
            QList<QRect> boxes;
            if (auto *label = qobject_cast<QLabel *>(w); label && !label->text().trimmed().isEmpty()) {
                texts << label->text();
                boxes << inWindow(label, label->contentsRect());
            } else if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) ||
                       qobject_cast<QComboBox *>(w) || platform::ui::Tap::of(w)) {
                texts << QStringLiteral("(%1) %2").arg(QString::fromLatin1(w->metaObject()->className()),
                                                       w->property("text").toString());
                boxes << inWindow(w);
            }
            for (const PaintedText::Record &r : PaintedText::records(w)) {
                texts << r.drawn;
                boxes << inWindow(w, r.drawnBox.toAlignedRect());
            }
            for (int i = 0; i < texts.size(); ++i) {
                const QRect both = boxes[i] & view & cover;
                if (both.width() > 2 && both.height() > 2)
                    out << QStringLiteral("%1: \"%2\" lies under %3 in %4 scrolled to %5 of %6")
                               .arg(where, texts[i], over->objectName(), testsupport::widgetPath(list, window))
                               .arg(list->verticalScrollBar()->value())
                               .arg(list->verticalScrollBar()->maximum());
            }
        }
        PaintedText::setRecording(false);
        return out;
    }

    // The lists (scroll areas) of `page` that `over` lies across, at their start and at their end: what lies under
    // `over` there. A list that scrolls and is too narrow to leave a lane beside a floating button (the lane would
    // take more than a tenth of its width), or that the shell's centre button floats over, has its rows pass under
    // it as they scroll: only its end is looked at.
    QStringList underAtRest(QWidget *page, QWidget *over, const QString &where) {
        QStringList out;
        const QRect cover = inWindow(over);
        const bool floating = qobject_cast<QAbstractButton *>(over) != nullptr;
        for (QScrollArea *list : page->findChildren<QScrollArea *>()) {
            if (!list->isVisible() || !list->widget() || list->isAncestorOf(over)) continue;
            const QRect view = inWindow(list->viewport());
            if (!view.intersects(cover)) continue;
            QScrollBar *bar = list->verticalScrollBar();
            auto *lazy = qobject_cast<LazyCardList *>(list);
            // A list that builds its rows as they come into view: to its very end, three looks finding the same
            // end and the same content.
            QSize last(-1, -1);
            int same = 0;
            const bool atEnd = waitUntil([&] {
                settleLayouts();
                const int end = bar->maximum();
                bar->setValue(end);
                const QSize now(end, list->widget()->sizeHint().height());
                same = now == last && bar->value() == end ? same + 1 : 0;
                last = now;
                return same >= 2 && (!lazy || lazy->builtCount() == lazy->count());
            });
            EXPECT_TRUE(atEnd) << where.toStdString() << ": " << testsupport::widgetPath(list, window).toStdString()
                               << " value " << bar->value() << " of " << bar->maximum() << ", built "
                               << (lazy ? lazy->builtCount() : -1) << " of " << (lazy ? lazy->count() : -1);
            out << under(list, over, where + QStringLiteral(" at its end"));
            const int lane = inWindow(list).right() - cover.left() + 1 + FloatingActionDock::kGap;
            const bool passesUnder = !floating || (lane * 10 > list->width() && bar->maximum() > 0);
            bar->setValue(0);
            settleLayouts();
            if (!passesUnder) out << under(list, over, where + QStringLiteral(" at its start"));
        }
        return out;
    }

    // The floating buttons shown on `page`.
    static QList<QAbstractButton *> floatingButtons(QWidget *page) {
        QList<QAbstractButton *> out;
        for (QAbstractButton *b : page->findChildren<QAbstractButton *>())
            if (b->isVisible() && FloatingActionDock::of(b)) out << b;
        return out;
    }

    // Every inner tab of `page` in turn (one level), `check` on each.
    void eachTab(QWidget *page, const QString &name, const std::function<void(const QString &)> &check) {
        check(name);
        for (QTabBar *bar : page->findChildren<QTabBar *>()) {
            if (!bar->isVisible()) continue;
            const int start = bar->currentIndex();
            for (int i = 0; i < bar->count(); ++i) {
                if (i == start || !bar->isTabEnabled(i)) continue;
                bar->setCurrentIndex(i);
                EXPECT_TRUE(waitUntil([&] {
                    settleLayouts();
                    return !loading(window);
                }));
                check(name + QStringLiteral(" › ") + bar->tabText(i));
            }
            bar->setCurrentIndex(start);
        }
    }
};

TEST_F(ListEnds, TheActivityLogTakesThePageAndEndsClearOfTheCentreButton) {
    auto &be = testsupport::TestBackend::instance();
    for (int i = 0; i < 24; ++i)
        be.query(QStringLiteral("INSERT INTO public.app_logs (store_id, staff_name, level, tag, message, created_at)"
                                " VALUES ($1, $2, 'INFO', 'order', $3, now() - make_interval(secs => $4::integer))"
                                " RETURNING id"),
                 {cafe.store, cafe.ownerName, QStringLiteral("Gửi bếp bàn Sân thượng %1").arg(i + 1),
                  QString::number(i)});
    MainShell *shell = shellAt({560, 800});
    auto *screen = qobject_cast<logs::LogViewerScreen *>(showTab(shell, NavTabs::kActivityLog));
    ASSERT_TRUE(screen);
    screen->_fetchLogs();
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading() && screen->entries().size() >= 24; }));
    settleLayouts();

    // The entries take the page under its title, and the page takes the shell's place (nothing to scroll around it).
    QWidget *place = screen->parentWidget();
    LazyCardList *list = screen->list();
    EXPECT_LE(screen->height(), place->height());
    EXPECT_EQ(list->mapTo(screen, QPoint(0, list->height())).y(), screen->height());
    EXPECT_GE(list->height(), screen->height() - 80) << "the list is " << list->height() << " px high";
    testsupport::saveScreenshot(window, QStringLiteral("list_ends_log_viewer_560x800"));

    auto *centre = shell->findChild<TamuButton *>();
    ASSERT_TRUE(centre && centre->isVisible());
    const QStringList covered = underAtRest(screen, centre, QStringLiteral("Nhật ký at 560×800"));
    EXPECT_TRUE(covered.isEmpty()) << covered.join(QLatin1Char('\n')).toStdString();
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    testsupport::saveSettledScreenshot(window, QStringLiteral("list_ends_log_viewer_560x800_end"));
}

// The pages with a floating button, in the shell's two layouts, the laptop's window and the low windows: each list,
// at its end, leaves its last row clear of the button.
TEST_F(ListEnds, NoRowEndsUnderAFloatingButton) {
    MainShell *shell = shellAt({1280, 800});
    QStringList problems;
    const int tabs[] = {NavTabs::kInventory, NavTabs::kTables, NavTabs::kLoyalty, NavTabs::kStaff, NavTabs::kRecipes,
                        NavTabs::kOps};
    QList<pagefit::WindowSize> sizes{{1280, 800}, {560, 800}, {1024, 700}};
    sizes += pagefit::lowWindows();
    for (const pagefit::WindowSize size : pagefit::chosenSizes(sizes)) {
        ASSERT_TRUE(resizeTo(size));
        for (const int tab : tabs) {
            if (!shell->allowedTabs().contains(tab) || !chosen(NavTabs::tab(tab).label)) continue;
            QWidget *page = showTab(shell, tab);
            const QString name =
                QStringLiteral("%1 at %2×%3").arg(NavTabs::tab(tab).label).arg(size.width).arg(size.height);
            eachTab(page, name, [&](const QString &view) {
                for (QAbstractButton *button : floatingButtons(page)) problems << underAtRest(page, button, view);
                testsupport::saveScreenshot(window, QStringLiteral("list_ends_%1").arg(pagefit::fileSafe(view)));
            });
        }
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.size() << " problems:\n"
                                    << problems.join(QLatin1Char('\n')).toStdString();
}

} // namespace

