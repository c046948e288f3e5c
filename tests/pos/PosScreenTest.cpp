// The counter page offscreen: narrow and wide layouts, chips and groups, stock badges, search and the empty
// state, adding by tap and long press, the cart bar and sheet, clearing, and the quick product sheet.
#include "PosScreenFixture.h"

#include "modules/pos/PosText.h"
#include "modules/ban/providers/BanProviders.h"
#include "modules/pos/kitchen/KitchenConfirmSheet.h"
#include "modules/pos/kitchen/PosKitchenSend.h"
#include "modules/pos/screens/CartPanel.h"
#include "modules/pos/screens/CheckoutSheet.h"
#include "modules/pos/screens/PosAddItemsSheet.h"
#include "modules/pos/screens/PosScreen.h"
#include "modules/pos/screens/QuickAddProductSheet.h"
#include "modules/pos/widgets/PosControls.h"
#include "modules/pos/widgets/ProductCard.h"
#include "modules/pos/widgets/ProductGrid.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Dialogs.h"
#include "shared/widgets/PressGuard.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QStyleHints>

using namespace app;
using namespace app::pos;
using namespace posscreen;
using testsupport::waitUntil;

namespace {

class Counter : public PosScreenTest {
protected:
    // Tests must change data() and the session before calling this, since pushing the screen
    // starts its reads.
    PosScreen *open() {
        auto *screen = new PosScreen;
        window.nav->push(screen);
        // Either cards or the empty text ends the wait, so a catalogue with nothing to show does
        // not time out.
        EXPECT_TRUE(waitUntil([&] { return !screen->cards().isEmpty() || !screen->emptyText().isEmpty(); }));
        return screen;
    }
    // Looks only at the cards now shown; null when the name is filtered out or unknown.
    ProductCard *card(PosScreen *screen, const QString &name) {
        for (ProductCard *c : screen->cards())
            if (c->product().name == name) return c;
        return nullptr;
    }
    QStringList shownNames(PosScreen *screen) {
        QStringList names;
        for (ProductCard *c : screen->cards()) names << c->product().name;
        return names;
    }
};

class WideCounter : public Counter {
protected:
    // The base opens at 420 × 860; resizing here, before the test body pushes a screen, means the
    // screen is first laid out wide.
    WideCounter() : Counter() { window.resize(1180, 820); }
};

} // namespace

TEST_F(Counter, NarrowWindowGroupsProductsAndFloatsTheCartBar) {
    PosScreen *screen = open();
    EXPECT_FALSE(screen->isWide());
    EXPECT_FALSE(screen->embeddedCart()->isVisible());
    // Chips in first-occurrence order; products without a category form "Khac".
    EXPECT_EQ(screen->chipLabels(), (QStringList{"Tất cả", "Đồ uống", "Đồ ăn", "Tráng miệng"}));
    QStringList headings;
    // Headings from an earlier layout may still be children, so the discarded ones are left out.
    for (QWidget *h : screen->grid()->findChildren<QWidget *>(QStringLiteral("gridHeading")))
        if (!h->property("discarded").toBool())
            headings << h->findChild<QLabel *>(QStringLiteral("gridHeadingTitle"))->text();
    // Groups also follow first occurrence: the product without a category is fourth in the list,
    // before "Bánh flan", so its group comes third. It has a group but no chip.
    EXPECT_EQ(headings, (QStringList{"Đồ uống", "Đồ ăn", "Khac", "Tráng miệng"}));
    EXPECT_EQ(screen->grid()->columns(), 2);
    EXPECT_TRUE(screen->cartBar()->isHidden());
    EXPECT_TRUE(screen->clearButton()->isHidden());
    EXPECT_EQ(screen->cartButtonText(), QString());
    shot(QStringLiteral("pos_counter_narrow"));

    tap(card(screen, QString::fromUtf8("Cà Phê Sữa")));
    // The bar appears some time after the tap, so it is waited for; later taps find it already
    // there.
    ASSERT_TRUE(waitUntil([&] { return !screen->cartBar()->isHidden(); }));
    EXPECT_EQ(screen->cartBarText(), QString::fromUtf8("1 món | Cà Phê Sữa"));
    EXPECT_EQ(card(screen, QString::fromUtf8("Cà Phê Sữa"))->count(), 1);
    // Each tap sends one flight, and a landing is counted when it ends, so three taps must reach
    // three.
    EXPECT_TRUE(waitUntil([&] { return screen->landings() == 1; }));
    tap(card(screen, QString::fromUtf8("Bánh mì thịt")));
    tap(card(screen, QString::fromUtf8("Bánh mì thịt")));
    // One kind of product shows its name; with two, the bar shows units and kinds instead: 1 + 2
    // units, 2 kinds.
    EXPECT_EQ(screen->cartBarText(), QString::fromUtf8("3 món | 2 loại món"));
    EXPECT_EQ(screen->cartButtonText(), QStringLiteral("3 mon"));
    EXPECT_FALSE(screen->clearButton()->isHidden());
    // 29000 + 2 × 25000 = 79000.
    EXPECT_EQ(named<QPushButton>(screen->cartBar(), QStringLiteral("cartBarTotal"))->text(),
              QStringLiteral("79.000 đ"));
    ASSERT_TRUE(waitUntil([&] { return screen->landings() == 3; }));
    shot(QStringLiteral("pos_counter_narrow_cart"));

    // The card's minus takes one unit off the product's first line.
    tap(named(card(screen, QString::fromUtf8("Bánh mì thịt")), QStringLiteral("cardMinus")));
    // itemCount() adds up units, not lines: 3 less 1 leaves one of each product.
    EXPECT_EQ(cartState().itemCount(), 2);

    // The bar opens the cart sheet; "Xóa hết" clears at once and closes it.
    tap(screen->cartButton());
    CartPanel *sheet = nullptr;
    // Found by its object name, because the screen's embedded cart is a CartPanel too and a search
    // by type alone could return that one.
    ASSERT_TRUE(
        waitUntil([&] { return (sheet = window.findChild<CartPanel *>(QStringLiteral("cartSheet"))) != nullptr; }));
    ASSERT_EQ(sheet->lineRows().size(), 2);
    shot(QStringLiteral("pos_cart_sheet"));
    tap(named(sheet, QStringLiteral("clearAll")));
    // The cart is empty as soon as the tap returns, while the sheet needs time to go, hence the
    // wait below.
    EXPECT_TRUE(cartState().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return window.findChild<CartPanel *>(QStringLiteral("cartSheet")) == nullptr; }));
    EXPECT_TRUE(screen->cartBar()->isHidden());
}

