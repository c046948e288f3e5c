// The counter in the shell against a real back end, with four lines in the cart, at every window width from 500 px
// and along the resizes a cashier makes: the cart panel and its figures stay in the window, the cart bar shows in
// narrow windows whatever width came before, product names break only between words and lie clear of the card's
// corner and icon, and cart line names read whole.
#include "PosLiveFixture.h"

#include "core/providers/SessionProvider.h"
#include "main/shell/MainShell.h"
#include "main/shell/NavTabs.h"
#include "modules/pos/screens/CartPanel.h"
#include "modules/pos/screens/PosScreen.h"
#include "modules/pos/widgets/ProductCard.h"
#include "shared/widgets/ElidedLabel.h"
#include "support/NavigatorWindow.h"
#include "support/Screenshot.h"
#include "support/TextFit.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace app;
using namespace app::pos;
using testsupport::waitUntil;

namespace {

const QString kNoMatch = QStringLiteral("khong co mon nay");

QList<int> sweptWidths() {
    QList<int> widths{599, 600, 640};
    for (int w = 500; w <= 1920; w += 40) widths << w;
    std::sort(widths.begin(), widths.end());
    widths.erase(std::unique(widths.begin(), widths.end()), widths.end());
    return widths;
}

bool discarded(const QWidget *w) {
    for (; w; w = w->parentWidget())
        if (w->property("discarded").toBool()) return true;
    return false;
}

QRect boxIn(const QWidget *w, const QWidget *root) { return {w->mapTo(root, QPoint()), w->size()}; }

class CounterFit : public poslive::PosLive {
protected:
    CounterFit() : PosLive({.theme = true, .instantMotion = true, .startService = true}) {}
    void SetUp() override {
        MainShell::updateCheckDelayMs() = -1;
        PosLive::SetUp();
        // One drink runs low: its stock label stands in the corner beside the count. A party set's price is wider
        // than the narrowest card.
        const struct {
            const char *name, *category;
            int price, stock, minStock;
        } menu[] = {{"Cà phê muối kem phô mai", "Đồ uống", 45000, 100, 0},
                    {"Trân châu hoàn kim đường đen", "Đồ uống", 39000, 100, 0},
                    {"Espresso", "Đồ uống", 25000, 100, 0},
                    {"Bạc xỉu", "Đồ uống", 35000, 3, 5},
                    {"Bánh mì thịt nướng", "Đồ ăn", 30000, 100, 0},
                    {"Set tiệc công ty 50 người", "Đồ ăn", 12500000, 100, 0}};
        for (const auto &m : menu)
            be->scalar(QStringLiteral("INSERT INTO public.products (store_id, name, category, sell_price, stock_qty,"
                                      " min_stock) VALUES ($1, $2, $3, $4::numeric, $5::numeric, $6::numeric)"
                                      " RETURNING id"),
                       {store, QString::fromUtf8(m.name), QString::fromUtf8(m.category), QString::number(m.price),
                        QString::number(m.stock), QString::number(m.minStock)});
    }
    void TearDown() override {
        delete window;
        MainShell::updateCheckDelayMs() = 2000;
        PosLive::TearDown();
    }

