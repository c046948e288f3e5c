#pragma once
// A fixture for tables of openers, each a sheet, dialog or pushed page over a page of the shell, gone through at the
// dialog sizes with the same checks (SheetFitLiveTest.cpp, MoreSheetsFitLiveTest.cpp).
#include "PageFitLive.h"

#include "platform/ui/Snack.h"

#include <QAbstractButton>
#include <QScrollArea>

namespace sheetfit {

using pagefit::WindowSize;
using testsupport::FitProblem;
using testsupport::waitUntil;

// What the person cannot see of `button` once every list that holds it has scrolled it into view (empty when it
// shows whole inside the window with nothing over its middle).
inline QString unreachable(QAbstractButton *button, QWidget *window) {
    for (QWidget *a = button->parentWidget(); a && a != window; a = a->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(a); area && area->widget() && area->widget()->isAncestorOf(button))
            area->ensureWidgetVisible(button, 0, 0);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    QRect shown = button->rect();
    const QWidget *child = button;
    for (QWidget *a = button->parentWidget(); a && child != window; child = a, a = a->parentWidget()) {
        shown.translate(child->pos());
        shown &= a->rect();
    }
    if (shown.size() != button->size())
        return QStringLiteral("shows %1×%2 of its %3×%4")
            .arg(shown.width())
            .arg(shown.height())
            .arg(button->width())
            .arg(button->height());
    QWidget *top = window->childAt(button->mapTo(window, button->rect().center()));
    if (top && top != button && !button->isAncestorOf(top))
        return QStringLiteral("lies under ") + testsupport::widgetPath(top, window);
    return {};
}

// The shown button whose text holds `text` (the last one when there are several: a footer's).
inline QAbstractButton *buttonWith(QWidget *root, const QString &text) {
    QAbstractButton *found = nullptr;
    for (QAbstractButton *b : root->findChildren<QAbstractButton *>())
        if (b->isVisibleTo(root) && b->text().contains(text)) found = b;
    return found;
}

inline Json row(const QString &table, const QString &id) {
    return testsupport::TestBackend::instance()
        .query(QStringLiteral("SELECT * FROM public.%1 WHERE id = $1").arg(table), {id})
        .at(0);
}

inline Json queryRows(const QString &sql, const QStringList &params) {
    return testsupport::TestBackend::instance().query(sql, params);
}

// A sheet or dialog: the page under it, how it is opened over that page, its main button.
struct Opener {
    QString name;
    int tab;
    QString action; // the text of its main button (none for a sheet that only shows)
    std::function<void(QWidget *page)> open;
    std::function<bool(QWidget *layer)> ready = nullptr; // its data is in (besides no progress ring)
};

class SheetsFitBase : public pagefit::PageFitLive {
protected:
    // Each opener at every dialog size: opened over its tab's page, checked, closed; the problems are kept.
    void runOpeners(app::MainShell *shell, const QList<Opener> &openers) {
        for (const Opener &o : openers) {
            if (!chosen(o.name)) continue;
            env.container().set(app::navTabProvider, o.tab);
            ASSERT_TRUE(waitUntil([&] {
                return !shell->gateShown() && shell->page(o.tab) && shell->page(o.tab)->isVisible();
            })) << o.name.toStdString();
            QWidget *page = shell->page(o.tab);
            for (const WindowSize size : laptops ? pagefit::laptopSizes() : pagefit::dialogSizes()) {
                const QString where = QStringLiteral("%1 at %2×%3").arg(o.name).arg(size.width).arg(size.height);
                QElapsedTimer clock;
                clock.start();
                if (!resizeTo(size)) {
                    failures << where + QStringLiteral(": the window cannot take this size");
                    continue;
                }
                const int under = nav->depth();
                openFailure.clear();
                o.open(page);
                if (!openFailure.isEmpty()) {
                    // A half-open sheet is not checked: the view fails with what its opener saw.
                    failures << where + QStringLiteral(": ") + openFailure;
                    closeAll(where);
                    if (HasFatalFailure()) return;
                    continue;
                }
                QWidget *layer = nullptr;
                QAbstractButton *action = nullptr;
                const bool shown = waitUntil([&] {
                    settleLayouts();
                    layer = nav->currentRoute();
                    if (nav->depth() <= under || !layer || !layer->isVisible() || loading(layer)) return false;
                    if (o.ready && !o.ready(layer)) return false;
                    return o.action.isEmpty() || (action = buttonWith(layer, o.action)) != nullptr;
                });
                const bool dialog = layer && layer->objectName() == QStringLiteral("dialogLayer");
                if (!shown) {
                    failures << where + QStringLiteral(": did not open with its button \"%1\"").arg(o.action);
                } else if (laptops && !dialog && !pagefit::isLaptopSize(size) && !pagefit::isLowWindow(size)) {
                    // 800×600 is for dialogs; the low windows are for sheets too.
                } else if (laptops) {
                    checkInView(where, layer, action, size);
                } else {
                    QList<FitProblem> problems = testsupport::textFitProblems(layer);
                    if (!problems.isEmpty())
                        giveAChance([&] { return (problems = testsupport::textFitProblems(layer)).isEmpty(); });
                    problems += testsupport::messageMovesControls(layer);
                    for (const FitProblem &p : problems) failures << where + QStringLiteral(": ") + p.toString();
                    if (const QString why = action ? unreachable(action, window) : QString(); !why.isEmpty())
                        failures << where + QStringLiteral(": its button \"%1\" %2").arg(action->text().trimmed(), why);
                }
                testsupport::saveScreenshot(
                    window,
                    QStringLiteral("sheet_%1_%2x%3").arg(pagefit::fileSafe(o.name)).arg(size.width).arg(size.height));
                closeAll(where);
                if (HasFatalFailure()) return;
                qInfo().noquote() << "[SheetFit]" << where << clock.elapsed() << "ms";
            }
        }
    }