TEST_F(Counter, ATapOnTheCartBarOpensTheCartSheetButItsTotalOpensCheckout) {
    PosScreen *screen = open();
    tap(card(screen, QString::fromUtf8("Cà Phê Sữa")));
    tap(card(screen, QString::fromUtf8("Bánh mì thịt")));
    QWidget *bar = screen->cartBar();
    ASSERT_TRUE(waitUntil([&] { return !bar->isHidden() && named(bar, QStringLiteral("cartBarWhat")); }));
    ASSERT_EQ(screen->cartBarText(), QString::fromUtf8("2 món | 2 loại món"));
    // Gives a child's centre in the bar's coordinates, because the clicks below are sent to the
    // bar and not to the child.
    const auto centreOf = [&](const char *name) {
        QWidget *w = named(bar, QString::fromLatin1(name));
        return w->mapTo(bar, w->rect().center());
    };
    const struct {
        const char *where;
        QPoint at;
    } spots[] = {{"count pill", centreOf("cartBarCount")},
                 {"line text", centreOf("cartBarWhat")},
                 {"bar's own edge", QPoint(4, bar->height() / 2)}};
    for (const auto &spot : spots) {
        // Confirms what each spot stands on: the two labels lie over children and the edge over
        // none, so a change of layout cannot quietly turn the three cases into one.
        ASSERT_EQ(bar->childAt(spot.at) == nullptr, std::string(spot.where) == "bar's own edge") << spot.where;
        QTest::mouseClick(bar, Qt::LeftButton, {}, spot.at);
        CartPanel *sheet = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            return (sheet = window.findChild<CartPanel *>(QStringLiteral("cartSheet"))) != nullptr;
        })) << spot.where;
        EXPECT_EQ(sheet->lineRows().size(), 2) << spot.where;
        platform::ui::closeSheet(sheet);
        // The old sheet must be gone before the next round, or the search by name would find it
        // and pass without a new one opening.
        ASSERT_TRUE(waitUntil([&] { return window.findChild<CartPanel *>(QStringLiteral("cartSheet")) == nullptr; }));
    }

    // The total pill opens checkout, not the cart sheet.
    tap(named(bar, QStringLiteral("cartBarTotal")));
    // Checked first, so that by the time the cart sheet is looked for, the tap has already taken
    // effect.
    EXPECT_NE(opened<CheckoutSheet>(), nullptr);
    EXPECT_EQ(window.findChild<CartPanel *>(QStringLiteral("cartSheet")), nullptr);
}