    // The owner's shell in a new window of `size`, on the counter's tab.
    PosScreen *open(QSize size) {
        delete window;
        env.fake().prefs["auth_store_id"] = store.toStdString();
        SessionData s;
        s.userId = people.alice;
        s.userName = QStringLiteral("Alice");
        s.storeId = store;
        s.role = QStringLiteral("owner");
        s.isOwner = true;
        env.container().notifier(sessionProvider).setSession(s);
        window = new testsupport::NavigatorWindow(size);
        window->nav->addRoute(QStringLiteral("/home"),
                              [](const platform::ui::RouteSettings &) -> QWidget * { return new MainShell; });
        window->nav->start(QStringLiteral("/home"));
        window->show();
        auto *shell = qobject_cast<MainShell *>(window->nav->currentRoute());
        EXPECT_TRUE(waitUntil([&] { return !shell->allowedTabs().isEmpty(); }));
        shell->_setTab(NavTabs::kPos);
        PosScreen *screen = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            screen = qobject_cast<PosScreen *>(shell->page(NavTabs::kPos));
            return screen && screen->isVisible() && screen->cards().size() == 6;
        }));
        settle();
        return screen;
    }
    // The four drinks, once each: 144.000 đ.
    void fill(PosScreen *screen) {
        for (ProductCard *card : screen->cards())
            if (card->product().category == QString::fromUtf8("Đồ uống")) cart().addProduct(card->product());
        ASSERT_EQ(cartState().lines.size(), 4u);
        // A member with a long name, points and wallet money stands in the panel's customer row.
        cart().setCustomer(customer(125000, 1500000, 250000), QString::fromUtf8("Nguyễn Thị Thanh Hương Giang"), 15,
                           QDateTime(), 125000, 250000, 1500000);
    }
    static void settle() {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    void resize(int width) {
        window->resize(width, 720);
        settle();
        EXPECT_EQ(window->width(), width) << "the window cannot take " << width << " px";
    }
    // The part of the window the page is seen in (above the shell's bottom bar, beside its side bar).
    QRect pageView(PosScreen *screen) const {
        auto *view = screen->parentWidget();
        return boxIn(view, window);
    }

    // A text that shows whole: its box holds its text (a wrapped one, every line of it), and it lies in the part
    // of the window the page is seen in.
    void expectWhole(PosScreen *screen, const QWidget *w, QStringList &out, const QString &what) const {
        if (!w || !w->isVisible()) {
            out << what + QStringLiteral(": not shown");
            return;
        }
        const QRect box = boxIn(w, window);
        if (!pageView(screen).contains(box))
            out << QStringLiteral("%1: at %2,%3 %4×%5 outside the page's view")
                       .arg(what)
                       .arg(box.x())
                       .arg(box.y())
                       .arg(box.width())
                       .arg(box.height());
        const auto *label = qobject_cast<const QLabel *>(w);
        if (label && label->wordWrap()) {
            if (label->minimumSizeHint().width() > label->width() + 1 ||
                label->heightForWidth(label->width()) > label->height() + 1)
                out << what + QStringLiteral(": \"%1\" cut").arg(label->text());
        } else if (w->width() + 1 < w->sizeHint().width()) {
            out << what + QStringLiteral(": cut to %1 of %2 px").arg(w->width()).arg(w->sizeHint().width());
        }
    }

    // Every problem of the page: what the fit check finds (cut, clipped, squeezed, overflowing), a name cut by an
    // `ElidedLabel` not marked as one that may shorten, the cart's figures and controls, and the product cards.
    QStringList problems(PosScreen *screen) {
        QStringList out;
        for (const auto &p : testsupport::textFitProblemsShowingEveryChoice(screen)) out << p.toString();
        if (const auto overflow = testsupport::overflowOf(screen, screen->parentWidget()->size(), window))
            out << overflow->toString();
        for (ElidedLabel *l : screen->findChildren<ElidedLabel *>())
            if (l->isVisible() && !discarded(l) && !l->property("elides").toBool() && l->shownText() != l->text())
                out << QStringLiteral("\"%1\" shortened to \"%2\"").arg(l->text(), l->shownText());

        const CartState state = cartState();
        if (screen->isWide()) {
            CartPanel *panel = screen->embeddedCart();
            expectWhole(screen, panel, out, QStringLiteral("cart panel"));
            expectWhole(screen, panel->clearButton(), out, QStringLiteral("Xóa hết"));
            expectWhole(screen, panel->checkoutButton(), out, QStringLiteral("Thanh toán"));
            for (QLabel *l : panel->findChildren<QLabel *>())
                if (l->text() == QString::fromUtf8("Tổng cộng")) expectWhole(screen, l, out, l->text());
            auto *total = panel->findChild<QLabel *>(QStringLiteral("cartTotal"));
            expectWhole(screen, total, out, QStringLiteral("cart total"));
            if (panel->totalText() != QString::fromUtf8("144.000 đ"))
                out << QStringLiteral("cart total \"%1\"").arg(panel->totalText());
            checkLines(screen, panel, out);
        } else {
            QWidget *bar = screen->cartBar();
            if (!bar->isVisible()) {
                out << QStringLiteral("no cart bar with %1 lines in the cart").arg(state.lines.size());
            } else {
                expectWhole(screen, bar, out, QStringLiteral("cart bar"));
                for (QLabel *l : bar->findChildren<QLabel *>())
                    if (!discarded(l)) expectWhole(screen, l, out, QStringLiteral("cart bar's \"%1\"").arg(l->text()));
                QPushButton *total = nullptr;
                for (QPushButton *b : bar->findChildren<QPushButton *>(QStringLiteral("cartBarTotal")))
                    if (!discarded(b)) total = b;
                expectWhole(screen, total, out, QStringLiteral("cart bar's total"));
                if (total && total->text() != QString::fromUtf8("144.000 đ"))
                    out << QStringLiteral("cart bar's total \"%1\"").arg(total->text());
            }
        }
        for (ProductCard *card : screen->cards())
            if (card->isVisible()) checkCard(card, out);
        return out;
    }

    // Each line's name, total and quantity whole in the window.
    void checkLines(PosScreen *screen, CartPanel *panel, QStringList &out) {
        const QList<CartLineRow *> rows = panel->lineRows();
        if (rows.size() != 4) out << QStringLiteral("%1 cart lines shown").arg(rows.size());
        for (CartLineRow *row : rows) {
            auto *name = row->findChild<QLabel *>(QStringLiteral("lineName"));
            const QString label = name ? name->text() : QStringLiteral("?");
            if (name && (name->inherits("app::ElidedLabel") || !name->wordWrap()))
                out << QStringLiteral("line \"%1\": a name on one line").arg(label);
            // A line scrolled out of the list's view is whole once scrolled to: only lines in view are placed.
            auto *view = qobject_cast<QAbstractScrollArea *>(row->parentWidget()->parentWidget()->parentWidget());
            if (view && !boxIn(view->viewport(), window).contains(boxIn(row, window))) continue;
            expectWhole(screen, name, out, QStringLiteral("line \"%1\"").arg(label));
            for (const char *figure : {"lineTotal", "lineQty", "linePrice"})
                expectWhole(screen, row->findChild<QLabel *>(QString::fromLatin1(figure)), out,
                            QStringLiteral("line \"%1\" %2").arg(label, QString::fromLatin1(figure)));
        }
    }

    // The name on at most two lines of whole words (only the second may end cut), clear of the corner, the stock
    // label and the icon, above the price, inside the card.
    static void checkCard(ProductCard *card, QStringList &out) {
        const QString name = card->product().name;
        const QStringList words = name.split(QLatin1Char(' '));
        const QStringList lines = card->nameLines();
        const QString where = QStringLiteral("card \"%1\" (%2×%3): ").arg(name).arg(card->width()).arg(card->height());
        if (lines.isEmpty() || lines.size() > 2) out << where + QStringLiteral("%1 lines").arg(lines.size());
        if (!lines.isEmpty()) {
            int k = 0;
            QString first;
            while (k < words.size() && first.size() < lines[0].size())
                first += (first.isEmpty() ? QString() : QStringLiteral(" ")) + words[k++];
            if (first != lines[0]) out << where + QStringLiteral("\"%1\" breaks a word").arg(lines[0]);
            const QString rest = QStringList(words.mid(k)).join(QLatin1Char(' '));
            if (lines.size() == 1 && !rest.isEmpty()) out << where + QStringLiteral("\"%1\" lost").arg(rest);
            if (lines.size() == 2) {
                const QString second = lines[1];
                const bool cut =
                    second.endsWith(QChar(0x2026)) && rest.startsWith(second.chopped(1)) && second.size() > 1;
                if (second != rest && !cut) out << where + QStringLiteral("second line \"%1\"").arg(second);
            }
        }
        const QRect nameBox = card->nameLabel()->geometry();
        const QRect priceBox = card->priceLabel()->geometry();
        if (!card->rect().contains(nameBox) || !card->rect().contains(priceBox))
            out << where + QStringLiteral("the name or price passes its edge");
        if (nameBox.bottom() >= priceBox.top()) out << where + QStringLiteral("the name lies on the price");
        const QRect corner = card->corner()->geometry();
        if (nameBox.intersects(corner)) out << where + QStringLiteral("the name lies under the corner");
        if (card->stockBadge() && nameBox.intersects(card->stockBadge()->geometry()))
            out << where + QStringLiteral("the name lies under the stock label");
        if (card->stockBadge() && card->stockBadge()->geometry().intersects(corner))
            out << where + QStringLiteral("the stock label lies under the corner");
        // A card lowered for a low grid may show no icon; any other has room for one.
        if (card->iconRect().isEmpty() ? card->height() >= card->neededHeight(card->width())
                                       : nameBox.intersects(card->iconRect()) || card->iconRect().intersects(corner))
            out << where + QStringLiteral("the icon has no room of its own");
        const QSize price = card->priceLabel()->sizeHint();
        if (card->priceLabel()->width() + 1 < price.width() || card->priceLabel()->height() + 1 < price.height())
            out << where + QStringLiteral("the price \"%1\" cut").arg(card->priceText());
    }

    // Where the page's parts stand: the same whichever width the window had before.
    QStringList layoutOf(PosScreen *screen) const {
        QStringList out;
        for (const char *name : {"posTopBar", "posActions", "posSearch", "gridScroll", "productGrid", "cartPanel",
                                 "cartBar", "cartBarWhat", "cartBarTotal"}) {
            for (QWidget *w : screen->findChildren<QWidget *>(QString::fromLatin1(name))) {
                if (discarded(w)) continue;
                if (!w->isVisible()) {
                    out << QString::fromLatin1(name) + QStringLiteral(" hidden");
                    continue;
                }
                const QRect box = boxIn(w, window);
                out << QStringLiteral("%1 %2,%3 %4×%5")
                           .arg(QString::fromLatin1(name))
                           .arg(box.x())
                           .arg(box.y())
                           .arg(box.width())
                           .arg(box.height());
            }
        }
        return out;
    }

    testsupport::NavigatorWindow *window = nullptr;
};

} // namespace

