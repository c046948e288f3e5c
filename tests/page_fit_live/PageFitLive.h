#pragma once
// The shell of the café's owner (or its cashier) in a window of a chosen size, and the checks of what it shows: the
// fixture of the page and sheet tests. A view is checked once it stops loading; its problems and a screenshot
// ("fit_…") are kept.
// VELICO_PAGE_FIT_ONLY="Kho,/kho/suppliers" goes through only the views whose names start so (for working on one),
// VELICO_PAGE_FIT_SIZES="1024x700,600x768" only those window sizes.
//
// Sizes: pages go through every 40 px from 500 to 1920 (and the layouts' edges) at 768 px high, and through a few
// widths at 600 and 1080 px (800×600 among them, and 1024×700, maximised under a taskbar); sheets and dialogs
// through 500, 600, 700, 1024, 1366 and 1920 at the three heights and 800×600, and (groups of their own) through the
// laptops' maximised windows 1280×690 and 1366×738 — their actions in view, no outer scroll bar — and dialogs
// through 800×600. Pages, sheets and dialogs also go through the low windows 800×540 and 1024×540 (800×600 and
// 1024×600 less a window manager's title bar and taskbar), where sheets and dialogs keep their actions in view too.
#include "CafeSeed.h"

#include "core/modules/ModuleRegistry.h"
#include "core/theme/CartAnimationHelper.h"
#include "core/utils/MoneyText.h"
#include "core/providers/SessionProvider.h"
#include "main/shell/MainShell.h"
#include "main/shell/NavProviders.h"
#include "main/shell/NavTabs.h"
#include "modules/ban/screens/floor/FloorWidgets.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Snack.h"
#include "screens/modules/ModuleTile.h"
#include "shared/widgets/PaintedText.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/NavigatorWindow.h"
#include "support/Screenshot.h"
#include "support/TestBackend.h"
#include "support/TextFit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QSet>
#include <QRegularExpression>
#include <QTabBar>
#include <gtest/gtest.h>

namespace pagefit {

using namespace app;
using testsupport::FitProblem;
using testsupport::waitUntil;

struct WindowSize {
    int width, height;
    bool operator==(const WindowSize &) const = default;
};
inline constexpr WindowSize kSizes[] = {{1280, 720}, {1024, 720}, {500, 720}};
// 800×600 and 1024×600 screens less a window manager's title bar and taskbar.
inline QList<WindowSize> lowWindows() { return {{800, 540}, {1024, 540}}; }

// The sizes VELICO_PAGE_FIT_SIZES names, or all of `sizes`.
inline QList<WindowSize> chosenSizes(QList<WindowSize> sizes) {
    const QStringList only = qEnvironmentVariable("VELICO_PAGE_FIT_SIZES").split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (only.isEmpty()) return sizes;
    sizes.removeIf([&](WindowSize s) { return !only.contains(QStringLiteral("%1x%2").arg(s.width).arg(s.height)); });
    return sizes;
}

inline QList<WindowSize> pageSizes() {
    QList<int> widths{599, 600, 1024, 1366, 1920};
    for (int w = 500; w <= 1920; w += 40) widths << w;
    std::sort(widths.begin(), widths.end());
    widths.erase(std::unique(widths.begin(), widths.end()), widths.end());
    QList<WindowSize> out;
    for (const int w : widths) out.append({w, 768});
    for (const int h : {600, 1080})
        for (const int w : {500, 700, 800, 1024, 1366, 1920}) out.append({w, h});
    out.append({1024, 700}); // a maximised window under a taskbar and a title bar
    out += lowWindows();
    return chosenSizes(out);
}

inline QList<WindowSize> dialogSizes() {
    QList<WindowSize> out;
    for (const int h : {600, 768, 1080})
        for (const int w : {500, 600, 700, 1024, 1366, 1920}) out.append({w, h});
    out.append({800, 600}); // a small window
    out += lowWindows();
    return chosenSizes(out);
}

// Windows maximised under a taskbar on a laptop's screen (1280×720, 1366×768), where a sheet or dialog has room and
// shows no outer scroll bar, the small window (800×600) where a dialog keeps its actions in view, and the low windows
// where a sheet does too.
inline constexpr WindowSize kLaptopSizes[] = {{1280, 690}, {1366, 738}};
inline constexpr WindowSize kSmallDialogSize{800, 600};

inline QList<WindowSize> laptopSizes() {
    QList<WindowSize> out(std::begin(kLaptopSizes), std::end(kLaptopSizes));
    out.append(kSmallDialogSize);
    out += lowWindows();
    return chosenSizes(out);
}

inline bool isLowWindow(WindowSize s) { return lowWindows().contains(s); }

inline bool isLaptopSize(WindowSize s) {
    for (const WindowSize l : kLaptopSizes)
        if (l.width == s.width && l.height == s.height) return true;
    return false;
}

inline QString fileSafe(QString text) {
    text = text.normalized(QString::NormalizationForm_D);
    QString out;
    for (const QChar c : text) {
        if (c.category() == QChar::Mark_NonSpacing) continue;
        if (c == QChar(0x0111))
            out += QLatin1Char('d');
        else if (c == QChar(0x0110))
            out += QLatin1Char('D');
        else
            out += c.isLetterOrNumber() && c.unicode() < 128 ? c : QLatin1Char('_');
    }
    return out;
}

class PageFitLive : public ::testing::Test {
protected:
    // Signed in as the café's owner, or as its cashier (a member in the role "Thu ngân").
    explicit PageFitLive(bool asCashier = false) : asCashier(asCashier) {}