TEST_F(WideCounter, WideWindowShowsTheCartBesideTheProducts) {
    PosScreen *screen = open();
    ASSERT_TRUE(screen->isWide());
    EXPECT_TRUE(screen->embeddedCart()->isVisible());
    // The cart takes a fixed 320 pixels and the grid gets what is left.
    EXPECT_EQ(screen->embeddedCart()->width(), 320);
    tap(card(screen, QString::fromUtf8("Trà chanh")));
    tap(card(screen, QString::fromUtf8("Cà Phê Sữa")));
    // A note on the order is not a line: the row count below stays at 2.
    cart().setOrderNote(QStringLiteral("Ít đường"));
    EXPECT_TRUE(screen->cartBar()->isHidden());
    EXPECT_EQ(screen->embeddedCart()->lineRows().size(), 2);
    // 20000 + 29000 = 49000. "Trà chanh" can be sold at stock −3 because it has no minimum.
    EXPECT_EQ(screen->embeddedCart()->totalText(), QStringLiteral("49.000 đ"));
    // Columns depend on the grid's own width, not the window's, so the cart beside it counts
    // against them.
    EXPECT_EQ(screen->grid()->columns(), gridColumnsFor(screen->grid()->width()));
    ASSERT_TRUE(waitUntil([&] { return screen->landings() == 2; }));
    shot(QStringLiteral("pos_counter_wide"));

    // The top bar's clear asks first.
    tap(named(screen->clearButton(), QStringLiteral("clearCartButton")));
    auto *dialog = opened<platform::ui::AlertDialog>();
    EXPECT_EQ(dialog->titleLabel()->text(), QString::fromUtf8("Xóa giỏ hàng?"));
    QPushButton *yes = nullptr;
    // The dialog's buttons are told apart by their text; if none reads so, the check below stops
    // the test before a null is tapped.
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->text() == QString::fromUtf8("Xóa")) yes = b;
    ASSERT_NE(yes, nullptr);
    tap(yes);
    EXPECT_TRUE(waitUntil([&] { return cartState().isEmpty(); }));
}

// A second press on the cart's bins, 120 ms after the first, in the wide cart and in the cart sheet: the first takes
// its line out and the lines below move up; the second, wherever it lands on them, released at once or held 0.5 s,
// takes nothing out. A press on a line above (which stayed) takes it out at once, and so does a press on the line that
// slid in once the double-click interval is over. The guard's clock is the test's.
struct CartPressCase {
    const char *name;
    // True opens the sheet in a narrow window; false uses the embedded cart of a wide one.
    bool sheet;
};

// GoogleTest calls this to print the parameter, so a failure shows the case's name and not its raw
// bytes.
void PrintTo(const CartPressCase &c, std::ostream *out) { *out << c.name; }

class CartSecondPress : public PosScreenTest, public ::testing::WithParamInterface<CartPressCase> {
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so the window size can
    // already depend on it.
    CartSecondPress() : PosScreenTest(GetParam().sheet ? QSize(420, 860) : QSize(1180, 820)) {}
};

