// The application's tappable controls in a shown window, each built as its screen builds it: a release without its
// own press (the press held back before the control saw it) and a press that slides off before its release change
// nothing that the control changes (the cart's lines, a selection, a sheet opened, what it emits); a tap still does.
// Then a sweep over every widget with a tap rule on the shown page: those two gestures tap nothing, a tap taps once.
#include "TapGestures.h"

#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/NavigatorWindow.h"

#include "core/models/StaffMember.h"
#include "core/models/StoreMembership.h"
#include "core/models/StoreRole.h"
#include "core/modules/ModuleConfig.h"
#include "core/providers/SessionProvider.h"
#include "core/theme/AppColors.h"
#include "main/shell/NavTabs.h"
#include "main/shell/ShellNavigation.h"
#include "main/shell/SlotPickerSheet.h"
#include "modules/ban/kitchen_send/SendKitchenButton.h"
#include "modules/ban/providers/BanProviders.h"
#include "modules/ban/screens/floor/FloorWidgets.h"
#include "modules/bill_printer/screens/common/DesignerKit.h"
#include "modules/chamcong/ClockButton.h"
#include "modules/chamcong/ManagerView.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "modules/kho_chuyen_nghiep/widgets/RecipeCard.h"
#include "modules/ops/screens/staff/TaskCard.h"
#include "modules/pos/cart/CartNotifier.h"
#include "modules/pos/providers/PosProviders.h"
#include "modules/pos/screens/CartPanel.h"
#include "modules/pos/screens/RecentOrdersSheet.h"
#include "modules/pos/widgets/PosControls.h"
#include "modules/pos/widgets/ProductCard.h"
#include "modules/reports/revenue/RevenueBarChart.h"
#include "modules/reports/widgets/PeriodControls.h"
#include "modules/settings/screens/SettingsParts.h"
#include "modules/settings/screens/SettingsScreen.h"
#include "modules/staff/StaffListTab.h"
#include "modules/tinhluong/screens/StaffSalaryConfigScreen.h"
#include "modules/tinhluong/widgets/PayrollPageParts.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/ModalLayer.h"
#include "platform/ui/Tap.h"
#include "screens/modules/ModulePickerScreen.h"
#include "screens/modules/ModuleTile.h"
#include "screens/store_picker/StorePickerScreen.h"

#include <QAbstractButton>
#include <QLabel>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using platform::ui::Tap;
using testsupport::waitUntil;

namespace {

// A control as a case built it: where the gestures land and what it changes, read back.
struct Built {
    // Owned by the page or the navigator, not by this struct. It is null when a case can't find
    // its control, and the test stops on that.
    QWidget *control = nullptr;
    std::optional<QPoint> at; // on the control (its centre when none)
    // Where a press slides to before its release, on the control (outside the control when none).
    std::function<QPoint()> off;
    // The test compares this text with an earlier reading and never parses it, so a case may use
    // whatever form shows its change.
    std::function<QString()> state;
};

// Declared ahead because ControlCase names it in a signature.
struct Page;
// The table of cases is set up before main() runs, when no widget can be created yet. Each case
// therefore holds a function that builds its control later, on the page of the running test.
struct ControlCase {
    const char *name;
    std::function<Built(Page &)> build;
};

// The page a case fills: a column in the navigator's first route, with counters for what controls emit.
struct Page {
    // The fixture owns both the environment and the window; the page just refers to them and must
    // not outlive them.
    testsupport::AppEnvironment &env;
    testsupport::NavigatorWindow &window;
    QWidget *widget;
    QVBoxLayout *column;
    // In cases that listen for a long press too, a tap adds 1 and a long press adds 100, so the
    // number in a failed comparison tells which of them ran.
    int count = 0;