    void SetUp() override {
        MainShell::updateCheckDelayMs() = -1;
        CartAnimationHelper::flightDurationMs = 1; // the views are read once the dishes have landed
    }
    void TearDown() override {
        delete window;
        MainShell::updateCheckDelayMs() = 2000;
        CartAnimationHelper::flightDurationMs = 1300;
    }

    MainShell *openShell() {
        env.fake().prefs["auth_store_id"] = cafe.store.toStdString();
        env.fake().prefs["phieu_nhap_enabled"] = true; // the inventory's goods-received tab
        SessionData s;
        s.userId = asCashier ? cafe.cashier : cafe.owner;
        s.storeId = cafe.store;
        s.role = asCashier ? QStringLiteral("Thu ngân") : QStringLiteral("owner");
        s.isOwner = !asCashier;
        s.userName = asCashier ? cafe.cashierName : cafe.ownerName;
        s.storeName = cafe.storeName;
        s.storeCode = QStringLiteral("VL-FIT1");
        env.container().notifier(sessionProvider).setSession(s);
        env.container().set(navTabProvider, NavTabs::kDashboard);
        window = new testsupport::NavigatorWindow(QSize(kSizes[0].width, kSizes[0].height));
        nav = window->nav;
        nav->addRoute(QStringLiteral("/home"),
                      [](const platform::ui::RouteSettings &) -> QWidget * { return new MainShell; });
        const auto &routes = ModuleRegistry::instance().routes();
        for (auto it = routes.begin(); it != routes.end(); ++it) nav->addRoute(it.key(), it.value());
        nav->start(QStringLiteral("/home"));
        window->show();
        return qobject_cast<MainShell *>(nav->currentRoute());
    }

    // Whether the view still shows a progress ring or a loading placeholder.
    static bool loading(QWidget *view) {
        for (QWidget *w : view->findChildren<QWidget *>()) {
            if (!w->isVisible()) continue;
            if (w->inherits("app::BusyRing") || w->inherits("app::ProgressRing") ||
                w->objectName() == QStringLiteral("listLoading") || w->objectName() == QStringLiteral("figuresLoading"))
                return true;
        }
        return false;
    }

