// A double click on the café owner's screens, on the press guard's clock: the second press 120 ms after the first,
// on the same point or 12 px away. On a control that opens a sheet, a dialog or a page, or a card that opens the page
// of its cards, exactly that one sheet, dialog or page is open afterwards and nothing on it acted (the second press
// landed on what the first one opened, and is held). On a control that stays, the second press acts: a product card
// double-clicked adds two, a cart line's "+" double-tapped adds two while the line's total grows under it; the
// product card's "−" at ×1 goes with its first press, and the second one does not add the item back.
#include "PageFitLive.h"

#include "modules/finance/widgets/FinanceWidgets.h"
#include "modules/pos/cart/CartNotifier.h"
#include "modules/pos/providers/PosProviders.h"
#include "modules/pos/screens/PosScreen.h"
#include "modules/pos/widgets/PosControls.h"
#include "modules/pos/widgets/ProductCard.h"
#include "modules/settings/screens/SettingsParts.h"
#include "modules/staff/PermissionsTab.h"
#include "modules/staff/RoleManagerScreen.h"
#include "main/shell/SlotPickerSheet.h"
#include "platform/ui/ModalLayer.h"
#include "platform/ui/Tap.h"
#include "shared/widgets/PressGuard.h"
#include "support/FakePlugins.h"
#include "support/PressGuardClock.h"
#include "support/WidgetProbe.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>

namespace doubleclick {

using namespace app;
using namespace pagefit;
using testsupport::waitUntil;

using GuardClock = testsupport::PressGuardClock;

class DoubleClickLive;

// A control of a screen, as a case finds it once its screen shows.
struct Target {
    QPointer<QWidget> widget;
    QPoint at;       // in the widget (its centre when null)
    int windowY = 0; // where its list puts it in the window (0: anywhere in view)
};

struct ClickCase {
    const char *name;
    int width, height;
    QList<QPoint> apart;                              // where the second press lands, from the first
    std::function<Target(DoubleClickLive &)> open;    // shows the screen, returns what is double-clicked
    std::function<bool(DoubleClickLive &)> firstDone; // the first press and release have had their effect
    std::function<QString(DoubleClickLive &)> check;  // what is wrong afterwards (empty: nothing)
    std::function<void(DoubleClickLive &)> reset;     // back to the shell as it was, for the next distance
};

void PrintTo(const ClickCase &c, std::ostream *out) { *out << c.name; }

class DoubleClickLive : public PageFitLive, public ::testing::WithParamInterface<ClickCase> {
public:
    MainShell *shell = nullptr;
    int baseDepth = 0;

    platform::ui::Navigator *navigator() const { return nav; }
    testsupport::AppEnvironment &environment() { return env; }
    QWidget *top() const { return nav->currentRoute(); }
    bool sheetOpen() const { return qobject_cast<platform::ui::ModalLayer *>(nav->currentRoute()) != nullptr; }
    int extraRoutes() const { return nav->depth() - baseDepth; }

    static void settle() { settleLayouts(); }

    QWidget *page(int tab) {
        env.container().set(navTabProvider, tab);
        settleLayouts();
        return shell->page(tab);
    }

    template <typename T>
    T *find(QWidget *root, const std::function<bool(T *)> &which) {
        T *found = nullptr;
        (void)waitUntil([&] {
            settleLayouts();
            for (T *w : root->findChildren<T *>())
                if (w->isVisible() && which(w)) found = w;
            return found != nullptr;
        });
        return found;
    }

    QString cart() {
        QStringList out;
        for (const CartLine &l : env.container().read(cartProvider).lines)
            out << l.productName + QChar(0x00D7) + QString::number(l.quantity);
        return out.join(QLatin1Char(','));
    }

    double quantityOf(const QString &product) {
        double n = 0;
        for (const CartLine &l : env.container().read(cartProvider).lines)
            if (l.productName == product) n += l.quantity;
        return n;
    }

    void closeRoutes() {
        nav->popUntil(platform::ui::Navigator::isFirst);
        settleLayouts();
    }

    void press(QPoint global) {
        QWindow *handle = window->windowHandle();
        QCursor::setPos(global);
        QTest::mouseMove(handle, handle->mapFromGlobal(global));
        QTest::mousePress(handle, Qt::LeftButton, {}, handle->mapFromGlobal(global));
    }
    void release(QPoint global) {
        QWindow *handle = window->windowHandle();
        QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFromGlobal(global));
    }

protected:
    void SetUp() override {
        PageFitLive::SetUp();
        ModuleTile::tapDelayMs() = 160;
    }
    void TearDown() override {
        QCursor::setPos(QPoint(-100, -100));
        PageFitLive::TearDown();
    }
};