TEST_P(CartSecondPress, TakesOutTheLineAimedAtOnly) {
    // Moves only where the test adds to it, so the gaps between presses are exact however slowly
    // the test runs.
    qint64 now = 1000000;
    app::PressGuard::setClock([&] { return now; });
    // The guard's clock is shared and captures a local, so it must be put back before that local
    // goes, also when an ASSERT leaves early. The pointer is parked away from the window for the
    // tests that follow.
    const auto restore = qScopeGuard([] {
        app::PressGuard::setClock({});
        QCursor::setPos(QPoint(-100, -100));
    });
    // Taken from the platform, so the waits fit whatever interval is set there.
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    // Enough lines that several remain below the one pressed. The numbers are padded to two
    // digits, so names are unique and none is part of another, and prices run from 11000 to 22000.
    QList<ProductModel> twelve;
    for (int i = 1; i <= 12; ++i)
        twelve << product(QStringLiteral("c0000000-0000-4000-8000-0000000000%1").arg(i, 2, 10, QChar('0')),
                          QStringLiteral("Món %1").arg(i, 2, 10, QChar('0')), 10000 + i * 1000);
    // Set before the screen is pushed, as the product provider reads the list when it is built.
    data().products = twelve;
    auto *screen = new PosScreen;
    window.nav->push(screen);
    ASSERT_TRUE(waitUntil([&] { return screen->cards().size() == 12; }));
    const auto lineNames = [&] {
        QStringList out;
        for (const CartLine &line : cartState().lines) out << line.productName;
        return out;
    };
    // Fills through the notifier rather than by taps, so no presses on cards come between the ones
    // being timed.
    const auto fill = [&] {
        cart().clearCart();
        for (const ProductModel &p : twelve) cart().addProduct(p);
        return waitUntil([&] { return lineNames().size() == 12; });
    };
    ASSERT_TRUE(fill());
    CartPanel *panel = screen->embeddedCart();
    // The narrow window has to open its cart first, by a click on the bar's edge.
    if (GetParam().sheet) {
        QTest::mouseClick(screen->cartBar(), Qt::LeftButton, {}, QPoint(4, screen->cartBar()->height() / 2));
        ASSERT_TRUE(waitUntil([&] { return (panel = window.findChild<CartPanel *>(QStringLiteral("cartSheet"))); }));
    }
    // Rows alone are not enough: the panel must be visible for its buttons to have positions that
    // can be pressed.
    ASSERT_TRUE(panel && waitUntil([&] { return panel->isVisible() && panel->lineRows().size() == 12; }));
    // Events sent to the native window are routed by Qt to whatever widget lies at that point. A
    // click sent to a chosen widget would miss the case under test, where another line has moved
    // under the pointer.
    QWindow *handle = window.windowHandle();
    const auto press = [&](QPoint at) {
        // The real cursor position is moved as well, so code asking for it and code using the
        // event agree.
        QCursor::setPos(at);
        QTest::mouseMove(handle, handle->mapFromGlobal(at));
        QTest::mousePress(handle, Qt::LeftButton, {}, handle->mapFromGlobal(at));
    };
    const auto release = [&](QPoint at) { QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFromGlobal(at)); };
    const auto rowAt = [&](QPoint at) -> CartLineRow * {
        // childAt gives the innermost widget, perhaps a label or a button, so the walk goes up to
        // its row. Null means no line is there.
        for (QWidget *w = window.childAt(window.mapFromGlobal(at)); w; w = w->parentWidget())
            if (auto *row = qobject_cast<CartLineRow *>(w)) return row;
        return nullptr;
    };
    // The bin of the third line shown from the top of the cart's view, with lines below it.
    const auto aimedBin = [&]() -> QtyButton * {
        QList<QtyButton *> bins;
        for (CartLineRow *row : panel->lineRows())
            if (row->isVisible())
                for (QtyButton *b : row->findChildren<QtyButton *>())
                    if (b->iconName() == QStringLiteral("delete") && !b->visibleRegion().isEmpty()) bins << b;
        // Ordered by screen position, since the order in which rows are listed need not be the
        // order they appear in.
        std::sort(bins.begin(), bins.end(), [](QtyButton *x, QtyButton *y) {
            return x->mapToGlobal(QPoint()).y() < y->mapToGlobal(QPoint()).y();
        });
        // At least five bins must be in view, so two or more visible lines lie below the third and
        // can move up under the pointer.
        return bins.size() > 4 ? bins[2] : nullptr;
    };
    // The first press and release on the aimed bin; its line gone, the line that slid in is under the pointer.
    const auto firstPress = [&](QPoint &at, QString &gone) {
        // Every round starts again from twelve lines, and the bin is looked up anew because the
        // removal changed the rows.
        if (!fill()) return false;
        QtyButton *bin = aimedBin();
        if (!bin) return false;
        at = bin->mapToGlobal(bin->rect().center());
        // A row's accessible name is its product name, which lets it be compared with the cart's
        // lines. It is read before the press, as the row is about to go.
        gone = rowAt(at) ? rowAt(at)->accessibleName() : QString();
        now += interval; // the cart's own filling is long over
        press(at);
        // 40 ms of the test's clock between press and release, without really waiting.
        now += 40;
        release(at);
        // Two things must have happened: the line has left the cart, and another row already lies
        // under the point. Pressing again before the layout settled would not test the moved line.
        return waitUntil(
            [&] { return !lineNames().contains(gone) && rowAt(at) && rowAt(at)->accessibleName() != gone; });
    };

    // Fourteen rounds: released at once or held, each with seven offsets from the same pixel to 40
    // pixels lower.
    for (const bool held : {false, true})
        for (const QPoint move :
             {QPoint(0, 0), QPoint(3, 3), QPoint(0, 12), QPoint(12, 0), QPoint(0, 16), QPoint(20, 20), QPoint(0, 40)}) {
            SCOPED_TRACE(testing::Message() << "moved by " << move.x() << ", " << move.y() << (held ? ", held" : ""));
            QPoint at;
            QString gone;
            ASSERT_TRUE(firstPress(at, gone));
            const QStringList left = lineNames();
            ASSERT_EQ(left.size(), 11);
            // With the 40 ms before the release, the second press comes 120 ms after the first.
            now += 80;
            // Without a line here the press would hit nothing and the check below would pass for
            // the wrong reason.
            ASSERT_TRUE(rowAt(at + move)) << "a line under the second press";
            press(at + move);
            // Time passes before the release, so the held rounds show that a long hold does not
            // let the press through either.
            now += held ? 500 : 40;
            release(at + move);
            // There is no event to wait for when nothing should happen, so pending events are run
            // once to let an unwanted removal show itself.
            QCoreApplication::processEvents();
            EXPECT_EQ(lineNames(), left) << "the second press took out a line that had moved";
            // Lets the interval run out, so this round's second press has no say in the next one.
            now += interval;
        }

    // A line above the one that went stayed where it was: a press on its bin acts at once.
    QPoint at;
    QString gone;
    ASSERT_TRUE(firstPress(at, gone));
    now += 80;
    // The uppermost bin in view lies above the third, which was the one just removed, so its row
    // did not move.
    const auto topBin = [&]() -> QtyButton * {
        QtyButton *top = nullptr;
        for (CartLineRow *row : panel->lineRows())
            for (QtyButton *b : row->findChildren<QtyButton *>())
                if (b->iconName() == QStringLiteral("delete") && !b->visibleRegion().isEmpty() &&
                    (!top || b->mapToGlobal(QPoint()).y() < top->mapToGlobal(QPoint()).y()))
                    top = b;
        return top;
    };
    QtyButton *aboveBin = topBin();
    ASSERT_TRUE(aboveBin && rowAt(aboveBin->mapToGlobal(aboveBin->rect().center())));
    // Kept before the press, because the row goes with its line.
    const QString aboveName = rowAt(aboveBin->mapToGlobal(aboveBin->rect().center()))->accessibleName();
    // Still 120 ms after the first press, within the time in which a moved line is protected: what
    // counts is whether the line under the pointer moved, not only the time passed.
    press(aboveBin->mapToGlobal(aboveBin->rect().center()));
    release(aboveBin->mapToGlobal(aboveBin->rect().center()));
    EXPECT_TRUE(waitUntil([&] { return !lineNames().contains(aboveName); })) << "a line that stayed";
    // Once the interval is over, the line that slid in goes too.
    now += interval;
    // Read only now: removing the line above has moved the rest up again, so another line may lie
    // at this point than before.
    const QString slidIn = rowAt(at)->accessibleName();
    press(at);
    release(at);
    EXPECT_TRUE(waitUntil([&] { return !lineNames().contains(slidIn); })) << "after the interval";
    // Twelve less three: the aimed line, the one above it and the one that slid in.
    EXPECT_EQ(lineNames().size(), 9);
}