// From the narrowest window to the widest, with the cart's four lines: with the products' cards, with a search that
// finds nothing (the empty state beside the cart), and with the cards again (the empty state, hidden, still counts
// in the products' side).
TEST_F(CounterFit, EveryWidthShowsTheCartAndTheNamesWhole) {
    PosScreen *screen = open({500, 720});
    ASSERT_TRUE(screen);
    fill(screen);
    QStringList failures;
    for (const QString &search : {QString(), kNoMatch, QString()}) {
        screen->searchField()->setText(search);
        ASSERT_TRUE(
            waitUntil([&] { return search.isEmpty() ? screen->cards().size() == 6 : screen->cards().isEmpty(); }));
        for (const int width : sweptWidths()) {
            resize(width);
            QStringList found = problems(screen);
            // A layout that settles once more (a scroll bar that came) gets its chance; what is left is the result.
            if (!found.isEmpty()) (void)waitUntil([&] { return (found = problems(screen)).isEmpty(); });
            const QString where =
                QStringLiteral("%1 px%2: ").arg(width).arg(search.isEmpty() ? QString() : QStringLiteral(", no match"));
            for (const QString &f : found) failures << where + f;
            if (width == 600 || width == 640 || width == 500)
                testsupport::saveScreenshot(window,
                                            QStringLiteral("counter_fit_%1%2")
                                                .arg(width)
                                                .arg(search.isEmpty() ? QString() : QStringLiteral("_no_match")));
        }
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " problems:\n"
                                    << failures.join(QLatin1Char('\n')).toStdString();
}

// A window resized to a narrow width shows the page as if opened at that width: the cart bar at the foot of the
// products, in view.
TEST_F(CounterFit, AResizedWindowLooksAsIfOpenedAtItsWidth) {
    const struct { int from, to; } paths[] = {{1280, 500}, {1280, 560}, {500, 560}, {560, 1280}};
    for (const auto &path : paths) {
        SCOPED_TRACE(testing::Message() << path.from << " → " << path.to);
        cart().clearCart();
        PosScreen *screen = open({path.to, 720});
        ASSERT_TRUE(screen);
        fill(screen);
        settle();
        const QStringList opened = layoutOf(screen);
        EXPECT_EQ(problems(screen), QStringList());

        screen = open({path.from, 720});
        ASSERT_TRUE(screen);
        resize(path.to);
        EXPECT_EQ(layoutOf(screen), opened);
        const QStringList found = problems(screen);
        EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
        if (path.to < 600) {
            EXPECT_TRUE(screen->cartBar()->isVisible());
            EXPECT_TRUE(pageView(screen).contains(boxIn(screen->cartBar(), window)));
            EXPECT_EQ(screen->cartButtonText(), QStringLiteral("4 mon"));
        }
        testsupport::saveScreenshot(window, QStringLiteral("counter_resized_%1_%2").arg(path.from).arg(path.to));
    }
}

// In the low windows a laptop's window manager leaves (800×540, 1024×540), and at every size from 500×600 up, with
// the cart's lines (the cart bar over the products in a narrow window): no card is taller than the part of the grid
// it is seen in, and a group's heading and a row of whole cards show at once, each with its name and price whole.
TEST_F(CounterFit, ALowWindowShowsARowOfWholeCards) {
    const QSize sizes[] = {{1024, 540}, {800, 540}, {1366, 540}, {1920, 540}, {500, 600},
                           {560, 600},  {640, 600}, {800, 600},  {1024, 600}, {1024, 768}};
    for (const QSize size : sizes) {
        SCOPED_TRACE(QStringLiteral("%1×%2").arg(size.width()).arg(size.height()).toStdString());
        cart().clearCart();
        PosScreen *screen = open(size);
        ASSERT_TRUE(screen);
        fill(screen);
        settle();
        auto *scroll = screen->findChild<QAbstractScrollArea *>(QStringLiteral("gridScroll"));
        ASSERT_TRUE(scroll);
        // The part of the grid a person sees: above the cart bar where it floats over the cards.
        QRect view = boxIn(scroll->viewport(), window);
        if (screen->cartBar()->isVisible()) view.setBottom(std::min(view.bottom(), boxIn(screen->cartBar(), window).top() - 1));
        QStringList found = problems(screen);
        int whole = 0;
        for (ProductCard *card : screen->cards()) {
            const QString name = card->product().name;
            if (card->height() > view.height())
                found << QStringLiteral("card \"%1\" %2 px tall in a view of %3").arg(name).arg(card->height()).arg(view.height());
            if (!view.contains(boxIn(card, window))) continue;
            ++whole;
            for (QWidget *text : {static_cast<QWidget *>(card->nameLabel()), static_cast<QWidget *>(card->priceLabel())})
                if (!view.contains(boxIn(text, window)))
                    found << QStringLiteral("card \"%1\": its %2 out of view").arg(name, text->objectName());
        }
        if (whole < 2) found << QStringLiteral("%1 whole cards in a view of %2 px").arg(whole).arg(view.height());
        const QString shot = QStringLiteral("counter_low_%1x%2").arg(size.width()).arg(size.height());
        testsupport::saveScreenshot(window, shot);
        EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
    }
}

// In a low narrow window the cards keep the cart bar's room whether it shows or not: the first product added (the
// bar coming) moves no card.
TEST_F(CounterFit, TheCartBarComingMovesNoCard) {
    cart().clearCart();
    PosScreen *screen = open({500, 600});
    ASSERT_TRUE(screen);
    ASSERT_FALSE(screen->cartBar()->isVisible());
    const auto places = [&] {
        QStringList out;
        for (ProductCard *card : screen->cards()) {
            const QRect box = boxIn(card, window);
            out << QStringLiteral("%1 %2,%3 %4×%5").arg(card->product().name).arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height());
        }
        return out;
    };
    const QStringList before = places();
    cart().addProduct(screen->cards().first()->product());
    ASSERT_TRUE(waitUntil([&] { return screen->cartBar()->isVisible(); }));
    settle();
    EXPECT_EQ(places(), before);
}