// A shown label showing `text` under `root`.
bool showsText(QWidget *root, const QString &text) {
    if (!root) return false;
    for (QLabel *l : root->findChildren<QLabel *>())
        if (l->isVisible() && l->text() == text) return true;
    return false;
}

ProductModel product(const QString &id, const QString &name, double price) {
    ProductModel p;
    p.id = id;
    p.name = name;
    p.sellPrice = price;
    p.stockQty = 50;
    return p;
}

// The product card of `name` on the counter.
pos::ProductCard *cardOf(DoubleClickLive &t, const QString &name) {
    auto *screen = qobject_cast<pos::PosScreen *>(t.page(NavTabs::kPos));
    if (!screen) return nullptr;
    return t.find<pos::ProductCard>(screen, [&](pos::ProductCard *c) { return c->product().name == name; });
}

const QString kDish = QStringLiteral("Bạc xỉu");

// The first click opened a sheet or dialog, and exactly that one is on top of the shell.
bool sheetOnTop(DoubleClickLive &t) { return t.sheetOpen(); }

QString oneSheetOnTop(DoubleClickLive &t) {
    if (t.extraRoutes() != 1 || !t.sheetOpen()) return QStringLiteral("routes over the shell: %1").arg(t.extraRoutes());
    return {};
}

// The shell as it was: no route over it, an empty cart.
void backToTheShell(DoubleClickLive &t) {
    t.closeRoutes();
    t.environment().container().notifier(cartProvider).clearCart();
}

// The shown widget named `name` on the page of `tab`.
Target named(DoubleClickLive &t, int tab, const QString &name, int windowY = 0) {
    QWidget *page = t.page(tab);
    return Target{t.find<QWidget>(page, [&](QWidget *w) { return w->objectName() == name; }), {}, windowY};
}

