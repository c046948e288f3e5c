// The pages where a cut word hides what a person needs — the home's module tiles, the counter, the floor and the
// kitchen (both layouts) — read whole at every window width from 500 px up, every 40 px and at the layouts' edges,
// and in the low windows (800×540, 1024×540):
// the names that tell a table, a product or a member apart are never cut while their card has room to give. The
// counter also with six long lines in its cart and a search that finds nothing (its cart panel beside an empty
// grid), and the floor's occupied cards paint their table's name and amount.
#include "PageFitLive.h"

#include "core/providers/KitchenProviders.h"
#include "modules/ban/screens/floor/BanScreen.h"
#include "modules/pos/cart/CartNotifier.h"
#include "modules/pos/providers/PosProviders.h"
#include "modules/pos/screens/CartPanel.h"
#include "modules/pos/screens/PosScreen.h"
#include "shared/widgets/ScrollAnchor.h"

#include "platform/ui/Snack.h"
#include "support/Screenshot.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

using namespace app;
using pagefit::PageFitLive;
using testsupport::waitUntil;

namespace {

const QString kNoMatch = QStringLiteral("khong co mon nay");

QList<int> sweptWidths() {
    QList<int> widths{599, 600, 640, 700, 960, 1024, 1100};
    for (int w = 500; w <= 1920; w += 40) widths << w;
    std::sort(widths.begin(), widths.end());
    widths.erase(std::unique(widths.begin(), widths.end()), widths.end());
    return widths;
}

class SweepFit : public PageFitLive {
protected:
    void sweep(const QString &name, QWidget *page) {
        QList<pagefit::WindowSize> sizes;
        for (const int width : sweptWidths()) sizes.append({width, 760});
        sizes += pagefit::lowWindows();
        for (const pagefit::WindowSize size : pagefit::chosenSizes(sizes)) {
            const int width = size.width;
            if (!resizeTo(size)) {
                failures << QStringLiteral("%1: the window cannot take %2×%3")
                                .arg(name, QString::number(width), QString::number(size.height));
                continue;
            }
            visit(page, name, size);
        }
    }

    // Six lines in the counter's cart: long names, figures of ten digits.
    void fillCart() {
        auto &cart = env.container().notifier(cartProvider);
        for (const char *key : {"P1", "P2", "P4", "P5", "P6", "P3"})
            cart.addProduct(ProductModel::fromMap(
                testsupport::TestBackend::instance()
                    .query(QStringLiteral("SELECT * FROM public.products WHERE id = $1"), {cafe.id(QLatin1String(key))})
                    .at(0)));
    }

    // The counter's cart holds six lines (long names, a figure over a thousand million) and its search found
    // nothing: the state the counter is in while a cashier looks for a dish it does not sell.
    QStringList counterMissing(pos::PosScreen *counter) {
        QStringList out;
        if (const int lines = int(env.container().read(cartProvider).lines.size()); lines != 6)
            out << QStringLiteral("the cart holds %1 lines, not 6").arg(lines);
        bool said = false;
        for (QLabel *l : counter->findChildren<QLabel *>())
            if (l->isVisible() && l->text().contains(QStringLiteral("Không tìm thấy \"") + kNoMatch)) said = true;
        if (!said) out << QStringLiteral("the search for \"%1\" does not say it found nothing").arg(kNoMatch);
        return out;
    }
};

} // namespace