    // The layout gives the widget the page as its parent, which then owns it. The concrete type is
    // returned so that a case can go on setting it up.
    template <typename W>
    W *add(W *w) {
        column->addWidget(w);
        return w;
    }
    // This function and bump() capture the page's address, so the page must stay where it is while
    // its controls live. The fixture keeps it on the heap for that.
    std::function<QString()> counter() {
        return [this] { return QString::number(count); };
    }
    std::function<void()> bump() {
        return [this] { ++count; };
    }
};

app::ProductModel product(const QString &id, const QString &name, double price) {
    app::ProductModel p;
    p.id = id;
    p.name = name;
    p.sellPrice = price;
    p.stockQty = 50;
    return p;
}

// Writes each line as its name, a multiplication sign and its quantity: a product A held twice
// reads A×2. One text thus shows both a removed line and a changed quantity, which serves the bin
// and the plus alike.
QString cartLines(testsupport::AppEnvironment &env) {
    QStringList out;
    for (const app::CartLine &l : env.container().read(app::cartProvider).lines)
        out << l.productName + QChar(0x00D7) + QString::number(l.quantity);
    return out.join(QLatin1Char(','));
}

// The cart with two lines, as the counter shows it; `icon` picks the first line's quantity button.
Built cartButton(Page &p, const QString &icon) {
    // The cart is filled before the panel is built, because the buttons of its lines are looked up
    // right afterwards.
    auto &cart = p.env.container().notifier(app::cartProvider);
    cart.addProduct(product(QStringLiteral("p1"), QStringLiteral("Cà phê sữa"), 29000));
    cart.addProduct(product(QStringLiteral("p2"), QStringLiteral("Bánh mì"), 25000));
    auto *panel = p.add(new app::pos::CartPanel(false));
    panel->setMinimumHeight(420);
    QWidget *button = nullptr;
    // Takes the first button with this icon and passes over the later ones. If there is none the
    // control stays null.
    for (auto *b : panel->findChildren<app::pos::QtyButton *>())
        if (!button && b->iconName() == icon) button = b;
    // Reads the cart itself instead of the page's counter, since what these buttons change is the
    // cart.
    return {button, {}, {}, [&env = p.env] { return cartLines(env); }};
}

// The braces of a Built are the control, the gesture's point, the slide's end and the state. Tests
// are numbered by position here, so a case put in the middle shifts the test names of those after
// it.
const ControlCase kControls[] = {
    {"the cart line's bin", [](Page &p) { return cartButton(p, QStringLiteral("delete")); }},
    {"the cart line's plus", [](Page &p) { return cartButton(p, QStringLiteral("add")); }},
    {"the side bar's tab",
     [](Page &p) {
         // The bar is built with the dashboard's tab and the case taps another one, so the tap
         // asks for a change of tab.
         auto *bar = p.add(new app::SideBar({app::NavTabs::kDashboard, app::NavTabs::kPos, app::NavTabs::kTables},
                                            app::NavTabs::kDashboard));
         bar->setMinimumHeight(400);
         QObject::connect(bar, &app::SideBar::tabSelected, p.widget, [&p](int) { ++p.count; });
         return Built{bar->item(app::NavTabs::kPos), {}, {}, p.counter()};
     }},
    {"the bottom bar's slot",
     [](Page &p) {
         auto *bar = p.add(new app::BottomBar({0, 1, 7, 6}, 0));
         QObject::connect(bar, &app::BottomBar::tabSelected, p.widget, [&p](int) { ++p.count; });
         // A slot held down has a signal of its own; listening to it catches a gesture that is
         // wrongly taken for a long press.
         QObject::connect(bar, &app::BottomBar::slotLongPressed, p.widget, [&p](int) { p.count += 100; });
         return Built{bar->items().at(1), {}, {}, p.counter()};
     }},
    {"the assistant's button",
     [](Page &p) {
         auto *b = p.add(new app::TamuButton);
         QObject::connect(b, &app::TamuButton::tapped, p.widget, p.bump());
         return Built{b, {}, {}, p.counter()};
     }},
    {"a tab of the slot picker",
     [](Page &p) {
         auto *tile = p.add(new app::SlotTabTile(app::NavTabs::kReports, false, false));
         tile->setFixedSize(110, 122);
         QObject::connect(tile, &app::SlotTabTile::chosen, p.widget, [&p](int) { ++p.count; });
         return Built{tile, {}, {}, p.counter()};
     }},
    {"\"Gửi bếp\"",
     [](Page &p) {
         // The override is in place before the button is built, so the module already counts as
         // active when the button first looks.
         p.env.container().overrideWith(app::ban::kitchenModuleActiveProvider,
                                        platform::state::Provider<bool>([](platform::state::Ref) { return true; }));
         // The button wants a task back from its action. This one finishes at once, so nothing is
         // left running after the test.
         const auto sent = []() -> QCoro::Task<> { co_return; };
         auto *b = p.add(new app::ban::SendKitchenButton(3, [&p, sent] {
             ++p.count;
             return sent();
         }));
         return Built{b, {}, {}, p.counter()};
     }},
    {"a table of the floor",
     [](Page &p) {
         app::ban::BanTableModel table;
         table.id = QStringLiteral("t1");
         table.name = QStringLiteral("Bàn 5");
         app::ban::BanZoneModel zone;
         zone.id = QStringLiteral("z1");
         zone.name = QStringLiteral("Trong nhà");
         auto *card = p.add(new app::ban::TableCard(table, std::nullopt, zone, app::ban::TableCardSize::kMedium));
         // The height is the card's own answer for a width of 150, so the two stay in proportion
         // if the card's layout changes.
         card->setFixedSize(150, card->heightForWidth(150));
         card->onTap = p.bump();
         card->onLongPress = [&p] { p.count += 100; };
         return Built{card, {}, {}, p.counter()};
     }},
    {"a zone chip of the floor",
     [](Page &p) {
         auto *chip = p.add(new app::ban::ZoneChip(QStringLiteral("Sân thượng"), 0xE318, Qt::darkGreen, false, false));
         chip->onTap = p.bump();
         return Built{chip, {}, {}, p.counter()};
     }},
    {"a product card",
     [](Page &p) {
         auto *card = p.add(new app::pos::ProductCard(product(QStringLiteral("p1"), QStringLiteral("Trà đào"), 35000)));
         card->setFixedSize(170, 190);
         card->onTap = [&p](QPoint) { ++p.count; };
         card->onLongPress = [&p] { p.count += 100; };
         // The gestures land low on the 170 × 190 card, not on its centre.
         return Built{card, QPoint(60, 150), {}, p.counter()};
     }},
    {"a product card's minus",
     [](Page &p) {
         auto *card = p.add(new app::pos::ProductCard(product(QStringLiteral("p1"), QStringLiteral("Trà đào"), 35000)));
         card->setFixedSize(170, 190);
         // The count is set before the minus is looked up by name. The card's own tap adds 100 and
         // the minus adds 1, so a gesture that falls through to the card can be told apart.
         card->setCount(2);
         card->onTap = [&p](QPoint) { p.count += 100; };
         card->onMinus = p.bump();
         return Built{card->findChild<QWidget *>(QStringLiteral("cardMinus")), {}, {}, p.counter()};
     }},
    {"a settings tile",
     [](Page &p) {
         auto *tile = p.add(new app::settings::SettingsTile(QStringLiteral("print"), app::AppColors::deepNavy,
                                                            QStringLiteral("Máy in"), QStringLiteral("Chưa kết nối")));
         QObject::connect(tile, &app::settings::SettingsTile::tapped, p.widget, p.bump());
         return Built{tile, {}, {}, p.counter()};
     }},
    {"a module tile of the dashboard",
     [](Page &p) {
         const app::ModuleTileData data{QStringLiteral("pos"), QStringLiteral("Bán hàng"), QStringLiteral("POS"),
                                        QStringLiteral("point_of_sale"), 0xFF1565C0, QStringLiteral("/pos")};
         auto *tile = p.add(new app::ModuleTile(data, false, true));
         tile->setFixedSize(200, 180);
         QObject::connect(tile, &app::ModuleTile::tapped, p.widget, p.bump());
         return Built{tile, QPoint(90, 100), {}, p.counter()};
     }},
    {"the dashboard's add tile",
     [](Page &p) {
         auto *tile = p.add(new app::AddModuleTile);
         tile->setFixedSize(200, 180);
         QObject::connect(tile, &app::AddModuleTile::tapped, p.widget, p.bump());
         return Built{tile, {}, {}, p.counter()};
     }},
    {"a card of the module picker",
     [](Page &p) {
         const app::ModuleTileData data{QStringLiteral("kho"), QStringLiteral("Kho hàng"), QStringLiteral("Tồn kho"),
                                        QStringLiteral("inventory"), 0xFF2E7D32, QStringLiteral("/kho")};
         auto *card = p.add(new app::PickerCard(data, 0));
         card->setFixedSize(180, 180);
         QObject::connect(card, &app::PickerCard::chosen, p.widget, [&p](app::PickerCard *) { ++p.count; });
         return Built{card, {}, {}, p.counter()};
     }},
    {"a store card",
     [](Page &p) {
         auto *card = p.add(new app::StoreCard({QStringLiteral("s1"), QStringLiteral("Quán Mây & Gió"),
                                                QStringLiteral("VL-AB12"), QStringLiteral("owner"), true}));
         QObject::connect(card, &app::StoreCard::tapped, p.widget, p.bump());
         return Built{card, {}, {}, p.counter()};
     }},
    {"a staff card (opens the member's sheet)",
     [](Page &p) {
         app::StaffMember m;
         m.id = QStringLiteral("u2");
         m.displayName = QStringLiteral("Lan");
         m.phone = QStringLiteral("0901234567");
         auto *card = p.add(new app::staff::StaffCard(m, {QStringLiteral("Phục vụ"), QStringLiteral("🧑"), Qt::darkBlue},
                                                      true, [] {}));
         // The card's result is a sheet, so the navigator's depth is the state: it grows when the
         // sheet opens.
         return Built{card, {}, {}, [&p] { return QString::number(p.window.nav->depth()); }};
     }},
    {"a bar of the revenue chart",
     [](Page &p) {
         auto *chart = p.add(new app::reports::RevenueBarChart);
         // The size and the points are set before barRect() is asked for a bar, and the fixed size
         // keeps the answer right once the page is laid out.
         chart->setFixedSize(420, 230);
         chart->setPoints({{QStringLiteral("T2"), 3, 450000}, {QStringLiteral("T3"), 5, 820000},
                           {QStringLiteral("T4"), 2, 300000}},
                          false);
         // The middle bar of three, index 1, pressed 4 px below its centre. The state goes from
         // none to 1 on a tap.
         return Built{chart, chart->barRect(1).center().toPoint() + QPoint(0, 4), {}, [chart] {
                          const auto s = chart->selected();
                          return s ? QString::number(*s) : QStringLiteral("none");
                      }};
     }},
    {"a period pill of the reports",
     [](Page &p) {
         auto *pills = p.add(new app::PeriodPills(app::ReportPeriod::today));
         pills->setFixedWidth(300);
         pills->onChosen = [&p](app::ReportPeriod) { ++p.count; };
         return Built{pills, QPoint(150, 20), {}, p.counter()};
     }},
    {"a navigation button of the reports",
     [](Page &p) { return Built{p.add(new app::RNavBtn(QStringLiteral("chevron_left"), p.bump())), {}, {}, p.counter()}; }},
    {"the time clock's disc",
     [](Page &p) {
         auto *disc = p.add(new app::chamcong::ClockDisc);
         disc->onTap = p.bump();
         return Built{disc, {}, {}, p.counter()};
     }},
    {"a navigation button of the time clock",
     [](Page &p) {
         auto *b = p.add(new app::chamcong::NavBtn(QStringLiteral("chevron_right")));
         b->setAction(p.bump());
         return Built{b, {}, {}, p.counter()};
     }},
    {"an action of the cash book",
     [](Page &p) {
         auto *b = p.add(new app::cashbook::ActionBtn(QStringLiteral("Thu"), Qt::darkGreen, Qt::black, p.bump()));
         return Built{b, {}, {}, p.counter()};
     }},
    {"a switch row of the print designer",
     [](Page &p) {
         auto *row = p.add(new app::bill_printer::SwitchRow(QStringLiteral("In logo"), false));
         // The row isn't laid out yet, so half of its hinted height stands in for the middle. The
         // case reads the switch's own value, which starts as off.
         return Built{row, QPoint(40, row->sizeHint().height() / 2), {}, [row] {
                          return row->value() ? QStringLiteral("on") : QStringLiteral("off");
                      }};
     }},
    {"a payroll card",
     [](Page &p) {
         auto *card = p.add(new app::tinhluong::TapCard);
         // The card is built without content, so the case gives it its height.
         card->setFixedHeight(80);
         card->onTap = p.bump();
         return Built{card, {}, {}, p.counter()};
     }},
    {"a salary set-up card",
     [](Page &p) {
         app::tinhluong::StaffSalaryConfig config;
         config.staffName = QStringLiteral("Bình");
         return Built{p.add(new app::tinhluong::ConfigCard(config, p.bump())), {}, {}, p.counter()};
     }},
    {"a recipe card",
     [](Page &p) {
         app::RecipeModel recipe;
         recipe.name = QStringLiteral("Bạc xỉu");
         // Just the first of the three callbacks is set, so that is the action the case counts.
         auto *card = p.add(new app::khopro::RecipeCard(recipe, 30000, {p.bump(), {}, {}}));
         return Built{card, QPoint(60, 20), {}, p.counter()};
     }},
    {"a recent order",
     [](Page &p) {
         app::OrderModel order;
         order.id = QStringLiteral("o1");
         order.orderNumber = QStringLiteral("VL-20260305-007");
         order.totalAmount = 54000;
         auto *card = p.add(new app::pos::PosOrderCard(order, false));
         card->onTap = p.bump();
         return Built{card, {}, {}, p.counter()};
     }},
    {"a checklist task",
     [](Page &p) {
         app::ops::OpsDailyLogModel log;
         log.id = QStringLiteral("l1");
         app::ops::OpsTaskTemplateModel tmpl;
         tmpl.title = QStringLiteral("Lau kính");
         tmpl.description = QStringLiteral("Mặt trước\nMặt sau");
         auto *card = p.add(new app::ops::TaskCard(log, tmpl, {}));
         card->onToggle = [&p](bool) { ++p.count; };
         card->onLongPress = [&p] { p.count += 100; };
         // The gestures land near the top left of the card. A toggle adds 1 and a long press 100.
         return Built{card, QPoint(60, 16), {}, p.counter()};
     }},
    {"a tile of the settings page (asks before it resets)",
     [](Page &p) {
         app::SessionData session;
         session.userId = QStringLiteral("u1");
         session.userName = QStringLiteral("Thu Hà");
         session.storeId = QStringLiteral("s1");
         session.role = QStringLiteral("owner");
         session.isOwner = true;
         // The session is set before the screen is built, so the screen starts out with a
         // signed-in owner.
         p.env.container().notifier(app::sessionProvider).setSession(session);
         auto *screen = p.add(new app::settings::SettingsScreen);
         screen->setMinimumHeight(1240); // the data tiles in view
         // The tile asks before it resets, so a tap shows as a deeper navigator and no reset is
         // needed to see it.
         return Built{screen->findChild<QWidget *>(QStringLiteral("resetTile")), {}, {},
                      [&p] { return QString::number(p.window.nav->depth()); }};
     }},
    {"the scrim of a sheet",
     [](Page &p) {
         auto *body = new QLabel(QStringLiteral("Một tờ"));
         body->setMinimumHeight(160);
         // The sheet goes over the page instead of into its column, so this case adds nothing to
         // the layout.
         platform::ui::showBottomSheet(p.widget, body, {});
         // The cast is unchecked: it relies on the sheet just shown being the current route, so no
         // other route may be opened in between.
         auto *layer = static_cast<platform::ui::ModalLayer *>(p.window.nav->currentRoute());
         // The scrim is pressed in its corner and the slide ends on the sheet's panel, because the
         // layer leaves no room outside itself. The panel's place is read when the gesture runs,
         // after the layout. A tap closes the sheet, so here the depth goes down.
         return Built{layer, QPoint(8, 8), [layer] { return layer->panel()->geometry().center(); },
                      [&p] { return QString::number(p.window.nav->depth()); }};
     }},
};

class TappableControls : public ::testing::TestWithParam<ControlCase> {
protected:
    void SetUp() override {
        // The delay is a single value shared by the tiles. TearDown puts it back to 160, or later
        // tests in the same process would run without it.
        app::ModuleTile::tapDelayMs() = 0;
        // The builder runs when the navigator opens the route. It fills the page member as a side
        // effect, which is why SetUp checks it at the end.
        window.nav->addRoute(QStringLiteral("/"), [this](const platform::ui::RouteSettings &) {
            auto *w = new QWidget;
            // The layout belongs to the new widget and the widget goes to the navigator, so the
            // Page itself owns nothing but its counter.
            page = std::make_unique<Page>(Page{env, window, w, new QVBoxLayout(w)});
            return w;
        });
        // The route has to be registered by now, since this opens it.
        window.nav->start(QStringLiteral("/"));
        window.show();
        ASSERT_TRUE(waitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
        ASSERT_TRUE(page);
    }
    void TearDown() override { app::ModuleTile::tapDelayMs() = 160; }

    // The order of these members matters, as they are destroyed from the last to the first: the
    // page, then the window with its widgets, and last the environment that both refer to.
    testsupport::AppEnvironment env{{.backend = testsupport::Backend::silent(), .theme = true, .instantMotion = true}};
    testsupport::NavigatorWindow window{{900, 1300}};
    std::unique_ptr<Page> page;
};

// The nearest widget at or above `w` that has a tap rule (none: nullptr).
QWidget *tapHolder(QWidget *w) {
    // The search starts at the widget itself, so a widget with a rule is its own holder.
    for (; w; w = w->parentWidget())
        if (Tap::of(w)) return w;
    return nullptr;
}

// Whether a press at the centre of `w` reaches `w`'s tap rule: nothing above it that takes presses of its own.
bool pressReaches(QWidget *w, QPoint local) {
    // childAt() gives the innermost widget at the point, the one a real press would go to first.
    QWidget *hit = w->window()->childAt(taps::inWindow(w, local));
    // If a button with its own rule lies over the centre of a tappable card, the holder is the
    // button and the card is passed over. The same goes for a point covered by something
    // unrelated.
    if (!hit || tapHolder(hit) != w) return false;
    // The walk ends because the holder found above is the widget or one of its ancestors on this
    // path. ClickFocus is a bit of StrongFocus too, so text fields and the like also count as
    // taking the press.
    for (QWidget *x = hit; x != w; x = x->parentWidget())
        if (qobject_cast<QAbstractButton *>(x) || x->focusPolicy() & Qt::ClickFocus) return false;
    const Tap *tap = Tap::of(w);
    // A rule without an accepts function takes a press at any point.
    return !tap->accepts || tap->accepts(local);
}

// Every tap rule under `root` that a press at its widget's centre reaches: a release without its press and a press
// that slides off tap nothing, a press and its release tap once. The rules' own actions are put back afterwards.
int sweep(QWidget *root) {
    int swept = 0;
    // The rules are found by their object name, and the list is taken once. It stays valid because
    // the sweep replaces the actions that could open, close or delete widgets.
    for (QObject *o : root->findChildren<QObject *>(QStringLiteral("tapRule"))) {
        // Unchecked as well: the name tapRule must belong to Tap objects alone.
        auto *tap = static_cast<Tap *>(o);
        auto *w = qobject_cast<QWidget *>(tap->parent());
        // Hidden and disabled widgets get no presses, and one under 4 px a side is too small to
        // aim at.
        if (!w || !w->isVisible() || !w->isEnabled() || w->width() < 4 || w->height() < 4) continue;
        const QPoint centre = w->rect().center();
        const std::optional<QPoint> off = taps::outside(w);
        // A widget that fills the window has no point to slide to, so it is left out instead of
        // failing.
        if (!off || !pressReaches(w, centre)) continue;
        SCOPED_TRACE(QStringLiteral("%1 (%2)").arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()))
                         .toStdString());
        int acted = 0;
        // Copies, so that the real actions can be put back after the gestures.
        const auto tapped = tap->tapped;
        const auto longPressed = tap->longPressed;
        tap->tapped = [&acted](const platform::ui::TapPoint &) { ++acted; };
        // Replaced only where there is one, so a rule without a long press isn't given one by the
        // sweep.
        if (longPressed) tap->longPressed = [&acted] { ++acted; };
        // The count runs on through all three gestures: it must still be 0 after the first two and
        // exactly 1 after the click. A late tap from an earlier gesture would make it 2.
        taps::releaseWithoutItsPress(w, centre);
        EXPECT_EQ(acted, 0) << "a release without its press";
        taps::slideTo(w, centre, *off);
        EXPECT_EQ(acted, 0) << "a press slid off";
        taps::click(w, centre);
        EXPECT_EQ(acted, 1) << "a tap";
        // The counters above refer to a variable of this loop pass, so they must be gone before it
        // ends. The test also needs the control's real action for its own tap afterwards.
        tap->tapped = tapped;
        tap->longPressed = longPressed;
        // Counts the rules really tried, not those passed over, so the caller can tell that the
        // sweep did something.
        ++swept;
    }
    return swept;
}