const ClickCase kCases[] = {
    {"aFreeTableCardOpensOneSheet", 1280, 800, {{0, 0}, {12, 0}},
     [](DoubleClickLive &t) {
         QWidget *floor = t.page(NavTabs::kTables);
         auto *card = t.find<ban::TableCard>(
             floor, [](ban::TableCard *c) { return !c->isOccupied() && c->table().name == QStringLiteral("VIP 2"); });
         return Target{card, {}, 260}; // where the sheet's backdrop comes
     },
     sheetOnTop,
     [](DoubleClickLive &t) -> QString {
         if (QString wrong = oneSheetOnTop(t); !wrong.isEmpty()) return wrong;
         if (!testsupport::buttonWithText(t.top(), QStringLiteral("Mở bàn")))
             return QStringLiteral("the sheet on top is not \"Mở bàn\"");
         return {};
     },
     backToTheShell},
    {"aCartLinesNoteChipOpensOneSheet", 1280, 800, {{0, 0}, {12, 0}},
     [](DoubleClickLive &t) {
         auto &cart = t.environment().container().notifier(cartProvider);
         cart.clearCart();
         cart.addProduct(product(QStringLiteral("dc-note"), QStringLiteral("Bạc xỉu"), 29000));
         return named(t, NavTabs::kPos, QStringLiteral("noteChip"));
     },
     sheetOnTop, oneSheetOnTop, backToTheShell},
    {"theCashBooksExpenseButtonOpensOneSheet", 1280, 800, {{0, 0}, {12, 0}},
     [](DoubleClickLive &t) { return named(t, NavTabs::kFinance, QStringLiteral("addExpense")); }, sheetOnTop,
     oneSheetOnTop, backToTheShell},
    {"thePinRecoveryEmailTileOpensOneDialog", 1280, 800, {{0, 0}, {12, 0}},
     [](DoubleClickLive &t) { return named(t, NavTabs::kSettings, QStringLiteral("recoveryEmailTile")); }, sheetOnTop,
     [](DoubleClickLive &t) -> QString {
         if (QString wrong = oneSheetOnTop(t); !wrong.isEmpty()) return wrong;
         if (!t.top()->findChild<QWidget *>(QStringLiteral("recoveryEmailDialog")))
             return QStringLiteral("the dialog on top is not the recovery e-mail's");
         return {};
     },
     backToTheShell},
    {"aHomeModuleTileOpensOnePage", 1280, 800, {{0, 0}, {12, 0}},
     [](DoubleClickLive &t) {
         QWidget *home = t.page(NavTabs::kDashboard);
         auto *tile =
             t.find<ModuleTile>(home, [](ModuleTile *m) { return m->data().title == QStringLiteral("In Hoá Đơn"); });
         return Target{tile, {}};
     },
     // The tile acts a moment after its release: the second press comes before it has.
     [](DoubleClickLive &) { return true; },
     [](DoubleClickLive &t) -> QString {
         if (!waitUntil([&] { return t.extraRoutes() >= 1; })) return QStringLiteral("no page opened");
         testsupport::settle(400); // a second page would come 160 ms after the first
         if (t.extraRoutes() != 1) return QStringLiteral("pages opened: %1").arg(t.extraRoutes());
         return {};
     },
     backToTheShell},
    {"aSlotPickerTileSetsItsSlotAndOpensNothingUnder", 500, 800, {{0, 0}, {12, 0}},
     [](DoubleClickLive &t) {
         t.page(NavTabs::kInventory);
         t.shell->_showSlotPicker(3);
         auto *tile = t.find<SlotTabTile>(t.navigator(), [](SlotTabTile *s) { return s->tab() == NavTabs::kKitchen; });
         return Target{tile, {}};
     },
     [](DoubleClickLive &t) { return !t.sheetOpen() && t.extraRoutes() == 0; },
     [](DoubleClickLive &t) -> QString {
         testsupport::settle(100);
         if (t.extraRoutes() != 0) return QStringLiteral("routes over the shell: %1").arg(t.extraRoutes());
         if (!t.shell->slotList().contains(NavTabs::kKitchen)) return QStringLiteral("the slot was not set");
         return {};
     },
     backToTheShell},
    {"theBackupTileOpensOnePageAndExportsNothing", 1280, 800, {{0, 0}, {12, 0}},
     [](DoubleClickLive &t) {
         QWidget *settings = t.page(NavTabs::kSettings);
         auto *tile = t.find<settings::SettingsTile>(
             settings, [](settings::SettingsTile *s) { return s->titleLabel()->text() == QStringLiteral("Sao lưu"); });
         // Under it, once the backup page opens: its first export ("Đơn hàng").
         return Target{tile, {}, 208};
     },
     [](DoubleClickLive &t) { return t.extraRoutes() == 1; },
     [](DoubleClickLive &t) -> QString {
         testsupport::settle(300);
         if (t.extraRoutes() != 1 || t.sheetOpen())
             return QStringLiteral("routes over the shell: %1").arg(t.extraRoutes());
         for (QWidget *w : t.top()->findChildren<QWidget *>())
             if (w->isVisible() && w->inherits("app::BusyRing")) return QStringLiteral("an export started");
         if (const int shared = testsupport::FakePlugins::state().count(QStringLiteral("shareFiles")))
             return QStringLiteral("an export was shared (%1)").arg(shared);
         return {};
     },
     backToTheShell},
    {"aRoleCardOpensTheRoleManagerAndExpandsNoRole", 1280, 800, {{0, 0}, {12, 0}},
     [](DoubleClickLive &t) {
         QWidget *staff = t.page(NavTabs::kStaff);
         // The permissions tab shows once chosen.
         for (QTabBar *bar : staff->findChildren<QTabBar *>())
             for (int i = 0; i < bar->count(); ++i)
                 if (bar->tabText(i).contains(QStringLiteral("Phân quyền"))) bar->setCurrentIndex(i);
         auto *card = t.find<staff::RoleSummaryCard>(
             staff, [](staff::RoleSummaryCard *c) { return showsText(c, QStringLiteral("Thu ngân")); });
         return Target{card, {}};
     },
     [](DoubleClickLive &t) { return t.extraRoutes() == 1; },
     [](DoubleClickLive &t) -> QString {
         testsupport::settle(100);
         if (t.extraRoutes() != 1) return QStringLiteral("routes over the shell: %1").arg(t.extraRoutes());
         for (RoleCard *card : t.top()->findChildren<RoleCard *>())
             if (card->isExpanded()) return QStringLiteral("the role \"%1\" expanded").arg(card->role().name);
         return {};
     },
     backToTheShell},
    {"aProductCardsMinusAtOneLeavesTheItemOut", 1280, 800, {{0, 0}, {0, 4}},
     [](DoubleClickLive &t) {
         auto &cart = t.environment().container().notifier(cartProvider);
         cart.clearCart();
         pos::ProductCard *card = cardOf(t, kDish);
         if (!card) return Target{};
         cart.addProduct(card->product());
         return Target{t.find<QWidget>(card, [](QWidget *w) { return w->objectName() == QStringLiteral("cardMinus"); }),
                       {}};
     },
     [](DoubleClickLive &t) { return t.quantityOf(kDish) == 0; },
     [](DoubleClickLive &t) -> QString {
         testsupport::settle(50);
         if (t.quantityOf(kDish) != 0) return QStringLiteral("the cart holds %1").arg(t.cart());
         return {};
     },
     backToTheShell},
    {"aProductCardDoubleClickedAddsTwo", 1280, 800, {{0, 0}, {12, 0}},
     [](DoubleClickLive &t) {
         t.environment().container().notifier(cartProvider).clearCart();
         pos::ProductCard *card = cardOf(t, kDish);
         return Target{card, card ? QPoint(card->width() / 3, card->height() * 2 / 3) : QPoint()};
     },
     [](DoubleClickLive &t) { return t.quantityOf(kDish) == 1; },
     [](DoubleClickLive &t) -> QString {
         if (!waitUntil([&] { return t.quantityOf(kDish) == 2; })) return QStringLiteral("the cart holds %1").arg(t.cart());
         return {};
     },
     backToTheShell},
    {"aCartLinesPlusInTheNarrowSheetAddsTwoAsItsTotalGrows", 560, 800, {{0, 0}, {2, 2}},
     [](DoubleClickLive &t) {
         auto &cart = t.environment().container().notifier(cartProvider);
         cart.clearCart();
         cart.addProduct(product(QStringLiteral("dc-big"), QStringLiteral("Bánh kem sinh nhật"), 600000));
         cart.addProduct(product(QStringLiteral("dc-small"), QStringLiteral("Nước cam"), 42000));
         auto *screen = qobject_cast<pos::PosScreen *>(t.page(NavTabs::kPos));
         if (!screen || screen->isWide()) return Target{};
         screen->openCartSheet();
         if (!waitUntil([&] { return t.sheetOpen(); })) return Target{};
         pos::QtyButton *plus = nullptr;
         (void)waitUntil([&] {
             t.settle();
             for (QWidget *row : t.top()->findChildren<QWidget *>(QStringLiteral("cartLineRow"))) {
                 if (!row->isVisible() || !showsText(row, QStringLiteral("Bánh kem sinh nhật"))) continue;
                 for (auto *b : row->findChildren<pos::QtyButton *>())
                     if (b->isVisible() && b->iconName() == QStringLiteral("add")) plus = b;
             }
             return plus != nullptr;
         });
         return Target{plus, {}};
     },
     [](DoubleClickLive &t) { return t.quantityOf(QStringLiteral("Bánh kem sinh nhật")) == 2; },
     [](DoubleClickLive &t) -> QString {
         if (!waitUntil([&] { return t.quantityOf(QStringLiteral("Bánh kem sinh nhật")) == 3; }))
             return QStringLiteral("the cart holds %1").arg(t.cart());
         return {};
     },
     backToTheShell},
};