TEST_F(SweepFit, TheWorkingPagesReadWholeAtEveryWidth) {
    everyChoice = true;
    MainShell *shell = openShell();
    ASSERT_TRUE(shell);
    ASSERT_TRUE(waitUntil([&] { return !shell->allowedTabs().isEmpty(); }));
    for (const int tab : {NavTabs::kDashboard, NavTabs::kPos, NavTabs::kTables, NavTabs::kKitchen}) {
        const QString name = NavTabs::tab(tab).label;
        if (!chosen(name)) continue;
        env.container().set(navTabProvider, tab);
        ASSERT_TRUE(waitUntil([&] { return !shell->gateShown() && shell->page(tab) && shell->page(tab)->isVisible(); }))
            << "tab " << tab;
        shellPage = shell->page(tab);
        mustShow = tab == NavTabs::kTables ? std::function<QStringList()>([this] { return occupiedCardsMissing(); })
                   : tab == NavTabs::kDashboard ? std::function<QStringList()>([this] { return moduleTilesMissing(); })
                                                : nullptr;
        sweep(name, shellPage);
        if (auto *counter = qobject_cast<pos::PosScreen *>(shellPage)) {
            fillCart();
            counter->searchField()->setText(kNoMatch);
            mustShow = [this, counter] { return counterMissing(counter); };
            sweep(name + QStringLiteral(" › 6 món, tìm không thấy"), counter);
            counter->searchField()->clear();
            env.container().notifier(cartProvider).clearCart();
        }
        mustShow = nullptr;
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " problems:\n"
                                    << failures.join(QLatin1Char('\n')).toStdString();
}

// The laptops' windows (1280×800, 1024×600 and maximised under a taskbar, 1280×690 and 1366×738) and the low windows
// (800×540, 1024×540): the counter with six lines in its cart (its list scrolls, its scroll bar beside the lines), the
// floor in its three card sizes (also at 800×600), and the kitchen while the ready notice of a table shows over it.
TEST_F(SweepFit, TheWorkingPagesReadWholeInTheLaptopsWindows) {
    everyChoice = true;
    KitchenReadyOptions::defaults().scanMs = 50;
    MainShell *shell = openShell();
    ASSERT_TRUE(shell);
    ASSERT_TRUE(waitUntil([&] { return !shell->allowedTabs().isEmpty(); }));
    const QList<pagefit::WindowSize> laptops =
        QList<pagefit::WindowSize>{{1280, 800}, {1024, 600}, {1280, 690}, {1366, 738}} + pagefit::lowWindows();
    const auto at = [&](const QString &name, QWidget *, QList<pagefit::WindowSize> sizes) {
        for (const pagefit::WindowSize size : pagefit::chosenSizes(sizes)) {
            if (!resizeTo(size)) {
                failures << QStringLiteral("%1: the window cannot take %2×%3")
                                .arg(name, QString::number(size.width), QString::number(size.height));
                continue;
            }
            check(name, size);
        }
    };
    const auto open = [&](int tab) {
        env.container().set(navTabProvider, tab);
        EXPECT_TRUE(waitUntil([&] { return !shell->gateShown() && shell->page(tab) && shell->page(tab)->isVisible(); }))
            << "tab " << tab;
        return shellPage = shell->page(tab);
    };
    if (chosen(NavTabs::tab(NavTabs::kPos).label)) {
        auto *counter = qobject_cast<pos::PosScreen *>(open(NavTabs::kPos));
        ASSERT_TRUE(counter);
        fillCart();
        at(NavTabs::tab(NavTabs::kPos).label + QStringLiteral(" › 6 món"), counter, laptops);
        env.container().notifier(cartProvider).clearCart();
    }
    // The floor (its ready notice comes from it).
    auto *floor = qobject_cast<ban::BanScreen *>(open(NavTabs::kTables));
    ASSERT_TRUE(floor);
    if (chosen(NavTabs::tab(NavTabs::kTables).label)) {
        mustShow = [this] { return occupiedCardsMissing(); };
        for (const auto &[size, label] : {std::pair{ban::TableCardSize::kSmall, QStringLiteral("Nhỏ")},
                                          std::pair{ban::TableCardSize::kMedium, QStringLiteral("Vừa")},
                                          std::pair{ban::TableCardSize::kLarge, QStringLiteral("To")}}) {
            floor->setCardSize(size);
            at(NavTabs::tab(NavTabs::kTables).label + QStringLiteral(" › ") + label, floor,
               laptops + QList<pagefit::WindowSize>{{800, 600}});
        }
        floor->setCardSize(ban::TableCardSize::kMedium);
        mustShow = nullptr;
    }
    if (chosen(NavTabs::tab(NavTabs::kKitchen).label)) {
        QWidget *kitchen = open(NavTabs::kKitchen);
        at(NavTabs::tab(NavTabs::kKitchen).label, kitchen, laptops);
        // A round of "Ban công 7" is ready: its notice shows for a few seconds over the kitchen, read while it shows.
        ASSERT_TRUE(resizeTo({1280, 690}));
        testsupport::TestBackend::instance().exec(
            QStringLiteral("UPDATE public.kitchen_tickets SET status = 'xong', done_at = now() WHERE id = '%1'")
                .arg(cafe.id(QStringLiteral("KT4"))));
        const QString notice = QStringLiteral("Ban công 7: Món ăn đã sẵn sàng!");
        ASSERT_TRUE(waitUntil([&] { return platform::ui::Snack::currentText(window) == notice; }));
        settleLayouts();
        const QList<testsupport::FitProblem> problems = testsupport::textFitProblems(window);
        EXPECT_EQ(platform::ui::Snack::currentText(window), notice) << "read while the notice shows";
        for (const testsupport::FitProblem &p : problems)
            failures << QStringLiteral("Bếp, \"%1\" on show at 1280×690: ").arg(notice) + p.toString();
        testsupport::saveScreenshot(window, QStringLiteral("fit_Bep_ready_notice_1280x690"));
    }
    shellPage = nullptr;
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " problems:\n"
                                    << failures.join(QLatin1Char('\n')).toStdString();
}

namespace {

// How many of `rows` show whole in the view of `area` scrolled to `value`, and inside the window.
int wholeRows(QAbstractScrollArea *area, const QList<QWidget *> &rows, int value = 0) {
    if (!area) return 0;
    area->verticalScrollBar()->setValue(value);
    QCoreApplication::processEvents();
    QWidget *window = area->window();
    const QRect view =
        QRect(area->viewport()->mapTo(window, QPoint()), area->viewport()->size()) & window->rect();
    int whole = 0;
    for (QWidget *row : rows)
        if (row && row->isVisible() && view.contains(QRect(row->mapTo(window, QPoint()), row->size()))) ++whole;
    return whole;
}

template <class T>
QList<QWidget *> widgets(const QList<T *> &list) {
    return QList<QWidget *>(list.begin(), list.end());
}

// A list that is a page's work: its scroll area and its rows, top to bottom.
struct WorkList {
    QScrollArea *area = nullptr;
    QList<QWidget *> rows;
};

// The rows of `area`: the widgets of class `rowClass` (or of the object name after a "#") it scrolls, else its keyed
// items (the innermost ones: a card, not the group holding it).
QList<QWidget *> rowsOf(QScrollArea *area, const char *rowClass) {
    QList<QWidget *> rows;
    QWidget *page = area->widget();
    if (!page) return rows;
    const auto scrolledBy = [](QWidget *w) {
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
            if (auto *a = qobject_cast<QScrollArea *>(p)) return a;
        return static_cast<QScrollArea *>(nullptr);
    };
    for (QWidget *w : page->findChildren<QWidget *>()) {
        if (!w->isVisible() || scrolledBy(w) != area) continue;
        if (rowClass) {
            const bool byName = rowClass[0] == '#';
            if (byName ? w->objectName() == QLatin1String(rowClass + 1) : w->inherits(rowClass)) rows << w;
            continue;
        }
        if (!ScrollAnchor::isKeyed(w)) continue;
        const QList<QWidget *> inner = w->findChildren<QWidget *>();
        if (std::none_of(inner.begin(), inner.end(),
                         [](QWidget *c) { return c->isVisible() && ScrollAnchor::isKeyed(c); }))
            rows << w;
    }
    std::sort(rows.begin(), rows.end(), [page](QWidget *a, QWidget *b) {
        return a->mapTo(page, QPoint()).y() < b->mapTo(page, QPoint()).y();
    });
    return rows;
}

// Of the lists `view` shows, the one with the most rows.
WorkList workListIn(QWidget *view, const char *rowClass) {
    WorkList best;
    for (QScrollArea *area : view->findChildren<QScrollArea *>()) {
        if (!area->isVisible() || area->objectName() == QStringLiteral("pageHost")) continue;
        QList<QWidget *> rows = rowsOf(area, rowClass);
        if (rows.size() > best.rows.size()) best = {area, rows};
    }
    return best;
}

// Shows the tab labelled `label` of the first tab bar in `view` that has one.
bool chooseTab(QWidget *view, const QString &label) {
    for (QTabBar *bar : view->findChildren<QTabBar *>())
        for (int i = 0; bar->isVisible() && i < bar->count(); ++i)
            if (bar->tabText(i) == label) {
                bar->setCurrentIndex(i);
                return true;
            }
    return false;
}

// How a list keeps room for its rows: beside a head that stays (two whole rows in view at the list's top), or
// as one page that scrolls, its head above the rows (two whole rows in view once the head has scrolled away).
enum class Room { Beside, OnePage };

} // namespace

// The lists that are a page's work keep room for two whole rows in the low windows, each at the sizes where its page
// was short of room: those of the table below, and the counter's cart with six lines beside the products at
// 1024×540 and in its sheet at 800×540.
TEST_F(SweepFit, TheWorkListsShowTwoWholeRowsInTheLowWindows) {
    MainShell *shell = openShell();
    ASSERT_TRUE(shell);
    ASSERT_TRUE(waitUntil([&] { return !shell->allowedTabs().isEmpty(); }));
    const auto open = [&](int tab) {
        env.container().set(navTabProvider, tab);
        EXPECT_TRUE(waitUntil([&] { return !shell->gateShown() && shell->page(tab) && shell->page(tab)->isVisible(); }))
            << "tab " << tab;
        return shell->page(tab);
    };
    const pagefit::WindowSize narrow{800, 540}, wide{1024, 540};
    const struct {
        QString name;
        int tab;
        QString innerTab; // the page's tab that shows the list (none: as the page opens)
        const char *rowClass; // a class or "#" and an object name; none: the list's keyed items
        Room room;
        QList<pagefit::WindowSize> sizes;
    } lists[] = {
        {QStringLiteral("Kho"), NavTabs::kInventory, {}, "app::StockCard", Room::Beside, {narrow, wide}},
        {QStringLiteral("Khách Hàng"),
         NavTabs::kLoyalty,
         QStringLiteral("Khuyến mãi / Voucher"),
         "#couponCard",
         Room::Beside,
         {narrow}},
        {QStringLiteral("Thu Chi"), NavTabs::kFinance, {}, nullptr, Room::Beside, {wide}},
        {QStringLiteral("Báo cáo"),
         NavTabs::kReports,
         QStringLiteral("Sản phẩm"),
         nullptr,
         Room::OnePage,
         {narrow, wide}},
        {QStringLiteral("Thu Chi"), NavTabs::kFinance, {}, nullptr, Room::OnePage, {narrow}},
        {QStringLiteral("Kho CN"),
         NavTabs::kRecipes,
         QStringLiteral("Sản xuất"),
         "app::ProductionCard",
         Room::OnePage,
         {narrow, wide}},
        {QStringLiteral("Bàn"), NavTabs::kTables, {}, "app::ban::TableCard", Room::OnePage, {narrow, wide}},
    };
    for (const auto &list : lists) {
        if (!chosen(list.name)) continue;
        for (const pagefit::WindowSize size : pagefit::chosenSizes(list.sizes)) {
            const QString where = QStringLiteral("%1%2 at %3×%4")
                                      .arg(list.name, list.innerTab.isEmpty() ? QString() : " › " + list.innerTab,
                                           QString::number(size.width), QString::number(size.height));
            ASSERT_TRUE(resizeTo(size)) << where.toStdString();
            QWidget *page = open(list.tab);
            ASSERT_TRUE(page) << where.toStdString();
            if (!list.innerTab.isEmpty()) {
                ASSERT_TRUE(chooseTab(page, list.innerTab)) << where.toStdString();
            }
            WorkList found;
            // The list once its rows are in and laid out (a view that lays itself out again when they come).
            ASSERT_TRUE(waitUntil([&] {
                settleLayouts();
                found = loading(window) ? WorkList{} : workListIn(page, list.rowClass);
                return found.rows.size() >= 2;
            })) << where.toStdString() << ": fewer than two rows";
            int value = 0;
            if (list.room == Room::OnePage) {
                // The head scrolls above the rows: the rows get the view from their first one down.
                value = found.rows.first()->mapTo(found.area->widget(), QPoint()).y();
                EXPECT_GT(value, 0) << where.toStdString() << ": nothing scrolls above the rows";
            }
            EXPECT_GE(wholeRows(found.area, found.rows, value), 2)
                << where.toStdString() << (list.room == Room::OnePage ? " (scrolled to its rows)" : "") << ": "
                << found.rows.size() << " rows of " << found.rows.first()->height() << " px in a view of "
                << found.area->viewport()->height() << " px";
            testsupport::saveScreenshot(window, QStringLiteral("two_rows_%1_%2x%3")
                                                    .arg(pagefit::fileSafe(where.section(QStringLiteral(" at "), 0, 0)))
                                                    .arg(size.width)
                                                    .arg(size.height));
            found.area->verticalScrollBar()->setValue(0);
        }
    }

    if (!chosen(QStringLiteral("Bán hàng"))) return;
    ASSERT_TRUE(resizeTo(wide));
    auto *counter = qobject_cast<pos::PosScreen *>(open(NavTabs::kPos));
    ASSERT_TRUE(counter);
    fillCart();
    const auto cartRows = [](pos::CartPanel *panel) {
        const QList<pos::CartLineRow *> rows = panel->lineRows();
        auto *area = rows.isEmpty() ? nullptr : panel->findChild<QScrollArea *>();
        return wholeRows(area, widgets(rows));
    };
    pos::CartPanel *panel = counter->embeddedCart();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(waitUntil([&] {
        settleLayouts();
        return panel->isVisible() && panel->lineRows().size() == 6;
    }));
    EXPECT_GE(cartRows(panel), 2) << "cart lines beside the products at 1024×540";
    testsupport::saveScreenshot(window, QStringLiteral("two_rows_cart_1024x540"));

    ASSERT_TRUE(resizeTo(narrow));
    counter->openCartSheet();
    pos::CartPanel *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        settleLayouts();
        sheet = window->findChild<pos::CartPanel *>(QStringLiteral("cartSheet"));
        return sheet && sheet->isVisible() && sheet->lineRows().size() == 6;
    }));
    EXPECT_GE(cartRows(sheet), 2) << "cart lines in the sheet at 800×540";
    testsupport::saveScreenshot(window, QStringLiteral("two_rows_cart_sheet_800x540"));
    nav->popUntil(platform::ui::Navigator::isFirst);
    env.container().notifier(cartProvider).clearCart();
}

