// Presses beside the counter's small controls, as its screens build them: pressed and released 3, 8 and 14 px
// outside a control's drawn edge, on each side where the case points, a press does what a press in its middle does
// (3 and 8 px), or that or nothing (14 px: where the room around it is the control's), and never what another control
// does (the card under a card's "−", the row under a chip's ✕, the stepper beside). What a press did is read back from
// the cart, the add-items sheet and the routes open over the shell.
#include "PageFitLive.h"

#include "core/providers/SharedCells.h"
#include "modules/pos/cart/CartNotifier.h"
#include "modules/pos/providers/PosProviders.h"
#include "modules/pos/screens/PosAddItemsSheet.h"
#include "modules/pos/screens/PosScreen.h"
#include "modules/pos/widgets/PosControls.h"
#include "modules/pos/widgets/ProductCard.h"
#include "platform/ui/ModalLayer.h"
#include "support/FakePlugins.h"

#include <QCursor>
#include <QScrollArea>
#include <QTest>
#include <QWindow>

namespace nearpress {

using namespace app;
using namespace pagefit;

enum Side { Above, Below, Left, Right };

struct NearCase {
    const char *name;
    int width, height;
    QList<Side> sides;
    // Sets the screen up as the case starts it (again before each press) and returns the control.
    std::function<QWidget *(class NearPressLive &)> open;
};

void PrintTo(const NearCase &c, std::ostream *out) { *out << c.name; }

const QString kDish = QStringLiteral("Bạc xỉu");

class NearPressLive : public PageFitLive, public ::testing::WithParamInterface<NearCase> {
public:
    MainShell *shell = nullptr;
    int baseDepth = 0;

    platform::ui::Navigator *navigator() const { return nav; }
    CartNotifier &cartNotifier() { return env.container().notifier(cartProvider); }
    QWidget *top() const { return nav->currentRoute(); }

    QWidget *page(int tab) {
        env.container().set(navTabProvider, tab);
        settleLayouts();
        return shell->page(tab);
    }

    using PageFitLive::find; // for the cases' steps


    // Back to the shell with an empty cart.
    void backToTheShell() {
        nav->popUntil(platform::ui::Navigator::isFirst);
        settleLayouts();
        cartNotifier().clearCart();
        settleLayouts();
    }

    // What the presses change: the cart's lines, note and customer, the add-items sheet's choice, the routes over the
    // shell.
    QString state() {
        settleLayouts();
        const CartState &cart = env.container().read(cartProvider);
        QStringList lines;
        for (const CartLine &l : cart.lines) lines << l.productName + QChar(0x00D7) + QString::number(l.quantity);
        QString out = lines.join(QLatin1Char(',')) + QStringLiteral(" | note ") + cart.orderNote.value_or(QString()) +
                      QStringLiteral(" | customer ") + cart.customerName.value_or(QString()) +
                      QStringLiteral(" | routes %1").arg(nav->depth() - baseDepth);
        if (auto *sheet = top()->findChild<pos::PosAddItemsSheet *>())
            out += QStringLiteral(" | chosen %1").arg(sheet->total());
        return out;
    }

    void tapAt(QPoint global) {
        QWindow *handle = window->windowHandle();
        const QPoint at = handle->mapFromGlobal(global);
        QCursor::setPos(global);
        QTest::mouseMove(handle, at);
        QTest::mousePress(handle, Qt::LeftButton, {}, at);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, at);
        settleLayouts();
    }
};

pos::ProductCard *cardOf(NearPressLive &t, const QString &name) {
    auto *screen = qobject_cast<pos::PosScreen *>(t.page(NavTabs::kPos));
    if (!screen) return nullptr;
    return t.find<pos::ProductCard>(screen, [&](pos::ProductCard *c) { return c->product().name == name; });
}

ProductModel product(const QString &id, const QString &name, double price) {
    ProductModel p;
    p.id = id;
    p.name = name;
    p.sellPrice = price;
    p.stockQty = 50;
    return p;
}

// The wide cart panel with one line at ×3, and its stepper `icon`.
QWidget *cartStepper(NearPressLive &t, const QString &icon) {
    t.backToTheShell();
    t.cartNotifier().addProduct(product(QStringLiteral("np-cake"), QStringLiteral("Bánh kem sinh nhật"), 600000), 3);
    auto *screen = qobject_cast<pos::PosScreen *>(t.page(NavTabs::kPos));
    if (!screen || !screen->isWide()) return nullptr;
    return t.find<pos::QtyButton>(screen, [&](pos::QtyButton *b) { return b->iconName() == icon; });
}