TEST_P(DoubleClickLive, TheSecondPressMeantWhatWasThere) {
    const ClickCase c = GetParam();
    testsupport::FakePlugins::install();
    shell = openShell();
    ASSERT_TRUE(shell);
    ASSERT_TRUE(resizeTo({c.width, c.height}));
    baseDepth = nav->depth();
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    ASSERT_GT(interval, 120);
    for (const QPoint apart : c.apart) {
        SCOPED_TRACE(testing::Message() << "second press " << apart.x() << ", " << apart.y() << " px away");
        testsupport::FakePlugins::state().calls.clear();
        const Target target = c.open(*this);
        ASSERT_TRUE(target.widget) << "nothing to double-click";
        for (QWidget *p = target.widget->parentWidget(); p; p = p->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(p))
                if (area->widget() && area->widget()->isAncestorOf(target.widget))
                    area->ensureWidgetVisible(target.widget, 0, 120);
        settleLayouts();
        if (target.windowY > 0) {
            // The innermost list holding it scrolls it to that height.
            for (QWidget *p = target.widget->parentWidget(); p; p = p->parentWidget())
                if (auto *area = qobject_cast<QScrollArea *>(p);
                    area && area->widget() && area->widget()->isAncestorOf(target.widget)) {
                    const int y = target.widget->mapTo(window, target.widget->rect().center()).y();
                    area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() + y - target.windowY);
                    break;
                }
            settleLayouts();
            ASSERT_NEAR(target.widget->mapTo(window, target.widget->rect().center()).y(), target.windowY, 4)
                << "the list cannot bring the control there";
        }
        const QPoint first =
            target.widget->mapToGlobal(target.at.isNull() ? target.widget->rect().center() : target.at);
        ASSERT_TRUE(window->geometry().contains(first)) << "the control lies outside the window";
        {
            GuardClock clock;
            press(first);
            clock.pass(40);
            release(first);
            ASSERT_TRUE(waitUntil([&] { return c.firstDone(*this); })) << "the first click did nothing";
            clock.pass(80);
            press(first + apart);
            clock.pass(40);
            release(first + apart);
            settleLayouts();
            const QString wrong = c.check(*this);
            EXPECT_TRUE(wrong.isEmpty()) << wrong.toStdString();
        }
        testsupport::saveScreenshot(
            window,
            QStringLiteral("double_click_%1_%2_%3").arg(QString::fromLatin1(c.name)).arg(apart.x()).arg(apart.y()));
        c.reset(*this);
    }
}

INSTANTIATE_TEST_SUITE_P(Controls, DoubleClickLive, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ClickCase> &info) { return std::string(info.param.name); });

} // namespace doubleclick