    // Back to the shell's page, without a message: where the next view starts.
    void closeAll(const QString &where) {
        nav->popUntil(platform::ui::Navigator::isFirst);
        platform::ui::Snack::hide(window); // the next view starts without this one's message
        ASSERT_TRUE(waitUntil([&] { return nav->depth() == 1 && !platform::ui::Snack::current(window); }))
            << where.toStdString();
    }

    // An opener's wait for what it sets up (a sheet's field, a list's rows). When it never comes the view fails with
    // what `saw` tells, and is not checked half open; the first such failure of an opener is the one kept.
    bool openerGot(const std::function<bool()> &done, const std::function<QString()> &saw) {
        if (!openFailure.isEmpty()) return false; // it already failed: nothing more to wait for
        if (waitUntil(done)) return true;
        if (openFailure.isEmpty()) openFailure = saw();
        return false;
    }
    // An opener's wait for `T` named `name` (any name when empty) on the navigator's top route.
    template <class T>
    T *openerFinds(const QString &name = {}) {
        T *found = nullptr;
        openerGot([&] { return (found = nav->currentRoute()->findChild<T *>(name)) != nullptr; },
                  [&] {
                      return QStringLiteral("%1%2 never showed on %3")
                          .arg(QString::fromLatin1(T::staticMetaObject.className()),
                               name.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(name),
                               testsupport::widgetPath(nav->currentRoute(), window));
                  });
        return found;
    }

    QString openFailure; // what the opener of the view being checked waited for in vain

    // A laptop's window: the layer reads whole, its actions show without scrolling, and where it has the room (a
    // maximised window) it shows no outer scroll bar nor a list that scrolls short of its rows.
    void checkInView(const QString &where, QWidget *layer, QAbstractButton *action, WindowSize size) {
        QList<FitProblem> problems;
        const auto scan = [&] {
            problems = testsupport::textFitProblems(layer);
            if (action)
                if (const auto out = testsupport::actionOutOfView(action, layer)) problems << *out;
            if (pagefit::isLaptopSize(size)) problems += testsupport::scrollsWithRoomToGrow(layer);
            return problems.isEmpty();
        };
        if (!scan()) giveAChance(scan);
        for (const FitProblem &p : problems) failures << where + QStringLiteral(": ") + p.toString();
    }

    // The shell of the owner, its tabs known.
    app::MainShell *openOwnersShell() {
        app::MainShell *shell = openShell();
        if (!shell || !waitUntil([&] { return !shell->allowedTabs().isEmpty(); })) return nullptr;
        return shell;
    }

    bool laptops = false; // the laptops' sizes (pagefit::laptopSizes) and their checks, instead of the dialog sizes

    void expectNoFailures() {
        EXPECT_TRUE(failures.isEmpty()) << failures.size() << " problems:\n"
                                        << failures.join(QLatin1Char('\n')).toStdString();
    }
};

} // namespace sheetfit