    static void settleLayouts() {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // The last shown `T` under `root` that `which` picks and no redraw has discarded, once there is one (none: null).
    template <typename T>
    T *find(QWidget *root, const std::function<bool(T *)> &which) {
        T *found = nullptr;
        (void)waitUntil([&] {
            settleLayouts();
            for (T *w : root->findChildren<T *>())
                if (w->isVisible() && !w->property("discarded").toBool() && which(w)) found = w;
            return found != nullptr;
        });
        return found;
    }

    bool resizeTo(WindowSize size) {
        window->resize(size.width, size.height);
        settleLayouts();
        return window->size() == QSize(size.width, size.height);
    }

    // A view that lays itself out again once its data is in (or, on a busy machine, a moment later) gets the chance
    // to end with `clean()`, which scans it again. A notice on show as the chance starts ends it when it goes: what
    // the notice covered is the result, not the view once it has gone.
    void giveAChance(const std::function<bool()> &clean) {
        const QPointer<QWidget> notice = platform::ui::Snack::current(window);
        const bool noticeOnShow = notice != nullptr;
        (void)waitUntil([&] {
            const bool noticeWent = noticeOnShow && (!notice || platform::ui::Snack::current(window) != notice);
            return noticeWent || clean();
        });
    }

    // The window's problems. A shell page takes the width the
    // shell gives it, and from 1024 px up its height too (a narrow window scrolls a page that is taller).
    QList<FitProblem> scan() {
        QList<FitProblem> all =
            everyChoice ? testsupport::textFitProblemsShowingEveryChoice(window) : testsupport::textFitProblems(window);
        if (shellPage && shellPage->isVisible()) {
            QSize room = shellPage->parentWidget()->size();
            if (window->width() < 1024) room.setHeight(QWIDGETSIZE_MAX);
            if (const auto overflow = testsupport::overflowOf(shellPage, room, window)) all.append(*overflow);
        }
        return all;
    }

    void check(const QString &view, WindowSize size) {
        const QString where = QStringLiteral("%1 at %2×%3").arg(view).arg(size.width).arg(size.height);
        QElapsedTimer clock;
        clock.start();
        // Pending work runs first (a tab made when shown starts its read from the event loop).
        if (!waitUntil([&] {
                settleLayouts();
                return !loading(window);
            }))
            failures << where + QStringLiteral(": still loading");
        QList<FitProblem> problems = scan();
        QStringList missing = mustShow ? mustShow() : QStringList();
        if (!problems.isEmpty() || !missing.isEmpty())
            giveAChance([&] {
                problems = scan();
                missing = mustShow ? mustShow() : QStringList();
                return problems.isEmpty() && missing.isEmpty();
            });
        for (const FitProblem &p : problems) failures << where + QStringLiteral(": ") + p.toString();
        for (const QString &m : missing) failures << where + QStringLiteral(": ") + m;
        testsupport::saveScreenshot(
            window, QStringLiteral("fit_%1_%2x%3").arg(fileSafe(view)).arg(size.width).arg(size.height));
        qInfo().noquote() << "[PageFit]" << where << clock.elapsed() << "ms";
    }

    // A tab bar made again when its page rebuilds keeps its name.
    static QString barKey(const QTabBar *bar) {
        return bar->objectName().isEmpty() ? QString::number(quintptr(bar)) : bar->objectName();
    }

    // The view as it is, then each tab of each tab bar it shows (one level of nested tab bars too).
    void visit(QWidget *view, const QString &name, WindowSize size, int depth = 0) {
        check(name, size);
        if (depth >= 2) return;
        settleLayouts();
        QList<QPointer<QTabBar>> bars;
        for (QTabBar *bar : view->findChildren<QTabBar *>())
            if (bar->isVisible() && !visiting.contains(barKey(bar))) bars << bar;
        for (const QPointer<QTabBar> &bar : bars) {
            if (!bar || !bar->isVisible()) continue;
            const QString barName = barKey(bar);
            visiting << barName;
            const int start = bar->currentIndex();
            for (int i = 0; bar && i < bar->count(); ++i) {
                if (i == start || !bar->isTabEnabled(i) || !bar->isTabVisible(i)) continue;
                const QString tabName = name + QStringLiteral(" › ") + bar->tabText(i);
                bar->setCurrentIndex(i);
                visit(view, tabName, size, depth + 1);
            }
            if (bar) bar->setCurrentIndex(start);
            visiting.removeAll(barName);
            settleLayouts();
        }
    }

    static bool chosen(const QString &name) {
        const QStringList only =
            qEnvironmentVariable("VELICO_PAGE_FIT_ONLY").split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (only.isEmpty()) return true;
        for (const QString &prefix : only)
            if (name.startsWith(prefix)) return true;
        return false;
    }

    void visitAtEverySize(QWidget *view, const QString &name) {
        if (!chosen(name)) return;
        for (const WindowSize size : pageSizes()) {
            if (!resizeTo(size)) {
                failures << QStringLiteral("%1: the window cannot shrink to %2×%3 (stays %4×%5)")
                                .arg(name)
                                .arg(size.width)
                                .arg(size.height)
                                .arg(window->width())
                                .arg(window->height());
                continue;
            }
            visit(view, name, size);
        }
    }

    // What the floor's cards must show, by the café's data: an occupied card paints its table's name whole and the
    // amount of its session's lines (not cancelled), whatever the card's size and the window's.
    QStringList occupiedCardsMissing() {
        if (tableFigures.isEmpty())
            for (const Json &r : testsupport::TestBackend::instance().query(
                     QStringLiteral("SELECT t.id, t.name, s.id AS session_id,"
                                    " coalesce(sum(i.unit_price * i.quantity) FILTER (WHERE i.kitchen_status <> 'huy'),"
                                    " 0)::float8 AS amount"
                                    " FROM public.ban_dining_tables t"
                                    " JOIN public.ban_sessions s ON s.table_id = t.id AND s.status = 'open'"
                                    " LEFT JOIN public.ban_session_items i ON i.session_id = s.id"
                                    " WHERE t.store_id = $1 GROUP BY t.id, t.name, s.id"),
                     {cafe.store}))
                tableFigures.insert(QString::fromStdString(r["id"].get<std::string>()),
                                    {QString::fromStdString(r["name"].get<std::string>()), r["amount"].get<double>()});
        static const QRegularExpression spaces(QStringLiteral("\\s+"));
        QStringList out;
        for (ban::TableCard *card : window->findChildren<ban::TableCard *>()) {
            if (!card->isVisible() || !card->isOccupied()) continue;
            const auto wanted = tableFigures.value(card->table().id);
            PaintedText::setRecording(true);
            PaintedText::clear();
            (void)card->grab();
            QStringList painted;
            // The texts as read top to bottom, a wrapped name or figure joined again: lines broken at a space, or
            // an amount's between its groups of digits ("1.235." and "607.890 đ"). A figure broken inside a group
            // ("1.235.6" and "07.890 đ") does not read as the figure.
            QString read;
            for (const PaintedText::Record &r : PaintedText::records(card)) {
                painted << QStringLiteral("\"%1\"").arg(r.drawn);
                const bool groupGoesOn = read.endsWith(QLatin1Char('.')) && !r.drawn.isEmpty() && r.drawn[0].isDigit();
                if (!read.isEmpty() && !groupGoesOn) read += QLatin1Char(' ');
                read += r.drawn;
            }
            PaintedText::setRecording(false);
            read = QLatin1Char(' ') + read.replace(spaces, QStringLiteral(" ")) + QLatin1Char(' ');
            const QString amount = fmtVnd(wanted.second);
            QStringList gone;
            const auto reads = [&read](const QString &text) {
                return read.contains(QLatin1Char(' ') + text + QLatin1Char(' '));
            };
            if (!reads(wanted.first)) gone << QStringLiteral("its name \"%1\"").arg(wanted.first);
            if (wanted.second > 0 && !reads(amount)) gone << QStringLiteral("its amount \"%1\"").arg(amount);
            if (!gone.isEmpty())
                out << QStringLiteral("the occupied card of \"%1\" (%2×%3) does not paint %4: it paints %5")
                           .arg(wanted.first, QString::number(card->width()), QString::number(card->height()),
                                gone.join(QStringLiteral(" nor ")), painted.join(QStringLiteral(", ")));
        }
        return out;
    }

    // What the home's module tiles must show, each grabbed whole (a tile below the page's fold too): a tile's texts
    // lie inside its coloured shape, less its padding (a title cut by the shape's edge reads as cut), and the "+"
    // tile paints "Thêm" whole inside itself.
    QStringList moduleTilesMissing() {
        QStringList out;
        PaintedText::setRecording(true);
        for (ModuleTile *tile : window->findChildren<ModuleTile *>()) {
            if (!tile->isVisible()) continue;
            PaintedText::clear();
            (void)tile->grab();
            const QRect content = tile->titleLayout().content;
            if (const QLabel *title = tile->titleLabel(); title->isVisible() && !content.contains(title->geometry()))
                out << QStringLiteral("the tile \"%1\" (%2×%3) holds its title's label outside its shape")
                           .arg(tile->data().title, QString::number(tile->width()), QString::number(tile->height()));
            QList<std::pair<QWidget *, PaintedText::Record>> texts;
            for (const PaintedText::Record &r : PaintedText::records(tile)) texts.append({tile, r});
            for (QWidget *part : tile->findChildren<QWidget *>())
                if (part->isVisible())
                    for (const PaintedText::Record &r : PaintedText::records(part)) texts.append({part, r});
            for (const auto &[part, r] : texts) {
                const QRectF box =
                    r.drawnBox.translated(part == tile ? QPointF() : QPointF(part->mapTo(tile, QPoint())));
                if (!QRectF(content).adjusted(-1, -1, 1, 1).contains(box))
                    out << QStringLiteral(
                               "the tile \"%1\" (%2×%3) paints \"%4\" at %5,%6 %7×%8, outside its shape's %9,%10 "
                               "%11×%12")
                               .arg(tile->data().title, QString::number(tile->width()),
                                    QString::number(tile->height()), r.drawn, QString::number(qRound(box.x())),
                                    QString::number(qRound(box.y())), QString::number(qRound(box.width())),
                                    QString::number(qRound(box.height())), QString::number(content.x()),
                                    QString::number(content.y()), QString::number(content.width()),
                                    QString::number(content.height()));
            }
        }
        for (AddModuleTile *add : window->findChildren<AddModuleTile *>()) {
            if (!add->isVisible()) continue;
            PaintedText::clear();
            (void)add->grab();
            bool whole = false;
            for (const PaintedText::Record &r : PaintedText::records(add))
                whole = whole || (r.drawn == QStringLiteral("Thêm") && !r.shortened && !r.clipped);
            if (!whole)
                out << QStringLiteral("the \"+\" tile (%1×%2) does not paint \"Thêm\" whole")
                           .arg(add->width())
                           .arg(add->height());
        }
        PaintedText::setRecording(false);
        return out;
    }

    const pagefit::Cafe &cafe = pagefit::Cafe::seeded();
    const bool asCashier;
    testsupport::AppEnvironment env{{.backend = testsupport::Backend::live(),
                                     .token = asCashier ? cafe.cashierToken : cafe.ownerToken,
                                     .theme = true,
                                     .instantMotion = true,
                                     .startService = true}};
    testsupport::NavigatorWindow *window = nullptr;
    platform::ui::Navigator *nav = nullptr;
    QPointer<QWidget> shellPage; // the shell's page being gone through
    QStringList visiting;        // the object names of the tab bars being gone through
    QStringList failures;
    bool everyChoice = false; // rows of fixed choices may not hide any (textFitProblemsShowingEveryChoice)
    // What the view must show besides reading whole (a problem a line); checked with each view.
    std::function<QStringList()> mustShow;
    QMap<QString, std::pair<QString, double>> tableFigures; // the café's occupied tables: name and amount, by id
};

} // namespace pagefit