// The names become the end of the test names, so they must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Carts, CartSecondPress,
                         ::testing::Values(CartPressCase{"wide", false}, CartPressCase{"sheet", true}),
                         [](const ::testing::TestParamInfo<CartPressCase> &info) {
                             return std::string(info.param.name);
                         });

TEST(CounterGrid, ColumnsFollowTheProductAreaWidth) {
    // Each limit is tried on both sides: the third column starts at 600 and the fourth at 900.
    const struct { int width, columns; } cases[] = {{599, 2}, {600, 3}, {899, 3}, {900, 4}};
    for (const auto &c : cases) EXPECT_EQ(gridColumnsFor(c.width), c.columns) << c.width;
}

TEST_F(Counter, StockBadgesOnlyWithAMinimumAndOutOfStockIgnoresTaps) {
    // Added before the screen opens. The fraction below its minimum shows that the badge does not
    // round 5.7.
    data().products << product("b0000000-0000-4000-8000-000000000007", QStringLiteral("Soda"), 18000, {}, 5.7, 6);
    PosScreen *screen = open();
    // The minimum decides here: without one there is no badge even below zero, and the product can
    // still be tapped, as shown further down.
    EXPECT_EQ(card(screen, QString::fromUtf8("Trà chanh"))->stockText(), QString());                // min 0, stock −3
    EXPECT_EQ(card(screen, QString::fromUtf8("Trà đào cam sả"))->stockText(), QStringLiteral("5")); // min 5, stock 5
    EXPECT_EQ(card(screen, QStringLiteral("Soda"))->stockText(), QStringLiteral("5.7"));            // min 6, stock 5.7
    ProductCard *flan = card(screen, QString::fromUtf8("Bánh flan"));                               // min 5, stock 0
    EXPECT_EQ(flan->stockText(), QString::fromUtf8("Hết"));
    // Stock 0 counts as out because this product has a minimum of 5.
    EXPECT_TRUE(flan->isOutOfStock());
    tap(flan);
    EXPECT_TRUE(cartState().isEmpty());
    tap(card(screen, QString::fromUtf8("Trà chanh")));
    EXPECT_EQ(cartState().lines.size(), 1);

    // A long press opens the add-items sheet, out of stock or not.
    QTest::mousePress(flan, Qt::LeftButton, {}, flan->rect().center());
    PosAddItemsSheet *sheet = opened<PosAddItemsSheet>();
    QTest::mouseRelease(flan, Qt::LeftButton, {}, flan->rect().center());
    EXPECT_NE(sheet, nullptr);
    // Still one line: neither the long press nor its release adds the product to the cart.
    EXPECT_TRUE(cartState().lines.size() == 1);
}