TEST_P(TappableControls, ActOnlyOnTheirOwnPressAndRelease) {
    const ControlCase &c = GetParam();
    SCOPED_TRACE(c.name);
    Built b = c.build(*page);
    ASSERT_TRUE(b.control);
    // The stretch takes the spare height below the control. A control as wide as the column has no
    // 24 px free at its right, so the point outside it is found in this space.
    page->column->addStretch(1);
    ASSERT_TRUE(waitUntil([&] { return b.control->isVisible(); }));
    QApplication::processEvents(); // laid out
    // Read after the layout, as the centre depends on the control's final size.
    const QPoint at = b.at.value_or(b.control->rect().center());
    // Taken once, before any gesture; the later checks compare with this same reading, so changes
    // can't creep in between them.
    const QString before = b.state();

    taps::releaseWithoutItsPress(b.control, at);
    // Runs what the gesture may have queued, so a late action is seen by the check below and not
    // by the next one.
    QApplication::processEvents();
    EXPECT_EQ(b.state(), before) << "a release without its own press";

    // The case's own end point is on the control and has to be mapped to the window; outside()
    // gives a window point already.
    const std::optional<QPoint> off = b.off ? taps::inWindow(b.control, b.off()) : taps::outside(b.control);
    ASSERT_TRUE(off);
    taps::slideTo(b.control, at, *off);
    QApplication::processEvents();
    EXPECT_EQ(b.state(), before) << "a press that slid off";

    // Every other tappable widget of the page keeps the rule too.
    EXPECT_GE(sweep(&window), b.off ? 0 : 1);
    // The sweep taps the control too, but with its action swapped for a counter, so the state must
    // still be the first one.
    EXPECT_EQ(b.state(), before);

    // The same point as in the two gestures before, which shows that they failed to act for lack
    // of a proper tap and not because the point was dead.
    taps::click(b.control, at);
    // Waits instead of comparing at once, since some controls act later, such as those that open
    // or close a sheet.
    EXPECT_TRUE(waitUntil([&] { return b.state() != before; })) << "a tap acts";
}