namespace {

class CashierFit : public PageFitLive {
protected:
    CashierFit() : PageFitLive(true) {}
};

} // namespace

// Signed in as the cashier (the role "Thu ngân": the counter, the floor, the reports), every page the shell gives them
// reads whole in the low windows, at 800×600 and in a narrow window: the home with their module tiles, the clock-in
// gate the counter shows before their shift, then, clocked in, the counter, the floor and the reports.
TEST_F(CashierFit, TheCashiersPagesReadWholeInTheLowWindows) {
    MainShell *shell = openShell();
    ASSERT_TRUE(shell);
    ASSERT_TRUE(waitUntil([&] { return !shell->allowedTabs().isEmpty(); }));
    ASSERT_TRUE(shell->allowedTabs().contains(NavTabs::kPos)) << "the cashier's role gives the counter";
    ASSERT_FALSE(shell->allowedTabs().contains(NavTabs::kInventory)) << "the cashier's role gives no stock";
    const QList<pagefit::WindowSize> sizes = pagefit::lowWindows() + QList<pagefit::WindowSize>{{800, 600}, {500, 600}};
    const auto atEachSize = [&](QWidget *view, const QString &name) {
        if (!chosen(name)) return;
        for (const pagefit::WindowSize size : pagefit::chosenSizes(sizes)) {
            if (!resizeTo(size)) {
                failures << QStringLiteral("%1: the window cannot take %2×%3")
                                .arg(name, QString::number(size.width), QString::number(size.height));
                continue;
            }
            visit(view, name, size);
        }
    };
    const auto show = [&](int tab, bool gate) {
        env.container().set(navTabProvider, tab);
        return waitUntil([&] {
            return gate ? shell->gateShown()
                        : !shell->gateShown() && shell->page(tab) && shell->page(tab)->isVisible();
        });
    };

    ASSERT_TRUE(show(NavTabs::kDashboard, false));
    shellPage = shell->page(NavTabs::kDashboard);
    mustShow = [this] { return moduleTilesMissing(); };
    atEachSize(shellPage, QStringLiteral("Thu ngân › ") + NavTabs::tab(NavTabs::kDashboard).label);
    mustShow = nullptr;

    ASSERT_TRUE(show(NavTabs::kPos, true)) << "the counter asks a cashier off shift to clock in";
    shellPage = nullptr;
    atEachSize(shell, QStringLiteral("Thu ngân › Yêu cầu chấm công"));

    auto &be = testsupport::TestBackend::instance();
    const QString shift = QString::fromStdString(
        be.query(QStringLiteral("INSERT INTO public.staff_shifts (user_id, store_id, clock_in, source)"
                                " VALUES ($1, $2, now() - interval '1 hour', 'manual') RETURNING id::text"),
                 {cafe.cashier, cafe.store})
            .at(0)
            .at("id")
            .get<std::string>());
    env.container().invalidate(openShiftCCProvider);
    for (const int tab : {NavTabs::kPos, NavTabs::kTables, NavTabs::kReports}) {
        const QString name = QStringLiteral("Thu ngân › ") + NavTabs::tab(tab).label;
        EXPECT_TRUE(shell->allowedTabs().contains(tab)) << name.toStdString();
        if (!shell->allowedTabs().contains(tab) || !chosen(name)) continue;
        ASSERT_TRUE(show(tab, false)) << name.toStdString();
        shellPage = shell->page(tab);
        if (tab == NavTabs::kTables) mustShow = [this] { return occupiedCardsMissing(); };
        atEachSize(shellPage, name);
        mustShow = nullptr;
    }
    shellPage = nullptr;
    be.query(QStringLiteral("DELETE FROM public.staff_shifts WHERE id = $1 RETURNING id"), {shift});
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " problems:\n"
                                    << failures.join(QLatin1Char('\n')).toStdString();
}