TEST_F(Counter, ACategoryTypedWithCombiningMarksIsOneChipAndOneGroup) {
    // "Trà đào cam sả" keeps "Đồ uống" as composed letters; the other two drinks' categories were typed with
    // combining marks.
    const QString drinks = QString::fromUtf8("Đồ uống");
    // Form D splits the accented letters into base letters and marks: the same text to a reader,
    // but different characters in the string.
    data().products[0].category = drinks.normalized(QString::NormalizationForm_D);
    data().products[5].category = drinks.normalized(QString::NormalizationForm_D);
    // Makes sure the two writings really differ, as the test would prove nothing if they were
    // equal.
    ASSERT_NE(*data().products[0].category, drinks);
    PosScreen *screen = open();
    const QStringList chips = screen->chipLabels();
    // The chip for all products and three categories; treating the two writings apart would give
    // five.
    ASSERT_EQ(chips.size(), 4) << chips.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(chips.first(), QStringLiteral("Tất cả"));
    // The chip may carry either writing, so it is normalised before comparing.
    EXPECT_EQ(chips.at(1).normalized(QString::NormalizationForm_C), drinks);
    QStringList headings;
    for (QWidget *h : screen->grid()->findChildren<QWidget *>(QStringLiteral("gridHeading")))
        if (!h->property("discarded").toBool())
            headings << h->findChild<QLabel *>(QStringLiteral("gridHeadingTitle"))->text();
    // The three categories and the group for the product without one.
    EXPECT_EQ(headings.size(), 4) << headings.join(QStringLiteral(" | ")).toStdString();
    // The chip, chosen in either writing, shows the three drinks, each in the drinks' colour.
    for (const QString &chosen : {chips.at(1), drinks}) {
        screen->selectCategory(chosen);
        EXPECT_EQ(shownNames(screen), (QStringList{"Cà Phê Sữa", "Trà đào cam sả", "Trà chanh"}));
    }
    // The colour must not depend on the writing either.
    EXPECT_EQ(categoryStyle(data().products[0].category).color, categoryStyle(drinks).color);
}

TEST_F(Counter, SearchIgnoresAccentsMatchesSkusAndOffersANewProduct) {
    data().products[1].sku = QStringLiteral("BM-01");
    PosScreen *screen = open();
    screen->searchField()->setText(QStringLiteral("ca phe"));
    // Typed without accents, it matches the accented name; the cards are already filtered when
    // setText returns.
    EXPECT_EQ(shownNames(screen), (QStringList{"Cà Phê Sữa"}));
    // A code typed in small letters finds the SKU stored in capitals.
    screen->searchField()->setText(QStringLiteral("bm-01"));
    EXPECT_EQ(shownNames(screen), (QStringList{"Bánh mì thịt"}));

    screen->searchField()->setText(QStringLiteral("tra"));
    // Category and search apply together: "tra" leaves two of the three drinks, and none of the
    // food, which brings up the empty state.
    screen->selectCategory(QString::fromUtf8("Đồ uống"));
    EXPECT_EQ(shownNames(screen), (QStringList{"Trà đào cam sả", "Trà chanh"}));
    screen->selectCategory(QString::fromUtf8("Đồ ăn"));
    EXPECT_TRUE(screen->cards().isEmpty());
    EXPECT_EQ(screen->emptyText(),
              QString::fromUtf8("Không tìm thấy \"tra\" | Thêm sản phẩm mới với tên này? | Thêm \"tra\""));
    tap(named<QPushButton>(screen, QStringLiteral("emptyAdd")));
    auto *sheet = opened<QuickAddProductSheet>();
    // The searched text is carried over as the new product's name.
    EXPECT_EQ(sheet->nameField()->text(), QStringLiteral("tra"));
}