INSTANTIATE_TEST_SUITE_P(Controls, TappableControls, ::testing::ValuesIn(kControls),
                         [](const ::testing::TestParamInfo<ControlCase> &info) {
                             // Test names may hold just letters, digits and underscores, which the
                             // case names don't keep to. They become c0, c1 and so on, and the
                             // trace in the test gives the readable name.
                             return "c" + std::to_string(info.index);
                         });

// The chart's press and release must fall on the same bar.
TEST(RevenueChartTap, APressOnOneBarReleasedOnAnotherChoosesNone) {
    // This test stands outside the fixture, so it sets up its own environment, and does so before
    // the chart is made.
    testsupport::AppEnvironment env{{.instantMotion = true}};
    QWidget window;
    auto *chart = new app::reports::RevenueBarChart(&window);
    // The size is given by hand, as no layout does it here, and barRect() depends on it.
    chart->setGeometry(0, 0, 420, 230);
    chart->setPoints({{QStringLiteral("T2"), 3, 450000}, {QStringLiteral("T3"), 5, 820000}}, false);
    window.resize(440, 250);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    QWindow *win = taps::windowOf(chart);
    // Both points are on the chart, so this slide never leaves the widget. What has to stop the
    // choice is the change of bar, a check the sweep's slide to a point outside doesn't cover.
    const QPoint first = taps::inWindow(chart, chart->barRect(0).center().toPoint());
    const QPoint second = taps::inWindow(chart, chart->barRect(1).center().toPoint());
    taps::press(win, first);
    taps::move(win, second);
    taps::release(win, second);
    EXPECT_FALSE(chart->selected());
    // A proper tap on the second bar does choose it, so the empty selection above isn't due to a
    // chart that takes no taps. Bars count from 0, hence 1.
    taps::click(chart, chart->barRect(1).center().toPoint());
    EXPECT_EQ(chart->selected(), 1);
}

} // namespace