const NearCase kCases[] = {
    // The "−" in a card's corner, at ×2 (the narrow counter): the card under it adds one.
    {"aProductCardsMinus", 560, 800, {Above, Below, Left, Right},
     [](NearPressLive &t) -> QWidget * {
         t.backToTheShell();
         pos::ProductCard *card = cardOf(t, kDish);
         if (!card) return nullptr;
         t.cartNotifier().addProduct(card->product(), 2);
         return t.find<QWidget>(card, [](QWidget *w) { return w->objectName() == QStringLiteral("cardMinus"); });
     }},
    // A cart line's steppers, "−" 6 px, a count and 6 px from "+".
    {"aCartLinesMinus", 1280, 800, {Above, Below, Left, Right},
     [](NearPressLive &t) { return cartStepper(t, QStringLiteral("remove")); }},
    {"aCartLinesPlus", 1280, 800, {Above, Below, Left, Right},
     [](NearPressLive &t) { return cartStepper(t, QStringLiteral("add")); }},
    // The add-items sheet's "+" of a row, the rows 6 px apart, each with its own "+".
    {"theAddItemsSheetsPlus", 1280, 800, {Above, Below, Left, Right},
     [](NearPressLive &t) -> QWidget * {
         t.backToTheShell();
         t.page(NavTabs::kPos);
         pos::PosAddItemsSheet::open(t.top());
         auto *sheet = t.find<pos::PosAddItemsSheet>(t.navigator(), [](pos::PosAddItemsSheet *) { return true; });
         if (!sheet) return nullptr;
         return t.find<pos::QtyButton>(sheet, [](pos::QtyButton *b) {
             return b->iconName() == QStringLiteral("add") && b->parentWidget()->accessibleName() == kDish;
         });
     }},
    // The ✕ of the order note's chip: the row under it opens the note's sheet.
    {"theOrderNotesClear", 1280, 800, {Above, Left, Right},
     [](NearPressLive &t) -> QWidget * {
         t.backToTheShell();
         t.cartNotifier().addProduct(product(QStringLiteral("np-cake"), QStringLiteral("Bánh kem sinh nhật"), 600000));
         t.cartNotifier().setOrderNote(QStringLiteral("Ít đá"));
         return t.find<QWidget>(t.page(NavTabs::kPos),
                                [](QWidget *w) { return w->objectName() == QStringLiteral("orderNoteClear"); });
     }},
    // The ✕ of the customer's chip: the chip under it does nothing of its own.
    {"theCustomersClear", 1280, 800, {Below, Left, Right},
     [](NearPressLive &t) -> QWidget * {
         t.backToTheShell();
         t.cartNotifier().addProduct(product(QStringLiteral("np-cake"), QStringLiteral("Bánh kem sinh nhật"), 600000));
         t.cartNotifier().setCustomer(QStringLiteral("np-member"), QStringLiteral("Lan"), 15, QDateTime(), 120, 0, 0);
         return t.find<QWidget>(t.page(NavTabs::kPos),
                                [](QWidget *w) { return w->objectName() == QStringLiteral("customerClear"); });
     }},
};

// The point `by` px outside `box` on `side`, level with its middle.
QPoint outside(const QRect &box, Side side, int by) {
    const QPoint middle = box.center();
    switch (side) {
    case Above:
        return {middle.x(), box.top() - by};
    case Below:
        return {middle.x(), box.bottom() + by};
    case Left:
        return {box.left() - by, middle.y()};
    case Right:
        return {box.right() + by, middle.y()};
    }
    return middle;
}

const char *sideName(Side side) {
    static const char *const names[] = {"above", "below", "left of", "right of"};
    return names[side];
}

TEST_P(NearPressLive, APressBesideASmallControlIsItsOrNothing) {
    const NearCase c = GetParam();
    testsupport::FakePlugins::install();
    shell = openShell();
    ASSERT_TRUE(shell);
    ASSERT_TRUE(resizeTo({c.width, c.height}));
    baseDepth = nav->depth();
    const auto shown = [&]() -> QPointer<QWidget> {
        QPointer<QWidget> control = c.open(*this);
        // In view, clear of a list's edges and of the cart bar over the narrow grid.
        for (QWidget *p = control ? control->parentWidget() : nullptr; p; p = p->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(p); area && area->widget() && area->widget()->isAncestorOf(control))
                area->ensureWidgetVisible(control, 0, 150);
        settleLayouts();
        return control;
    };

    // A press in its middle: what the control does.
    QPointer<QWidget> control = shown();
    ASSERT_TRUE(control) << "no control";
    const std::string before = state().toStdString();
    tapAt(control->mapToGlobal(control->rect().center()));
    const std::string acted = state().toStdString();
    ASSERT_NE(acted, before) << "a press in its middle did nothing";

    for (const Side side : c.sides)
        for (const int by : {3, 8, 14}) {
            SCOPED_TRACE(testing::Message() << by << " px " << sideName(side) << " it");
            control = shown();
            ASSERT_TRUE(control);
            ASSERT_EQ(state().toStdString(), before);
            const QRect box(control->mapToGlobal(QPoint(0, 0)), control->size());
            const QPoint at = outside(box, side, by);
            ASSERT_TRUE(window->geometry().contains(at)) << "outside the window";
            tapAt(at);
            const std::string after = state().toStdString();
            if (by < 14)
                EXPECT_EQ(after, acted) << "before: " << before;
            else
                EXPECT_TRUE(after == acted || after == before) << after << " (the control's: " << acted << ")";
        }
    backToTheShell();
    QCursor::setPos(QPoint(-100, -100));
}

INSTANTIATE_TEST_SUITE_P(SmallControls, NearPressLive, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<NearCase> &info) { return std::string(info.param.name); });

} // namespace nearpress