TEST_F(Counter, QuickProductReadsTypedMoneyAndCreatesIt) {
    PosScreen *screen = open();
    tap(named<QPushButton>(screen, QStringLiteral("quickAddButton")));
    auto *sheet = opened<QuickAddProductSheet>();
    EXPECT_EQ(sheet->nameField()->text(), QString());
    EXPECT_EQ(sheet->unit(), QString::fromUtf8("phần"));

    // Refusals stand under the fields; nothing is sent.
    const struct {
        // Typed texts and the error expected under each field; an empty string means that field
        // must show none.
        const char *name, *price, *cost;
        QString nameError, priceError, costError;
    } refusals[] = {
        {"   ", "25.000", "", QString::fromUtf8("Vui lòng nhập tên"), {}, {}},
        {"Trà", "", "", {}, QString::fromUtf8("Nhập giá > 0"), {}},
        {"Trà", "0", "", {}, QString::fromUtf8("Nhập giá > 0"), {}},
        {"Trà", "-5000", "", {}, QString::fromUtf8("Nhập giá > 0"), {}},
        {"Trà", "inf", "", {}, QString::fromUtf8("Nhập giá > 0"), {}},
        {"Trà", "nan", "", {}, QString::fromUtf8("Nhập giá > 0"), {}},
        {"Trà", "25.000", "mười", {}, {}, QString::fromUtf8("Giá vốn không hợp lệ")},
    };
    // The same sheet serves all cases, so errors left by one must have been cleared by the next
    // save. A blank cost is accepted, while "inf" and "nan", which number parsing can take as
    // values, are refused as prices.
    for (const auto &r : refusals) {
        sheet->nameField()->edit()->setText(QString::fromUtf8(r.name));
        sheet->priceField()->edit()->setText(QString::fromUtf8(r.price));
        sheet->costField()->edit()->setText(QString::fromUtf8(r.cost));
        sheet->_save();
        EXPECT_EQ(sheet->nameField()->errorText(), r.nameError) << r.price;
        EXPECT_EQ(sheet->priceField()->errorText(), r.priceError) << r.price;
        EXPECT_EQ(sheet->costField()->errorText(), r.costError) << r.price;
    }
    // None of the refused saves above reached the server.
    EXPECT_TRUE(sent(QStringLiteral("/products")).isEmpty());

    sheet->nameField()->edit()->setText(QString::fromUtf8("  Trà vải  "));
    // A dot and a comma both separate thousands: "25.000" is 25000 and, below, "9,000" is 9000.
    sheet->priceField()->edit()->setText(QStringLiteral("25.000"));
    EXPECT_EQ(sheet->previewText(), QString::fromUtf8("25 K Đ"));
    sheet->costField()->edit()->setText(QStringLiteral("9,000"));
    // Chosen, cleared, chosen again: an odd number of taps leaves the category set.
    sheet->chooseCategory(QString::fromUtf8("Đồ uống"));
    sheet->chooseCategory(QString::fromUtf8("Đồ uống")); // a second tap: no category
    sheet->chooseCategory(QString::fromUtf8("Đồ uống"));
    sheet->chooseUnit(QStringLiteral("ly"));
    shot(QStringLiteral("pos_quick_product"));
    sheet->_save();
    // The sheet closes after the save, so the request can be read now. With none sent before, the
    // first in the list is this one.
    ASSERT_TRUE(closed<QuickAddProductSheet>());
    const Json row = sent(QStringLiteral("/products"))[0].json();
    // The spaces typed around the name were trimmed.
    EXPECT_EQ(row["name"], "Trà vải");
    EXPECT_EQ(row["sell_price"], 25000);
    EXPECT_EQ(row["cost_price"], 9000);
    EXPECT_EQ(row["category"], "Đồ uống");
    EXPECT_EQ(row["unit"], "ly");
    EXPECT_EQ(snack(), QString::fromUtf8("✅ Đã thêm \"Trà vải\" vào thực đơn"));
}

TEST_F(Counter, AddItemsSheetAddsChosenProductsWithTheirNotes) {
    PosScreen *screen = open();
    tap(card(screen, QString::fromUtf8("Cà Phê Sữa"))); // a plain line already in the cart
    // The flight ends before the sheet opens, so it does not run into the picture taken later.
    ASSERT_TRUE(waitUntil([&] { return screen->landings() == 1; }));
    screen->openAddItems();
    auto *sheet = opened<PosAddItemsSheet>();
    EXPECT_EQ(sheet->confirmButton()->text(), QString::fromUtf8("Chọn món"));
    sheet->add(p(0).id);
    sheet->add(p(0).id);
    sheet->add(p(1).id);
    // The note belongs to the product, not to a unit, and is trimmed when added.
    sheet->noteField(p(1).id)->setText(QString::fromUtf8("  không hành "));
    sheet->add(p(3).id);
    sheet->remove(p(3).id);                                // back to zero: not chosen
    sheet->searchField()->setText(QStringLiteral("banh")); // hidden by the search, still added
    // Counts units, not products: two coffees and one bánh mì.
    EXPECT_EQ(sheet->confirmButton()->text(), QString::fromUtf8("Thêm 3 món vào giỏ"));
    shot(QStringLiteral("pos_add_items"));
    sheet->_confirm();
    ASSERT_TRUE(closed<PosAddItemsSheet>());
    const CartState s = cartState();
    // The coffees join the plain line already there; the product with a note gets a line of its
    // own.
    ASSERT_EQ(s.lines.size(), 2);
    EXPECT_EQ(s.lines[0].quantity, 3); // 1 + 2 on the plain line
    EXPECT_EQ(s.lines[1].note, QString::fromUtf8("không hành"));
    EXPECT_EQ(snack(), QString::fromUtf8("Đã thêm 3 món vào giỏ"));

    // "Chọn món" with nothing chosen only closes.
    screen->openAddItems();
    auto *again = opened<PosAddItemsSheet>();
    again->_confirm();
    EXPECT_TRUE(closed<PosAddItemsSheet>());
    EXPECT_EQ(cartState().lines.size(), 2);
}

TEST_F(Counter, ClearingIsRefusedWithoutThePermission) {
    // Signed in before the screen is built. Not being the owner matters, as the role then has to
    // carry the permission.
    signIn(QStringLiteral("waiter"), false); // no store role keys are read: refused
    PosScreen *screen = open();
    tap(card(screen, QString::fromUtf8("Cà Phê Sữa")));
    // The button is shown even without the permission; the refusal comes only when it is pressed.
    ASSERT_FALSE(screen->clearButton()->isHidden());
    tap(named<QPushButton>(screen->clearButton(), QStringLiteral("clearCartButton")));
    EXPECT_EQ(snack(), QString::fromUtf8("Bạn không có quyền huỷ đơn hàng"));
    // Refused before the question is asked, so no dialog may be open by the time the message
    // shows.
    EXPECT_EQ(live<platform::ui::AlertDialog>(), nullptr);
    EXPECT_FALSE(cartState().isEmpty());
}

TEST_F(Counter, AFailedProductListShowsTheError) {
    // Static, so that it outlives the container, which the fixture destroys only after the test's
    // locals are gone.
    static const platform::state::StreamProvider<QList<ProductModel>> failing([](platform::state::Ref) {
        return platform::Stream<QList<ProductModel>>([](platform::StreamSink<QList<ProductModel>> sink) {
            sink.addError(std::make_exception_ptr(platform::AppError(QStringLiteral("Mất kết nối"))));
        });
    });
    env.container().overrideWith(app::allProductsProvider, failing);
    // Pushed by hand, since open() waits for cards or an empty text and this test waits for the
    // failure label.
    auto *screen = new PosScreen;
    window.nav->push(screen);
    // The label is there from the start, so only its visibility tells that the error arrived.
    auto *failure = screen->findChild<QLabel *>(QStringLiteral("productsFailure"));
    ASSERT_TRUE(waitUntil([&] { return failure->isVisible(); }));
    EXPECT_EQ(failure->text(), QString::fromUtf8("Lỗi: Mất kết nối"));
}

TEST_F(Counter, TheKitchenPillSaysTheModuleIsOffAndATapReadsTheModulesAgain) {
    // A value shared by the whole program; the last line of the test sets it to 5000.
    app::ban::kitchenRecheckMs() = 2000;
    PosScreen *screen = open();
    PosKitchenSend *send = screen->kitchenSend();
    // The hint is read only once the modules have loaded, so that it reflects the server's answer.
    ASSERT_TRUE(waitUntil([&] { return env.loaded(app::activeModulesProvider); }));
    EXPECT_EQ(send->hint()->text(), QStringLiteral("Module Bếp đang tắt"));
    EXPECT_TRUE(send->hint()->isVisible());
    tap(card(screen, QString::fromUtf8("Cà Phê Sữa")));
    shot(QStringLiteral("pos_kitchen_module_off"));

    // Still off when read again: the hint, no confirmation.
    tap(send->button());
    // The modules are read from the server again first, so the message comes after a while and is
    // waited for.
    ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("Can bat Module Bep trong Modules truoc"); }));
    EXPECT_FALSE(live<KitchenConfirmSheet>());

    // Switched on on another device since: the tap reads it again and opens the confirmation.
    data().activeModules = QStringLiteral(R"(["pos","kitchen"])");
    tap(send->button());
    EXPECT_TRUE(opened<KitchenConfirmSheet>());
    EXPECT_EQ(send->hint()->text(), QStringLiteral("🔥 Bep san sang"));
    app::ban::kitchenRecheckMs() = 5000;
}

// The title's time follows the device clock on a page left open, to the next minute and day (it was the time the
// page was last drawn).
TEST_F(Counter, TheTitleTimeFollowsTheClock) {
    // Replaces the page's clock for this test. The old one is saved before the constructor swaps
    // it and put back when the object goes, also on an early return. The new clock points at this
    // object, so it must not be copied.
    struct Clock {
        std::function<qint64()> saved = posClock();
        qint64 now = 0;
        Clock() {
            posClock() = [this] { return now; };
        }
        ~Clock() { posClock() = saved; }
        // Taken as local time, which is what the title shows.
        void set(int day, QTime time) { now = QDateTime(QDate(2026, 3, day), time).toMSecsSinceEpoch(); }
    } clock;
    // Just before a minute ends: the next tick is due at once, and again while the clock stands.
    clock.set(5, QTime(16, 57, 59, 990));
    PosScreen *screen = open();
    // The minute is cut, not rounded: 16:57:59.990 still shows 16:57.
    EXPECT_EQ(screen->clockText(), QString::fromUtf8("16:57  ·  5/3/2026"));
    clock.set(5, QTime(17, 14, 59, 990));
    // A jump of 17 minutes must show as it is, so the tick has to read the clock again rather than
    // add a minute to the old text.
    EXPECT_TRUE(waitUntil([&] { return screen->clockText() == QString::fromUtf8("17:14  ·  5/3/2026"); }))
        << screen->clockText().toStdString();
    clock.set(5, QTime(23, 59, 59, 990));
    EXPECT_TRUE(waitUntil([&] { return screen->clockText() == QString::fromUtf8("23:59  ·  5/3/2026"); }));
    // 23:59:59.990 plus 10 ms is exactly midnight, so both the time and the date have to change.
    clock.now += 10;
    EXPECT_TRUE(waitUntil([&] { return screen->clockText() == QString::fromUtf8("00:00  ·  6/3/2026"); }))
        << screen->clockText().toStdString();
}
