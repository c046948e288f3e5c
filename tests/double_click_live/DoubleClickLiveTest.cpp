// A double click on the café owner's screens, on the press guard's clock: the second press 120 ms after the first,
// on the same point or a few px away (a finger's second tap). On a control that opens a sheet, a dialog or a page, or
// a card that opens the page of its cards, exactly that one sheet, dialog or page is open afterwards and nothing on
// it, or under it, acted (the second press landed on what the first one opened, and is held). A control that counts
// counts both presses: a product card, a cart line's "+" while the line's total grows under it, the add-items
// sheets' "+" and "−" (a product's, a topping's), a PIN's repeated digit. Any other control acts once, even when its
// action has finished before the second press: a test print, the drawer, a save, a pack loaded, a log row opened, a
// switch. The product card's "−" at ×1 goes with its first press, and a second one on or just below where it was does
// not add the item back; a tile's page opens once when the second press lands on its neighbour; two tasks ticked
// 320 ms apart are both done. What a press did is read back from the back end, the cart or the loopback printer.
#include "PageFitLive.h"

#include "core/providers/SharedCells.h"
#include "core/services/ThermalPrinterService.h"
#include "core/services/UserAuthService.h"
#include "core/services/pin/PinStoreService.h"
#include "core/services/staff/StaffSyncService.h"
#include "main/shell/SlotPickerSheet.h"
#include "modules/ban/checkout/TableCheckoutSheet.h"
#include "modules/ban/screens/session/AddItemsSheet.h"
#include "modules/ban/screens/voids/ManagerApproval.h"
#include "modules/bill_printer/PrinterSettingsKey.h"
#include "modules/bill_printer/dispatch/StationPrinterDispatcher.h"
#include "modules/bill_printer/models/BillBlockTemplate.h"
#include "modules/bill_printer/models/KitchenTicketTemplate.h"
#include "modules/bill_printer/models/PrinterConfig.h"
#include "modules/bill_printer/screens/PrinterSettingsScreen.h"
#include "modules/bill_printer/screens/kitchen/KitchenTicketDesigner.h"
#include "modules/bill_printer/screens/receipt/BillDesignerV2.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "modules/ops/providers/OpsProviders.h"
#include "modules/ops/rules/OpsClock.h"
#include "modules/ops/screens/config/ConfigTabs.h"
#include "modules/ops/screens/config/OpsConfigScreen.h"
#include "modules/ops/screens/staff/OpsStaffScreen.h"
#include "modules/ops/screens/staff/TaskCard.h"
#include "modules/pos/cart/CartNotifier.h"
#include "modules/pos/providers/PosProviders.h"
#include "modules/pos/screens/CheckoutSheet.h"
#include "modules/pos/screens/PosAddItemsSheet.h"
#include "modules/pos/screens/PosScreen.h"
#include "modules/pos/widgets/PosControls.h"
#include "modules/pos/widgets/ProductCard.h"
#include "modules/settings/logs/LogViewerScreen.h"
#include "modules/settings/screens/SettingsParts.h"
#include "modules/staff/ActionPermsSection.h"
#include "modules/staff/PermissionsTab.h"
#include "modules/staff/RoleManagerScreen.h"
#include "platform/backend/RealtimeChannel.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/ModalLayer.h"
#include "platform/ui/Tap.h"
#include "screens/pin/PinLockScreen.h"
#include "screens/pin/PinWidgets.h"
#include "shared/widgets/BusyButton.h"
#include "shared/widgets/PressGuard.h"
#include "shared/widgets/ScrollAnchor.h"
#include "support/FakePlugins.h"
#include "support/LoopbackPrinter.h"
#include "support/MemberClient.h"
#include "support/PressGuardClock.h"
#include "support/WidgetProbe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>
#include <QToolButton>

namespace doubleclick {

using namespace app;
using namespace pagefit;
using testsupport::waitUntil;

using GuardClock = testsupport::PressGuardClock;

// Presses a control of the running app twice with real window events and checks that the second
// press did only what a person meant by it. Each entry of the case table brings its own steps:
// show a screen and find the control, tell when the first press has had its effect, judge the
// result, and restore the state. One parameterised test drives them all, once per distance between
// the presses. The steps share the fixture's fields, such as a baseline count or the back end's
// time, which a case sets before the presses and reads afterwards.
class DoubleClickLive;

// A control of a screen, as a case finds it once its screen shows.
struct Target {
    // Guarded pointers, because a screen may rebuild its widgets between being opened and being
    // pressed. A null widget is how a case reports that it could not find its control, and the
    // driver then fails with "nothing to double-click".
    QPointer<QWidget> widget;
    QPoint at;       // in the widget (its centre when null)
    // Measured at the control's centre. The driver scrolls the innermost list around the control
    // until the centre stands there, give or take 4 px, so that a chosen part of what opens comes
    // under the second press.
    int windowY = 0; // where its list puts it in the window (0: anywhere in view)
    // Where the second press lands, from the point `apart` off its centre (none: the first control's point).
    QPointer<QWidget> second;
};

// The cases fill this in by position, so the order of the fields matters; the last two have
// defaults and are given only where a case needs another delay or the old place of the second
// control.
struct ClickCase {
    const char *name;
    int width, height;
    // One whole round of open, two presses, check and reset runs for each of these points. With
    // {0, 0} and {12, 0} the case runs twice, the second time with the second press 12 px to the
    // right.
    QList<QPoint> apart;                              // where the second press lands, from the first
    std::function<Target(DoubleClickLive &)> open;    // shows the screen, returns what is double-clicked
    // Polled until it holds, so it may be called many times and must not depend on being called
    // once. Only after it holds does the second press follow, which is why a finished first action
    // is covered too.
    std::function<bool(DoubleClickLive &)> firstDone; // the first press and release have had their effect
    // Runs while the guard's clock of the round is still in place, so a check may press further
    // controls and pass time on it.
    std::function<QString(DoubleClickLive &)> check;  // what is wrong afterwards (empty: nothing)
    // Runs after the check, also when the check found something wrong, so the next distance starts
    // from a known state. It has to undo rows, settings and static delays the case changed.
    std::function<void(DoubleClickLive &)> reset;     // back to the shell as it was, for the next distance
    // Counted from press to press, not from the first release. It has to be above the 40 ms for
    // which the first press is held down, as the driver passes the difference.
    int secondAfterMs = 120;                          // the second press, after the first
    // The second press lands where the second control was before the first press (a person aiming at what they
    // saw), not where it is now.
    bool secondWhereItWas = false;
};

// Found by GoogleTest through the argument's namespace; without it a failing parameter would be
// printed as raw bytes.
void PrintTo(const ClickCase &c, std::ostream *out) { *out << c.name; }

testsupport::TestBackend &db() { return testsupport::TestBackend::instance(); }
// A result that is no number reads as 0, so a query without a row counts as nothing rather than
// stopping the test.
int count(const QString &sql, const QStringList &params = {}) { return db().scalar(sql, params).toInt(); }

// Every write of a row of app_settings (by key) and store_roles (by id), counted by a trigger of the test.
void countWrites() {
    // Installed once per process. The SQL itself can also run on a database that already has it:
    // the schema and table are made only if absent, the function is replaced, and each trigger is
    // dropped before it is created.
    static bool installed = false;
    if (installed) return;
    // The trigger counts writes, not changes: a second save that stores the very same value still
    // fires it, though the row itself would look as if it had been saved once. Its argument names
    // the column kept as the key, 'key' for the settings and 'id' for the roles.
    db().exec(QStringLiteral(R"SQL(
CREATE SCHEMA IF NOT EXISTS dctest;
CREATE TABLE IF NOT EXISTS dctest.writes (tbl text NOT NULL, key text);
CREATE OR REPLACE FUNCTION dctest.count_write() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER AS $$
BEGIN
  INSERT INTO dctest.writes (tbl, key) VALUES (TG_TABLE_NAME, to_jsonb(NEW) ->> TG_ARGV[0]);
  RETURN NEW;
END $$;
DROP TRIGGER IF EXISTS dctest_writes ON public.app_settings;
CREATE TRIGGER dctest_writes AFTER INSERT OR UPDATE ON public.app_settings
  FOR EACH ROW EXECUTE FUNCTION dctest.count_write('key');
DROP TRIGGER IF EXISTS dctest_writes ON public.store_roles;
CREATE TRIGGER dctest_writes AFTER INSERT OR UPDATE ON public.store_roles
  FOR EACH ROW EXECUTE FUNCTION dctest.count_write('id');
)SQL"));
    installed = true;
}

// The total since the table was made, over all rounds and stores with that key. A case therefore
// keeps the value from before its presses in mark and looks at the difference.
int writes(const QString &table, const QString &key) {
    return count(QStringLiteral("SELECT count(*) FROM dctest.writes WHERE tbl = $1 AND key = $2"), {table, key});
}

// The café's cashier printer: a listener on a loopback address; no automatic prints, the drawer opens with a receipt.
const QString kPrinterAddress = QStringLiteral("127.63.0.9");

void storePrinters(const QString &store) {
    using namespace app::bill_printer;
    // Starts from the initial state and then sets what the cases depend on, so that each round
    // begins with the same stored settings, whatever the round before it saved.
    StationPrintersState s = StationPrintersState::initial();
    s.cashier = {kPrinterAddress, QStringLiteral("network"), true};
    // The other three stations get an empty configuration, so the cashier's is the only one that
    // names the loopback printer.
    s.bepNong = s.bepBar = s.barLabel = PrinterConfig{};
    // Automatic prints are off, so the connections a case counts on the printer come from the
    // button it pressed and not from a sale or a kitchen order.
    s.autoPrintCheckout = false;
    s.autoPrintKitchen = false;
    // Two cases build on this being on: the receipt brings a drawer pulse with it, and the switch
    // row has to end up stored as false after one effective press.
    s.autoOpenDrawer = true;
    s.autoPrintServer = false;
    // Replaces the row if the store has one already. This is a write too and the trigger counts
    // it, so a case takes its mark after the settings have been stored.
    db().query(QStringLiteral("INSERT INTO public.app_settings (store_id, key, value) VALUES ($1, $2, $3)"
                              " ON CONFLICT (store_id, key) DO UPDATE SET value = EXCLUDED.value RETURNING id"),
               {store, printerSettingsKey(), s.toJsonText()});
}

// A device of the owner listening to the store's staff channel: the "perms_changed" it hears.
struct StaffListener {
    // A client of its own, separate from the app's, so a broadcast is heard the way another device
    // would hear it.
    std::unique_ptr<platform::backend::BackendClient> client;
    std::shared_ptr<platform::backend::RealtimeChannel> channel;
    int heard = 0;
    bool joined = false;

    StaffListener(const QString &owner, const QString &store) : client(testsupport::memberClient(owner, store)) {
        // The name comes from the same function the app's service offers, so the listener and the
        // app meet on one channel.
        channel = client->realtime().channel(StaffSyncService::channelName(store));
        // The callbacks hold this object's address, so it must stay where it is while subscribed;
        // the fixture keeps it behind a unique_ptr for that.
        channel->onBroadcast(QStringLiteral("perms_changed"), [this](const QString &, const Json &) { ++heard; });
        // Joining happens in the background. A broadcast sent before `joined` is true could be
        // missed, so the case waits for it before it presses.
        channel->subscribe([this](platform::backend::ChannelStatus s, const QString &) {
            if (s == platform::backend::ChannelStatus::Subscribed) joined = true;
        });
    }
};

// Adds to the page fixture what a double click needs: the presses themselves, the place where a
// case keeps its counts, and the loopback printer. The members are public because the cases are
// free functions and lambdas that receive the fixture as an argument.
class DoubleClickLive : public PageFitLive, public ::testing::WithParamInterface<ClickCase> {
public:
    MainShell *shell = nullptr;
    // The number of routes with only the shell shown. It is taken once after the shell opens, and
    // extraRoutes() subtracts it, so 1 means exactly one sheet, dialog or page above the shell.
    int baseDepth = 0;
    // Null outside the two presses and their check. tap() and intervalOver() test it, so the
    // helpers can also be used while a case is still opening its screen.
    GuardClock *clock = nullptr; // while a case presses
    // Set back to 0 for each distance. Only buttons emit the signal behind it, so for a control
    // that is no button it stays 0.
    int clicks = 0;              // the clicks of the case's control (a button) so far
    // What it holds is up to the case: a number of trigger writes, an index into the printer's
    // jobs, a count of approvals, or the size of a loaded pack.
    int mark = 0;                // what a case counted before its double click
    // Becomes null if the screen deletes the widget, which lets a check tell a row that went from
    // one that closed.
    QPointer<QWidget> control;   // the case's control
    int saved = 0;               // a setting the case changed, to put back
    // Taken from the database's now() and compared with timestamps made there, so a difference
    // between the two machines' clocks does not matter.
    QString since;               // the back end's time before the double click
    testsupport::LoopbackPrinter printer{kPrinterAddress};
    std::unique_ptr<StaffListener> listener; // another device of the owner

    platform::ui::Navigator *navigator() const { return nav; }
    testsupport::AppEnvironment &environment() { return env; }
    const pagefit::Cafe &data() const { return cafe; }
    QWidget *top() const { return nav->currentRoute(); }
    QWidget *windowWidget() const { return window; }
    // Drops the outcome of the resize: cases that depend on the resulting size look at the layout
    // themselves afterwards.
    void resizeWindow(QSize size) { (void)resizeTo({size.width(), size.height()}); }
    // Looks at the topmost route only. A page pushed over the shell is a route as well, but no
    // modal layer, so this stays false for it.
    bool sheetOpen() const { return qobject_cast<platform::ui::ModalLayer *>(nav->currentRoute()) != nullptr; }
    int extraRoutes() const { return nav->depth() - baseDepth; }

    static void settle() { settleLayouts(); }

    // Switches the tab through the provider, as the navigation would, and lets the layouts settle
    // before the page is handed out.
    QWidget *page(int tab) {
        env.container().set(navTabProvider, tab);
        settleLayouts();
        return shell->page(tab);
    }

    using PageFitLive::find; // for the cases' steps

    template <typename T = QWidget>
    T *named(QWidget *root, const QString &name) {
        return find<T>(root, [&](T *w) { return w->objectName() == name; });
    }

    // The lines as "name×quantity" joined by commas, for messages; an empty text also serves as
    // the test for an empty cart.
    QString cart() {
        QStringList out;
        for (const CartLine &l : env.container().read(cartProvider).lines)
            out << l.productName + QChar(0x00D7) + QString::number(l.quantity);
        return out.join(QLatin1Char(','));
    }

    // Adds up all lines with that name, since one product may stand on more than one line. A
    // product not in the cart gives 0.
    double quantityOf(const QString &product) {
        double n = 0;
        for (const CartLine &l : env.container().read(cartProvider).lines)
            if (l.productName == product) n += l.quantity;
        return n;
    }

    // Takes away every route above the first, so it does not matter how many sheets or pages a
    // failed case left open.
    void closeRoutes() {
        nav->popUntil(platform::ui::Navigator::isFirst);
        settleLayouts();
    }

    // The event goes to the window's handle and not to a chosen widget, so Qt itself finds what
    // lies under the point at that moment. That is the subject of these tests: a sheet that has
    // just opened takes the second press if it lies there.
    void press(QPoint global) {
        QWindow *handle = window->windowHandle();
        // The cursor is moved too, for code that asks for its position instead of reading the
        // event.
        QCursor::setPos(global);
        QTest::mouseMove(handle, handle->mapFromGlobal(global));
        QTest::mousePress(handle, Qt::LeftButton, {}, handle->mapFromGlobal(global));
    }
    // Separate from press(), so the guard's clock can move between the two and the release arrives
    // with a later time.
    void release(QPoint global) {
        QWindow *handle = window->windowHandle();
        QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFromGlobal(global));
    }
    // A press and its release 40 ms later on the guard's clock.
    void tap(QPoint global) {
        press(global);
        // Time moves on between press and release only while a case's clock exists. Counted from
        // one press to the next, a tap followed by pass(80) therefore makes 120 ms.
        if (clock) clock->pass(40);
        release(global);
    }
    void tap(QWidget *w) { tap(w->mapToGlobal(w->rect().center())); }
    // The double-click interval over: the next press is a press of its own.
    void intervalOver() {
        // One millisecond more than the platform's interval, so that the following press cannot be
        // taken as the second half of a double click. Checks call it before they use another
        // control.
        if (clock) clock->pass(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1);
    }

    // The connections the printer has seen closed since `mark`: drawer pulses and other jobs.
    int closedSinceMark() const {
        // A connection that is still open does not count, so a job is counted once it has been
        // sent completely. The mark is taken from the size of the received list and used as an
        // index here, so both lists of the printer must run in step, one entry per connection.
        int n = 0;
        for (qsizetype i = mark; i < printer.open.size(); ++i) n += printer.open[i] ? 0 : 1;
        return n;
    }
    int pulsesSinceMark() const {
        // A drawer job is recognised by its whole content: the pulses for both pins, one after the
        // other, and nothing else. A receipt that merely contained a pulse would not match.
        const QByteArray pulse = ThermalPrinterService::drawerPulse(0) + ThermalPrinterService::drawerPulse(1);
        int n = 0;
        for (qsizetype i = mark; i < printer.received.size(); ++i) n += printer.received[i] == pulse ? 1 : 0;
        return n;
    }

protected:
    // The base class comes first, because it provides the café whose store receives the printer
    // settings.
    void SetUp() override {
        PageFitLive::SetUp();
        // A fixed delay between a tile's release and its page. It is longer than the 80 ms that
        // lie between the first release and the second press, so the second press comes while the
        // tile's tap is still under way.
        ModuleTile::tapDelayMs() = 160;
        countWrites();
        storePrinters(cafe.store);
        // The stored settings hold only the printer's address, so the dispatcher is pointed at the
        // port on which the loopback printer listens.
        app::bill_printer::StationPrinterDispatcher::thermal().port = printer.port();
    }
    void TearDown() override {
        // Takes the cursor away from the window, so that it does not hover over a widget of the
        // next case.
        QCursor::setPos(QPoint(-100, -100));
        // The dispatcher's printer service is shared by the whole process, so its usual port is
        // put back for whatever runs next.
        app::bill_printer::StationPrinterDispatcher::thermal().port = 9100;
        // The listening device lets go of its channel before the base class takes down the rest.
        listener.reset();
        PageFitLive::TearDown();
    }
};

// A shown label showing `text` under `root`.
bool showsText(QWidget *root, const QString &text) {
    // The text has to match completely, and hidden labels are passed over, so a label kept for
    // another state of the screen does not count. A null root gives false, which lets callers pass
    // on a search that failed.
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
    // Stock enough for the few pieces a case adds, so that running out plays no part in the
    // result.
    p.stockQty = 50;
    return p;
}

// The product card of `name` on the counter.
pos::ProductCard *cardOf(DoubleClickLive &t, const QString &name) {
    // Also switches to the counter, so the card is looked for on a page that is shown. Null is
    // returned when the page is not the counter's screen, and the cases turn that into an empty
    // target.
    auto *screen = qobject_cast<pos::PosScreen *>(t.page(NavTabs::kPos));
    if (!screen) return nullptr;
    return t.find<pos::ProductCard>(screen, [&](pos::ProductCard *c) { return c->product().name == name; });
}

const QString kDish = QStringLiteral("Bạc xỉu");

// The first click opened a sheet or dialog, and exactly that one is on top of the shell.
bool sheetOnTop(DoubleClickLive &t) { return t.sheetOpen(); }

// Both halves are needed: a sheet on top could stand over a second sheet, and a single route could
// be a page. The number of routes goes into the message.
QString oneSheetOnTop(DoubleClickLive &t) {
    if (t.extraRoutes() != 1 || !t.sheetOpen()) return QStringLiteral("routes over the shell: %1").arg(t.extraRoutes());
    return {};
}

// The shell as it was: no route over it, an empty cart.
void backToTheShell(DoubleClickLive &t) {
    // Routes first, then the cart, so no sheet over the shell is left showing the cart while it is
    // emptied.
    t.closeRoutes();
    t.environment().container().notifier(cartProvider).clearCart();
}

// No home tile's tap is under way any more: a second page would have come by now.
QString noTileTapUnderWay(DoubleClickLive &t) {
    // Waits for every tile on the home page, not just the one that was pressed, since the second
    // press may have started the tap of a neighbour. Counting the pages only makes sense once none
    // is pending.
    QWidget *home = t.shell->page(NavTabs::kDashboard);
    if (!waitUntil([&] {
            for (ModuleTile *m : home->findChildren<ModuleTile *>())
                if (platform::ui::Tap *tap = platform::ui::Tap::of(m); tap && tap->isUnderWay()) return false;
            return true;
        }))
        return QStringLiteral("a tile's tap stays under way");
    t.settle();
    return {};
}

// The shown widget named `name` on the page of `tab`.
Target named(DoubleClickLive &t, int tab, const QString &name, int windowY = 0) {
    // Looks under the given tab's page only, so a widget of the same name on another tab cannot be
    // taken by mistake. If there is none, the target stays empty and the driver reports it.
    QWidget *page = t.page(tab);
    return Target{t.find<QWidget>(page, [&](QWidget *w) { return w->objectName() == name; }), {}, windowY};
}

// `page` pushed over the shell.
template <typename T>
T *pushed(DoubleClickLive &t, T *page) {
    // The outcome of the wait is dropped: if the page did not show, the case's own search for its
    // control fails and says so. The caller gets back the pointer it passed in, with its own type.
    t.navigator()->push(page);
    (void)waitUntil([&] { return t.top() == page && page->isVisible(); });
    t.settle();
    return page;
}

// A one-off control's case: what its presses did (`done`) against what each click does (`each`); the clicks
// counted on the control say when every one of them has had its effect.
QString once(DoubleClickLive &t, const std::function<int()> &done, int each, const QString &what) {
    // Each click that got through must have had its effect before the total is judged. With one
    // click and `each` at 1 this waits for 1; had both presses come through, it would wait for 2,
    // and a late second effect could not slip past. For a control that is no button the clicks
    // stay 0, and the wait ends at once.
    if (!waitUntil([&] { return done() >= t.clicks * each; }))
        return QStringLiteral("%1 clicks, %2 of %3").arg(t.clicks).arg(done()).arg(what);
    // Reached only when all counted clicks have taken effect, so any other number than that of one
    // click means an effect too many: two prints for one wanted are reported as "2 prints after a
    // double click (one click: 1)".
    if (done() != each)
        return QStringLiteral("%1 %2 after a double click (one click: %3)").arg(done()).arg(what).arg(each);
    return {};
}

// ---- the add-items sheets

// The table's add-items sheet over VIP 1's session, `product` at `quantity` (expanded at 1 or more for its
// toppings), `topping` at `toppings`.
ban::AddItemsSheet *tableSheet(DoubleClickLive &t, const QString &product, int quantity, const QString &topping = {},
                               int toppings = 0) {
    t.page(NavTabs::kTables);
    // Taken before the sheet opens, so every session row confirmed from it is added at or after
    // this moment, while the rows the session had before stay out of the count and out of the
    // clean-up.
    t.since = db().scalar(QStringLiteral("SELECT now()"));
    ban::AddItemsSheet::open(t.top(), t.data().id(QStringLiteral("SE3")));
    auto *sheet = t.find<ban::AddItemsSheet>(t.navigator(), [](ban::AddItemsSheet *) { return true; });
    if (!sheet) return nullptr;
    (void)waitUntil([&] {
        // The sheet loads its products in the background; adding one before it is listed would
        // come too early.
        for (const ProductModel &p : sheet->shownProducts())
            if (p.id == product) return true;
        return false;
    });
    // The starting quantity is set through the sheet's own methods and not by pressing, so the
    // only presses that the guard sees are the two of the case.
    for (int i = 0; i < quantity; ++i) sheet->addOne(product);
    if (!topping.isEmpty()) {
        sheet->toggleExpanded(product);
        // The toppings are there some time after the row has been expanded. Without them the sheet
        // cannot be brought to its starting state, and null tells the caller so.
        if (!waitUntil([&] { return !sheet->toppingsOf(product).isEmpty(); })) return nullptr;
        // stepTopping() takes the whole row of the topping and not its id, so the row with the
        // wanted id is looked up first.
        for (const Json &row : sheet->toppingsOf(product))
            if (QString::fromStdString(row.value("id", std::string())) == topping)
                for (int i = 0; i < toppings; ++i) sheet->stepTopping(product, row, 1);
    }
    return sheet;
}

// The row of `product` in the table's sheet, and its control `name` (or a topping row's, of `topping`).
QWidget *tableControl(DoubleClickLive &t, const QString &product, const QString &name, const QString &topping = {}) {
    // Every product row has controls of the same name. The search therefore climbs from a control
    // to the row around it and compares that row's product; a topping's control is told apart
    // further by the scroll anchor key of its parent.
    return t.find<QWidget>(t.top(), [&](QWidget *w) {
        if (w->objectName() != name) return false;
        QWidget *row = w;
        while (row && row->objectName() != QStringLiteral("productRow")) row = row->parentWidget();
        if (!row || row->property("productId").toString() != product) return false;
        return topping.isEmpty() || ScrollAnchor::keyOf(w->parentWidget()) == topping;
    });
}

// What the sheet's draft holds, confirmed: the new session rows of `product` read back (quantity, toppings).
QString confirmedRows(DoubleClickLive &t, const QString &product) {
    // The confirm button is used right after the double click, so the interval is let pass first;
    // otherwise the guard could take this for one more press of the same series.
    t.intervalOver();
    auto *confirm = t.named<QPushButton>(t.top(), QStringLiteral("addItemsConfirm"));
    if (!confirm) return QStringLiteral("no confirm");
    confirm->click();
    const QString session = t.data().id(QStringLiteral("SE3"));
    QString rows;
    (void)waitUntil([&] {
        // One text for all new rows of the product: the quantity, then a space and the topping
        // quantities if there are any, rows parted by ";". "3" is three pieces without a topping,
        // "1 2" one piece with a topping twice. The text stays empty until the confirm has been
        // written, which is what the wait looks at.
        rows = db().scalar(
            QStringLiteral(
                "SELECT coalesce(string_agg(quantity::text || coalesce(' ' || (SELECT string_agg("
                "(e ->> 'qty'), ',') FROM jsonb_array_elements(modifiers_json::jsonb) e"
                " WHERE e ->> 'type' = 'topping'), ''), ';'), '')"
                " FROM public.ban_session_items WHERE session_id = $1 AND product_id = $2 AND added_at >= $3"),
            {session, product, t.since});
        return !rows.isEmpty();
    });
    return rows;
}

void dropNewSessionRows(DoubleClickLive &t) {
    // Only rows from this round go; the session's earlier items have an older added_at and stay
    // for the other cases.
    db().query(QStringLiteral("DELETE FROM public.ban_session_items WHERE session_id = $1 AND added_at >= $2"
                              " RETURNING id"),
               {t.data().id(QStringLiteral("SE3")), t.since});
    backToTheShell(t);
}

// A case of the table's sheet: `name` of `product` (a topping's when `topping`) pressed at `quantity`, and the rows
// it should write.
ClickCase tableStep(const char *caseName, const char *name, int quantity, bool onTopping, const char *written) {
    // The lambdas keep the character pointers and not copies of the text, and they live as long as
    // the table of cases. The names and the expected text therefore have to be string literals.
    return {caseName, 1280, 800, {{0, 0}, {3, 2}},
            [=](DoubleClickLive &t) {
                const QString p = t.data().id(QStringLiteral("P_AMP"));
                const QString topping = onTopping ? t.data().id(QStringLiteral("T_AMP")) : QString();
                // For a topping the product itself stands at 1 and `quantity` is the topping's
                // count; otherwise `quantity` is the product's own and no topping is chosen.
                if (!tableSheet(t, p, onTopping ? 1 : quantity, topping, onTopping ? quantity : 0)) return Target{};
                return Target{tableControl(t, p, QString::fromLatin1(name), topping), {}};
            },
            [=](DoubleClickLive &t) {
                auto *sheet = t.top()->findChild<ban::AddItemsSheet *>();
                const QString p = t.data().id(QStringLiteral("P_AMP"));
                // The direction follows from the control's name. "productMinus" at 3 has to show 2
                // after the first press and be stored as "1" after the second; "toppingPlus" at 1
                // shows 2 and ends as "1 3".
                const int step = QString::fromLatin1(name).contains(QStringLiteral("Minus")) ? -1 : 1;
                if (!onTopping) return sheet && sheet->cart().quantity(p) == quantity + step;
                return sheet && sheet->cart().toppingCount(p, t.data().id(QStringLiteral("T_AMP"))) == quantity + step;
            },
            [=](DoubleClickLive &t) -> QString {
                // What is compared is the row stored by the confirm, not the draft on the screen,
                // so a press that is shown but not kept would be found too.
                const QString rows = confirmedRows(t, t.data().id(QStringLiteral("P_AMP")));
                if (rows != QString::fromUtf8(written)) return QStringLiteral("stored \"%1\"").arg(rows);
                return {};
            },
            dropNewSessionRows};
}

// The counter's add-items sheet with `name` at `quantity`, its row's QtyButton `icon`.
QWidget *counterStep(DoubleClickLive &t, const QString &name, int quantity, const QString &icon) {
    t.page(NavTabs::kPos);
    // The cart is emptied before the sheet opens, so what the check reads there afterwards came
    // from this sheet.
    t.environment().container().notifier(cartProvider).clearCart();
    pos::PosAddItemsSheet::open(t.top());
    auto *sheet = t.find<pos::PosAddItemsSheet>(t.navigator(), [](pos::PosAddItemsSheet *) { return true; });
    if (!sheet) return nullptr;
    QWidget *row = t.find<QWidget>(sheet, [&](QWidget *w) {
        return w->objectName() == QStringLiteral("addItemRow") && w->accessibleName() == name;
    });
    if (!row) return nullptr;
    QString id;
    // The sheet adds by id, while the cases know the dish by name. If the products are not loaded,
    // the list is empty and the id stays empty.
    for (const ProductModel &p : t.environment().container().read(posProductsProvider).valueOr({}))
        if (p.name == name) id = p.id;
    for (int i = 0; i < quantity; ++i) sheet->add(id);
    // Looked up after the quantity has been set, so it is a button of the row as it stands now.
    // Rows share the icon names, so the parent's accessible name tells whose button it is.
    return t.find<pos::QtyButton>(sheet, [&](pos::QtyButton *b) {
        QWidget *r = b->parentWidget();
        return b->iconName() == icon && r && r->accessibleName() == name;
    });
}

// The window made just tall enough for the whole of `list`: what a press adds to it makes it scroll.
bool justTallEnoughFor(DoubleClickLive &t, QScrollArea *list) {
    const int width = t.windowWidget()->width();
    // Two bounds close in on the height: at `scrolls` the list has a scroll range, at `fits` it
    // has none. From 800 and 3000 the first height tried is 1900, and about a dozen steps bring
    // the two next to each other.
    int scrolls = t.windowWidget()->height(), fits = 3000;
    // A list that is whole already gives no lower bound to search from, so this counts as a
    // failure.
    if (list->verticalScrollBar()->maximum() == 0) return false;
    while (fits - scrolls > 1) {
        const int mid = (scrolls + fits) / 2;
        t.resizeWindow({width, mid});
        (list->verticalScrollBar()->maximum() > 0 ? scrolls : fits) = mid;
    }
    // The last height tried may have been one that still scrolled, so the window is set once more
    // to the smallest one that fits.
    t.resizeWindow({width, fits});
    // Also finds a list that does not fit at 3000 either: `fits` was then not proved by any step,
    // and the scroll range is still there.
    return list->verticalScrollBar()->maximum() == 0;
}

// `fromRight`: pressed that far inside its right edge, the window just tall enough for the sheet's whole list (0: at
// its centre, at the case's size).
ClickCase counterSheetStep(const char *caseName, const char *icon, int quantity, int expected, int fromRight = 0) {
    return {caseName, 1280, 800, {{0, 0}, {3, 2}},
            [=](DoubleClickLive &t) {
                // With `fromRight` the round before left the window at the height it had found, so
                // each round starts from the case's own size again.
                t.resizeWindow({1280, 800});
                QWidget *button = counterStep(t, kDish, quantity, QString::fromLatin1(icon));
                // Covers both a button that was not found, which gives an empty target, and the
                // plain cases, which press its centre and leave the window as it is.
                if (!button || fromRight == 0) return Target{button, {}};
                QScrollArea *list = ScrollAnchor::areaOf(button);
                if (!list || !justTallEnoughFor(t, list)) return Target{};
                // With `fromRight` at 5 the press lands 5 px inside the right edge, where a shift
                // of the button by a scroll bar's width would let the second press miss it.
                return Target{button, QPoint(button->width() - fromRight, button->height() / 2)};
            },
            [=](DoubleClickLive &t) {
                auto *sheet = t.top()->findChild<pos::PosAddItemsSheet *>();
                // The comparison goes through QByteArray so that the text is compared and not the
                // pointer. The total of the sheet may be used, as only this one dish has been
                // added.
                return sheet && sheet->total() == quantity + (QByteArray(icon) == "add" ? 1 : -1);
            },
            [=](DoubleClickLive &t) -> QString {
                t.intervalOver();
                auto *sheet = t.top()->findChild<pos::PosAddItemsSheet *>();
                if (!sheet) return QStringLiteral("the sheet went");
                sheet->confirmButton()->click();
                // Ends with the dish in the cart or with the sheet closed, whichever comes first;
                // the quantity is then compared exactly, such as 2 from 0 with "+" or 1 from 3
                // with "−".
                if (!waitUntil([&] { return t.quantityOf(kDish) > 0 || !t.sheetOpen(); }) ||
                    t.quantityOf(kDish) != expected)
                    return QStringLiteral("the cart holds %1").arg(t.cart());
                return {};
            },
            backToTheShell};
}

// ---- a PIN typed fast

// Double clicks "1", then "2", on `keypad`: 1122.
void typeRepeatedDigits(DoubleClickLive &t, PinKeypad *keypad, QPoint apart) {
    // The point is worked out once, before any of the digits is typed, so both taps aim at the
    // place the key had at first.
    const QPoint two = keypad->key(QStringLiteral("2"))->mapToGlobal(keypad->key(QStringLiteral("2"))->rect().center());
    // The 80 ms come on top of the 40 ms for which the key before was held, so all four digits
    // follow each other at 120 ms from press to press.
    t.clock->pass(80);
    t.tap(two);
    t.clock->pass(80);
    t.tap(two + apart);
}

// Two pairs of equal digits: if the second press of a pair were held, only two of the four digits
// would arrive and nothing would be checked.
const QString kPin = QStringLiteral("1122");

// ---- the checklist

// The owner's task card titled `title` on the my-tasks screen.
ops::TaskCard *taskCard(DoubleClickLive &t, const QString &title) {
    // The screen may be a child of the route or the route itself, as it is when a case pushes it
    // directly.
    auto *screen = t.top()->findChild<ops::OpsStaffScreen *>();
    if (!screen) screen = qobject_cast<ops::OpsStaffScreen *>(t.top());
    if (!screen) return nullptr;
    // Settling can rebuild the list, so a card obtained before this call may be gone after it.
    t.settle();
    return screen->cardFor(title);
}

const QString kWipeTables = QStringLiteral("Lau bàn ghế khu sân vườn và ban công");
// Holds a place marker, a tag, quotes and an emoji. A title treated as a format or as rich text on
// its way would no longer be found by this exact text.
const QString kWipeCounter = QStringLiteral("Lau quầy & Máy pha <b>%1</b> \"sáng\" 🧽");

QString taskStatus(DoubleClickLive &t, const QString &title) {
    // Only today's log counts, by the database's own date, and the title is matched through the
    // template the log was made from. No log gives an empty text, which differs from every status
    // asked for.
    return db().scalar(QStringLiteral("SELECT l.status FROM public.ops_daily_logs l JOIN public.ops_task_templates"
                                      " x ON x.id = l.template_id WHERE l.store_id = $1 AND l.staff_id = $2 AND"
                                      " x.title = $3 AND l.log_date = current_date"),
                       {t.data().store, t.data().owner, title});
}

// The upper and the lower of the owner's two cleaning tasks.
std::pair<ops::TaskCard *, ops::TaskCard *> twoTasks(DoubleClickLive &t) {
    // Finding the second card settles the layouts again and may delete the first. The guarded
    // pointers notice that, and the wait goes on until both exist at the same moment.
    QPointer<ops::TaskCard> a, b;
    (void)waitUntil([&] {
        a = taskCard(t, kWipeTables);
        b = taskCard(t, kWipeCounter);
        return a && b;
    });
    if (!a || !b) return {nullptr, nullptr};
    // The order on the screen decides and not the order of the search, as the list may sort the
    // two either way.
    if (a->mapToGlobal(QPoint()).y() > b->mapToGlobal(QPoint()).y()) std::swap(a, b);
    return {a.data(), b.data()};
}

// ---- the staff's rights

staff::ActionPermsSection *rightsOf(DoubleClickLive &t, const QString &role) {
    QWidget *staff = t.page(NavTabs::kStaff);
    // The tab is found by its text, as its position may depend on what else the page shows.
    for (QTabBar *bar : staff->findChildren<QTabBar *>())
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i).contains(QStringLiteral("Phân quyền"))) bar->setCurrentIndex(i);
    auto *tab = t.find<staff::PermissionsTab>(staff, [](staff::PermissionsTab *) { return true; });
    // The section for the actions appears only some time after its tab, so its pointer is asked
    // for until it is there.
    if (!tab || !waitUntil([&] { return tab->actionSection() != nullptr; })) return nullptr;
    staff::ActionPermsSection *section = tab->actionSection();
    // Chooses the role through the section's own handler, so that no press is spent before the
    // ones that are tested.
    section->_onRoleChanged(role);
    return section;
}

// The controls `first` and `then` of a checkout `sheet`, its form scrolled as far towards its end as keeps both in
// view (where a form that grows shorter moves what is above).
Target formTargets(DoubleClickLive &t, QWidget *sheet, const QString &first, const QString &then) {
    QWidget *a = t.named(sheet, first);
    QWidget *b = t.named(sheet, then);
    if (!a || !b) return Target{};
    QScrollArea *form = ScrollAnchor::areaOf(a);
    if (!form) return Target{};
    // The upper of the two controls, in the coordinates of the form's content. Scrolling further
    // than this would push it out at the top.
    const int top = std::min(a->mapTo(form->widget(), QPoint()).y(), b->mapTo(form->widget(), QPoint()).y());
    // With a range of 600 and the upper control at 450 the form stops at 450; with the control at
    // 700 it goes to its end at 600.
    form->verticalScrollBar()->setValue(std::min(form->verticalScrollBar()->maximum(), top));
    t.settle();
    // Keeps the height reached here. The driver first makes the control visible with a margin,
    // which can scroll the form, and then uses this value to bring it back.
    Target target{a, {}, a->mapTo(t.windowWidget(), a->rect().center()).y()};
    target.second = b;
    return target;
}

// The table is built while the program starts, before any test runs. Building it may only put
// closures and plain values together; everything that needs the app, a window or the back end has
// to stay inside the lambdas.
const ClickCase kCases[] = {
    {"aFreeTableCardOpensOneSheet", 1280, 800, {{0, 0}, {12, 0}},
     [](DoubleClickLive &t) {
         QWidget *floor = t.page(NavTabs::kTables);
         // A certain free table is chosen, as an occupied one would lead to its session and not to
         // the sheet this case expects.
         auto *card = t.find<ban::TableCard>(
             floor, [](ban::TableCard *c) { return !c->isOccupied() && c->table().name == QStringLiteral("VIP 2"); });
         return Target{card, {}, 260}; // where the sheet's backdrop comes
     },
     sheetOnTop,
     [](DoubleClickLive &t) -> QString {
         if (QString wrong = oneSheetOnTop(t); !wrong.isEmpty()) return wrong;
         // One sheet on top is not enough: the text of the button shows that it is the one for
         // opening a table and not one that the second press brought up.
         if (!testsupport::buttonWithText(t.top(), QStringLiteral("Mở bàn")))
             return QStringLiteral("the sheet on top is not \"Mở bàn\"");
         return {};
     },
     backToTheShell},
    {"aCartLinesNoteChipOpensOneSheet", 1280, 800, {{0, 0}, {12, 0}},
     [](DoubleClickLive &t) {
         // The chip belongs to a line of the cart, so one is put there first; the product is made
         // up and needs no row in the back end.
         auto &cart = t.environment().container().notifier(cartProvider);
         cart.clearCart();
         cart.addProduct(product(QStringLiteral("dc-note"), QStringLiteral("Bạc xỉu"), 29000));
         return named(t, NavTabs::kPos, QStringLiteral("noteChip"));
     },
     sheetOnTop, oneSheetOnTop, backToTheShell},
    // The sheet's backdrop comes under the button: a press on it would close the sheet.
    {"theCashBooksExpenseButtonOpensOneSheet", 1280, 1080, {{0, 0}, {12, 0}},
     [](DoubleClickLive &t) { return named(t, NavTabs::kFinance, QStringLiteral("addExpense")); }, sheetOnTop,
     oneSheetOnTop, backToTheShell},
    {"thePinRecoveryEmailTileOpensOneDialog", 1280, 800, {{0, 0}, {12, 0}},
     [](DoubleClickLive &t) { return named(t, NavTabs::kSettings, QStringLiteral("recoveryEmailTile")); },
     sheetOnTop,
     [](DoubleClickLive &t) -> QString {
         if (QString wrong = oneSheetOnTop(t); !wrong.isEmpty()) return wrong;
         // The count of routes cannot tell which dialog came up, so the dialog is recognised by
         // its name.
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
         // First a page has to come at all, then all tile taps have to be over, and only then are
         // the pages counted. Counted any earlier, a second page still on its way would be missed.
         if (!waitUntil([&] { return t.extraRoutes() >= 1; })) return QStringLiteral("no page opened");
         if (QString wrong = noTileTapUnderWay(t); !wrong.isEmpty()) return wrong;
         if (t.extraRoutes() != 1) return QStringLiteral("pages opened: %1").arg(t.extraRoutes());
         return {};
     },
     backToTheShell},
    // The tile's page opens 160 ms after its release; the second press lands on the tile beside it, 30 px away.
    {"aHomeTileAndItsNeighbourOpenOnePage", 1280, 800, {{30, 0}, {30, 3}},
     [](DoubleClickLive &t) {
         QWidget *home = t.page(NavTabs::kDashboard);
         auto *tile =
             t.find<ModuleTile>(home, [](ModuleTile *m) { return m->data().title == QStringLiteral("In Hoá Đơn"); });
         if (!tile) return Target{};
         // The first press near its right edge, the second 30 px on, on the tile beside it.
         ModuleTile *beside = nullptr;
         // Searches leftwards from 4 px inside the right edge to the middle of the tile for a
         // point whose neighbour 30 px further on is another tile. Narrow gaps and edges thus need
         // no fixed numbers.
         int x = tile->width() - 4;
         for (; x > tile->width() / 2 && !beside; --x) {
             const QPoint there = tile->mapToGlobal(QPoint(x, tile->height() / 2)) + QPoint(30, 0);
             for (ModuleTile *m : home->findChildren<ModuleTile *>())
                 if (m != tile && m->isVisible() && QRect(m->mapToGlobal(QPoint()), m->size()).contains(there))
                     beside = m;
         }
         if (!beside) return Target{};
         // The loop has taken one more off x after the hit, before its condition ended it, so x +
         // 1 is the point that was found.
         return Target{tile, QPoint(x + 1, tile->height() / 2)};
     },
     [](DoubleClickLive &) { return true; },
     [](DoubleClickLive &t) -> QString {
         if (!waitUntil([&] { return t.extraRoutes() >= 1; })) return QStringLiteral("no page opened");
         if (QString wrong = noTileTapUnderWay(t); !wrong.isEmpty()) return wrong;
         if (t.extraRoutes() != 1) return QStringLiteral("pages opened: %1").arg(t.extraRoutes());
         // "←" once: home again.
         QAbstractButton *back = t.find<QAbstractButton>(t.top(), [](QAbstractButton *b) {
             return b->objectName().contains(QStringLiteral("back"), Qt::CaseInsensitive);
         });
         if (!back) return QStringLiteral("no \"←\" on the page");
         // Lets the interval pass, so the way back is a press of its own and not held as part of
         // the double click.
         t.intervalOver();
         t.tap(back);
         // A single "←" has to be enough. Two pages of the same kind over each other would look
         // right on the screen and show only here.
         if (!waitUntil([&] { return t.extraRoutes() == 0; }))
             return QStringLiteral("\"←\" once leaves %1 pages").arg(t.extraRoutes());
         // The tab is checked as well, because the second tile might have switched the shell's
         // page instead of pushing a route.
         if (const int tab = t.environment().container().read(navTabProvider); tab != NavTabs::kDashboard)
             return QStringLiteral("\"←\" once lands on the shell's page %1, not home").arg(tab);
         return {};
     },
     [](DoubleClickLive &t) {
         // A tile may have changed the tab, which closing the routes does not undo.
         backToTheShell(t);
         t.page(NavTabs::kDashboard);
     }},
    // The picker closes over the counter: a product card comes under the tile, and a press on it would add one.
    {"aSlotPickerTileSetsItsSlotAndOpensNothingUnder", 500, 800, {{0, 0}, {12, 0}},
     [](DoubleClickLive &t) {
         QWidget *counter = t.page(NavTabs::kPos);
         t.environment().container().notifier(cartProvider).clearCart();
         t.shell->_showSlotPicker(3);
         if (!waitUntil([&] { return t.sheetOpen(); })) return Target{};
         t.settle();
         // A free tile with a product card under it.
         for (SlotTabTile *tile : t.top()->findChildren<SlotTabTile *>()) {
             // A taken or current slot is passed over: choosing it would not set a new slot, which
             // the check looks for.
             if (!tile->isVisible() || tile->isTaken() || tile->isCurrent()) continue;
             const QPoint at = tile->mapToGlobal(tile->rect().center());
             for (pos::ProductCard *card : counter->findChildren<pos::ProductCard *>())
                 if (card->isVisible() &&
                     QRect(card->mapToGlobal(QPoint()), card->size()).adjusted(14, 14, -14, -14).contains(at)) {
                     // The card has to reach at least 14 px beyond the tile's centre on every
                     // side, so that the press 12 px away still lies on it. The tile's slot is
                     // kept for the check.
                     t.saved = tile->tab();
                     return Target{tile, {}};
                 }
         }
         return Target{};
     },
     [](DoubleClickLive &t) { return !t.sheetOpen() && t.extraRoutes() == 0; },
     [](DoubleClickLive &t) -> QString {
         if (t.extraRoutes() != 0) return QStringLiteral("routes over the shell: %1").arg(t.extraRoutes());
         // Shows that the first press did its work; an empty cart alone could also mean that
         // neither press arrived.
         if (!t.shell->slotList().contains(t.saved)) return QStringLiteral("the slot was not set");
         if (!t.cart().isEmpty()) return QStringLiteral("the card under the tile added: %1").arg(t.cart());
         return {};
     },
     backToTheShell},
    {"theBackupTileOpensOnePageAndExportsNothing", 1280, 800, {{0, 0}, {12, 0}},
     [](DoubleClickLive &t) {
         QWidget *settings = t.page(NavTabs::kSettings);
         auto *tile = t.find<settings::SettingsTile>(
             settings, [](settings::SettingsTile *s) { return s->titleLabel()->text() == QStringLiteral("Sao lưu"); });
         if (!tile) return Target{};
         // Under it, once the backup page opens: its first export ("Đơn hàng"), wherever the page puts it.
         emit tile->tapped();
         // The page is opened once just to measure where its first card lies, and closed again
         // before the case begins.
         if (!waitUntil([&] { return t.extraRoutes() == 1; })) return Target{};
         QWidget *first = nullptr;
         (void)waitUntil([&] {
             // The cards can come after the page does, so the topmost one is looked for again
             // after each settling.
             t.settle();
             for (QWidget *card : t.top()->findChildren<QFrame *>())
                 if (card->isVisible() && card->objectName().startsWith(QStringLiteral("backupCard_")) &&
                     (!first || card->mapTo(t.top(), QPoint()).y() < first->mapTo(t.top(), QPoint()).y()))
                     first = card;
             return first != nullptr;
         });
         // The height of that card becomes the wanted height of the tile, so the second press
         // would hit the export. Without a card it is 0, and the tile is pressed wherever it is in
         // view.
         const int y = first ? first->mapTo(t.top()->window(), first->rect().center()).y() : 0;
         t.closeRoutes();
         return Target{tile, {}, y};
     },
     [](DoubleClickLive &t) { return t.extraRoutes() == 1; },
     [](DoubleClickLive &t) -> QString {
         // An export would start with some delay; without this pause its absence would prove
         // little.
         testsupport::settle(300);
         if (t.extraRoutes() != 1 || t.sheetOpen())
             return QStringLiteral("routes over the shell: %1").arg(t.extraRoutes());
         // The busy ring is recognised by its class name, so the test needs no access to the type.
         for (QWidget *w : t.top()->findChildren<QWidget *>())
             if (w->isVisible() && w->inherits("app::BusyRing")) return QStringLiteral("an export started");
         // The driver clears the recorded plugin calls before each round, so any call counted here
         // belongs to this double click.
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
         // The card is known by the role's name shown on it. The same role is then not the point:
         // the check looks for any expanded card on the page that opened.
         auto *card = t.find<staff::RoleSummaryCard>(
             staff, [](staff::RoleSummaryCard *c) { return showsText(c, QStringLiteral("Thu ngân")); });
         return Target{card, {}};
     },
     [](DoubleClickLive &t) { return t.extraRoutes() == 1; },
     [](DoubleClickLive &t) -> QString {
         testsupport::settle(100);
         if (t.extraRoutes() != 1) return QStringLiteral("routes over the shell: %1").arg(t.extraRoutes());
         // The manager lists roles where the summary cards were, so a second press getting through
         // would expand whichever card lies under it.
         for (RoleCard *card : t.top()->findChildren<RoleCard *>())
             if (card->isExpanded()) return QStringLiteral("the role \"%1\" expanded").arg(card->role().name);
         return {};
     },
     backToTheShell},
    // Its first press takes the item out and the "−" away; a second press on or just below where it was does not
    // add the item back.
    {"aProductCardsMinusAtOneLeavesTheItemOut", 1280, 800, {{0, 0}, {0, 4}, {3, 14}},
     [](DoubleClickLive &t) {
         auto &cart = t.environment().container().notifier(cartProvider);
         cart.clearCart();
         pos::ProductCard *card = cardOf(t, kDish);
         if (!card) return Target{};
         // The product comes from the card itself and is not made up, so that the card belongs to
         // the line and shows its "−".
         cart.addProduct(card->product());
         return Target{t.find<QWidget>(card, [](QWidget *w) { return w->objectName() == QStringLiteral("cardMinus"); }),
                       {}};
     },
     [](DoubleClickLive &t) { return t.quantityOf(kDish) == 0; },
     [](DoubleClickLive &t) -> QString {
         // Gives a second press that got through the time to reach the cart before the quantity is
         // read; there is nothing to wait for when nothing should happen.
         t.settle();
         if (t.quantityOf(kDish) != 0) return QStringLiteral("the cart holds %1").arg(t.cart());
         return {};
     },
     backToTheShell},
    {"aProductCardDoubleClickedAddsTwo", 1280, 800, {{0, 0}, {12, 0}},
     [](DoubleClickLive &t) {
         t.environment().container().notifier(cartProvider).clearCart();
         pos::ProductCard *card = cardOf(t, kDish);
         // The size is read only if there is a card. Without one the target has a null widget, and
         // the driver reports that.
         return Target{card, card ? QPoint(card->width() / 3, card->height() * 2 / 3) : QPoint()};
     },
     [](DoubleClickLive &t) { return t.quantityOf(kDish) == 1; },
     [](DoubleClickLive &t) -> QString {
         // Here the second press has to count, so the check waits for the 2 instead of reading
         // once.
         if (!waitUntil([&] { return t.quantityOf(kDish) == 2; }))
             return QStringLiteral("the cart holds %1").arg(t.cart());
         return {};
     },
     backToTheShell},
    {"aCartLinesPlusInTheNarrowSheetAddsTwoAsItsTotalGrows", 560, 800, {{0, 0}, {2, 2}},
     [](DoubleClickLive &t) {
         auto &cart = t.environment().container().notifier(cartProvider);
         cart.clearCart();
         // The price is chosen for its width: the first "+" takes the line from 600.000 to
         // 1.200.000, and the longer figure could push the button away from under the second
         // press.
         cart.addProduct(product(QStringLiteral("dc-big"), QStringLiteral("Bánh kem sinh nhật"), 600000));
         cart.addProduct(product(QStringLiteral("dc-small"), QStringLiteral("Nước cam"), 42000));
         auto *screen = qobject_cast<pos::PosScreen *>(t.page(NavTabs::kPos));
         // The cart is a sheet only in the narrow layout. If the window were treated as wide, the
         // case would test something else, so it gives up.
         if (!screen || screen->isWide()) return Target{};
         screen->openCartSheet();
         if (!waitUntil([&] { return t.sheetOpen(); })) return Target{};
         pos::QtyButton *plus = nullptr;
         (void)waitUntil([&] {
             t.settle();
             // The rows may be made anew while the sheet settles, so they are searched again in
             // each round, and the one wanted is known by the product's name.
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
         // One piece at the start and two presses make three.
         if (!waitUntil([&] { return t.quantityOf(QStringLiteral("Bánh kem sinh nhật")) == 3; }))
             return QStringLiteral("the cart holds %1").arg(t.cart());
         return {};
     },
     backToTheShell},
    {"aCartLinesPlusInTheWidePanelAddsTwo", 1280, 800, {{0, 0}, {2, 2}},
     [](DoubleClickLive &t) {
         auto &cart = t.environment().container().notifier(cartProvider);
         cart.clearCart();
         cart.addProduct(product(QStringLiteral("dc-big"), QStringLiteral("Bánh kem sinh nhật"), 600000));
         auto *screen = qobject_cast<pos::PosScreen *>(t.page(NavTabs::kPos));
         // The counterpart of the narrow case: the cart has to be the panel beside the products,
         // without a sheet over them.
         if (!screen || !screen->isWide()) return Target{};
         return Target{
             t.find<pos::QtyButton>(screen, [](pos::QtyButton *b) { return b->iconName() == QStringLiteral("add"); }),
             {}};
     },
     [](DoubleClickLive &t) { return t.quantityOf(QStringLiteral("Bánh kem sinh nhật")) == 2; },
     [](DoubleClickLive &t) -> QString {
         if (!waitUntil([&] { return t.quantityOf(QStringLiteral("Bánh kem sinh nhật")) == 3; }))
             return QStringLiteral("the cart holds %1").arg(t.cart());
         return {};
     },
     backToTheShell},
    // The add-items sheets' steppers: both presses count, as written once the draft is confirmed.
    tableStep("theTablesAddItemsPlusAtZeroCountsTwo", "productAdd", 0, false, "2"),
    tableStep("theTablesAddItemsPlusAtOneCountsTwo", "productPlus", 1, false, "3"),
    tableStep("theTablesAddItemsMinusAtThreeCountsTwo", "productMinus", 3, false, "1"),
    tableStep("aToppingsPlusAtZeroCountsTwo", "toppingPlus", 0, true, "1 2"),
    tableStep("aToppingsPlusAtOneCountsTwo", "toppingPlus", 1, true, "1 3"),
    tableStep("aToppingsMinusAtThreeCountsTwo", "toppingMinus", 3, true, "1 1"),
    counterSheetStep("theCountersAddItemsPlusAtZeroCountsTwo", "add", 0, 2),
    counterSheetStep("theCountersAddItemsPlusAtOneCountsTwo", "add", 1, 3),
    counterSheetStep("theCountersAddItemsMinusAtThreeCountsTwo", "remove", 3, 1),
    // A PIN with repeated digits typed fast: "1" and "2" each double-clicked.
    {"aRepeatedDigitPinUnlocksTheLockScreen", 1280, 800, {{0, 0}, {3, 2}},
     [](DoubleClickLive &t) {
         // The PIN is stored first, as the screen opens in its verifying mode and compares with
         // what is stored.
         if (!testsupport::runSync(PinStoreService::savePin(kPin, true))) return Target{};
         auto *screen = new PinLockScreen(PinMode::verify);
         // No pause before the typed PIN is handled, so the check need not wait for one.
         screen->handleDelayMs = 0;
         platform::ui::SheetOptions options;
         options.scrollControlled = true;
         options.heightFactor = 0.92;
         platform::ui::showBottomSheet(t.top(), screen, options);
         if (!waitUntil([&] { return screen->isVisible(); })) return Target{};
         t.settle();
         return Target{screen->keypad()->key(QStringLiteral("1")), {}};
     },
     [](DoubleClickLive &t) {
         // One digit after the first press; the second press of the driver then types the other
         // "1".
         auto *screen = t.top()->findChild<PinLockScreen *>();
         return screen && screen->digits().size() == 1;
     },
     [](DoubleClickLive &t) -> QString {
         // Unlocking closes the screen and deletes it while the check is still waiting, so it is
         // held by a guarded pointer and tested before each use.
         QPointer<PinLockScreen> screen = t.top()->findChild<PinLockScreen *>();
         if (!screen) return QStringLiteral("the screen went");
         const QString typed = screen->digits();
         typeRepeatedDigits(t, screen->keypad(), {3, 2});
         // Ends with the screen gone or with a wrong PIN counted, so a lost digit that leads to a
         // refusal is reported without waiting for the whole time allowed.
         if (!waitUntil([&] { return t.extraRoutes() == 0 || (screen && screen->wrongCount() > 0); }) ||
             t.extraRoutes() != 0)
             return QStringLiteral("\"%1\" typed, then \"22\": not unlocked").arg(typed);
         return {};
     },
     backToTheShell},
    {"aRepeatedDigitPinApprovesAsAManager", 1280, 800, {{0, 0}, {3, 2}},
     [](DoubleClickLive &t) {
         // The hash is made from the phone number together with the PIN, so the number has to be
         // the one stored for the owner.
         const QString phone =
             db().scalar(QStringLiteral("SELECT phone FROM public.user_accounts WHERE id = $1"), {t.data().owner});
         testsupport::runSync(t.environment()
                                  .client()
                                  ->rpc(QStringLiteral("set_quick_pin"),
                                        Json{{"p_pin_hash", UserAuthService::_hashPassword(phone, kPin).toStdString()}})
                                  .execute());
         // Approvals of earlier rounds stay in the table, so only the growth by one counts.
         t.mark = count(QStringLiteral("SELECT count(*) FROM private.manager_approvals"));
         // The delay is a static value shared by all dialogs. The old one is kept here, and the
         // case's reset puts it back.
         t.saved = std::exchange(ban::ManagerPinDialog::verifyDelayMs(), 0);
         ban::ManagerPinDialog::ask(t.top(), t.data().store);
         auto *dialog = t.find<ban::ManagerPinDialog>(t.navigator(), [](ban::ManagerPinDialog *) { return true; });
         return Target{dialog ? dialog->keypad()->key(QStringLiteral("1")) : nullptr, {}};
     },
     [](DoubleClickLive &t) {
         auto *dialog = t.top()->findChild<ban::ManagerPinDialog *>();
         return dialog && dialog->pin().size() == 1;
     },
     [](DoubleClickLive &t) -> QString {
         QPointer<ban::ManagerPinDialog> dialog = t.top()->findChild<ban::ManagerPinDialog *>();
         if (!dialog) return QStringLiteral("the dialog went");
         typeRepeatedDigits(t, dialog->keypad(), {3, 2});
         // Either a new approval or a message in the dialog ends the wait; which of the two it was
         // is decided below.
         if (!waitUntil([&] {
                 return count(QStringLiteral("SELECT count(*) FROM private.manager_approvals")) > t.mark ||
                        (dialog && !dialog->errorText().isEmpty());
             }))
             return QStringLiteral("no answer");
         // Exactly one more: none would mean a refused PIN, and two would mean that it had been
         // sent twice.
         if (count(QStringLiteral("SELECT count(*) FROM private.manager_approvals")) != t.mark + 1)
             return QStringLiteral("not approved: \"%1\"").arg(dialog ? dialog->errorText() : QString());
         return {};
     },
     [](DoubleClickLive &t) {
         // Before the routes are closed, so the next dialog opened anywhere finds the usual delay.
         ban::ManagerPinDialog::verifyDelayMs() = t.saved;
         backToTheShell(t);
     }},
    // ---- one-off controls: once, even when the first press's action has ended
    {"theTestPrintPrintsOnce", 1280, 800, {{0, 0}, {3, 2}},
     [](DoubleClickLive &t) {
         // An index, not a count: the jobs the printer received before this moment lie below it
         // and are left out.
         t.mark = int(t.printer.received.size());
         auto *screen = pushed(t, new bill_printer::PrinterSettingsScreen);
         return Target{t.named(screen, QStringLiteral("testPrint_cashier")), {}};
     },
     [](DoubleClickLive &t) { return t.closedSinceMark() >= 1; },
     [](DoubleClickLive &t) {
         // The first print has ended by now, so a button that is merely disabled while it prints
         // would let the second one through. One closed connection stands for one print.
         return once(
             t, [&] { return t.closedSinceMark(); }, 1, QStringLiteral("prints"));
     },
     backToTheShell},
    {"theDrawerOpensOnce", 1280, 800, {{0, 0}, {3, 2}},
     [](DoubleClickLive &t) {
         t.mark = int(t.printer.received.size());
         auto *screen = pushed(t, new bill_printer::PrinterSettingsScreen);
         // Compared with the test print, the content counts here: a job only passes as a drawer
         // pulse if it consists of nothing else.
         return Target{t.named(screen, QStringLiteral("openDrawer_cashier")), {}};
     },
     [](DoubleClickLive &t) { return t.pulsesSinceMark() >= 1 && t.closedSinceMark() >= 1; },
     [](DoubleClickLive &t) {
         return once(
             t, [&] { return t.pulsesSinceMark(); }, 1, QStringLiteral("drawer pulses"));
     },
     backToTheShell},
    {"savingTheIpSavesOnce", 1280, 800, {{0, 0}, {3, 2}},
     [](DoubleClickLive &t) {
         // Taken before the screen opens, so that a write made by opening it would show up as
         // well.
         t.mark = writes(QStringLiteral("app_settings"), bill_printer::printerSettingsKey());
         auto *screen = pushed(t, new bill_printer::PrinterSettingsScreen);
         return Target{t.named(screen, QStringLiteral("saveIp_cashier")), {}};
     },
     [](DoubleClickLive &t) {
         return writes(QStringLiteral("app_settings"), bill_printer::printerSettingsKey()) > t.mark;
     },
     [](DoubleClickLive &t) {
         return once(
             t, [&] { return writes(QStringLiteral("app_settings"), bill_printer::printerSettingsKey()) - t.mark; }, 1,
             QStringLiteral("writes"));
     },
     [](DoubleClickLive &t) {
         backToTheShell(t);
         // The saved settings are replaced by the ones the next case expects. The trigger counts
         // this write too, but the next case takes its own mark afterwards.
         storePrinters(t.data().store);
     }},
    {"aSwitchRowSwitchesOnce", 1280, 800, {{0, 0}, {3, 2}},
     [](DoubleClickLive &t) {
         t.mark = writes(QStringLiteral("app_settings"), bill_printer::printerSettingsKey());
         auto *screen = pushed(t, new bill_printer::PrinterSettingsScreen);
         return Target{t.named(screen, QStringLiteral("switch_openDrawer")), {}};
     },
     [](DoubleClickLive &t) {
         return writes(QStringLiteral("app_settings"), bill_printer::printerSettingsKey()) > t.mark;
     },
     [](DoubleClickLive &t) -> QString {
         // A switch toggled twice writes twice, so the number of writes finds it even before the
         // stored value is read.
         if (QString wrong = once(
                 t, [&] { return writes(QStringLiteral("app_settings"), bill_printer::printerSettingsKey()) - t.mark; },
                 1, QStringLiteral("writes"));
             !wrong.isEmpty())
             return wrong;
         // The setting starts as true. One toggle leaves false, while two would bring it back to
         // true.
         const QString drawer = db().scalar(
             QStringLiteral("SELECT value::jsonb ->> 'autoOpenDrawer' FROM public.app_settings WHERE store_id = $1"
                            " AND key = $2"),
             {t.data().store, bill_printer::printerSettingsKey()});
         if (drawer != QStringLiteral("false")) return QStringLiteral("the drawer switch is stored %1").arg(drawer);
         return {};
     },
     [](DoubleClickLive &t) {
         backToTheShell(t);
         storePrinters(t.data().store);
     }},
    {"theSalesReceiptPrintsOnce", 1280, 800, {{0, 0}, {3, 2}},
     [](DoubleClickLive &t) {
         pos::ProductCard *card = cardOf(t, kDish);
         if (!card) return Target{};
         // The card was found before, and its product is added to an emptied cart, so the sale
         // holds exactly one line.
         t.environment().container().notifier(cartProvider).clearCart();
         t.environment().container().notifier(cartProvider).addProduct(card->product());
         pos::CheckoutSheet::open(t.top());
         auto *sheet = t.find<pos::CheckoutSheet>(t.navigator(), [](pos::CheckoutSheet *) { return true; });
         if (!sheet) return Target{};
         sheet->confirmButton()->click();
         // The print button belongs to the state after the sale, so both the success and the
         // button itself are waited for.
         if (!waitUntil([&] { return sheet->isSuccess() && sheet->printButton()->isVisible(); })) return Target{};
         t.settle();
         // Taken only after the sale, so anything it might have sent to the printer lies before
         // the mark.
         t.mark = int(t.printer.received.size());
         return Target{sheet->printButton(), {}};
     },
     [](DoubleClickLive &t) { return t.closedSinceMark() >= 2; },
     [](DoubleClickLive &t) -> QString {
         // With `each` at 2, one click has to end with exactly 2 connections; a second click would
         // make the helper wait for 4.
         if (QString wrong = once(
                 t, [&] { return t.closedSinceMark(); }, 2, QStringLiteral("connections"));
             !wrong.isEmpty())
             return wrong;
         // Of the two connections just one may be a drawer pulse; the other is then the receipt.
         if (t.pulsesSinceMark() != 1) return QStringLiteral("drawer pulses: %1").arg(t.pulsesSinceMark());
         return {};
     },
     backToTheShell},
    {"theInterimBillPrintsOnce", 1280, 800, {{0, 0}, {3, 2}},
     [](DoubleClickLive &t) {
         t.page(NavTabs::kTables);
         // The mark is set before the sheet opens, and nothing but its print button should reach
         // the printer from then on.
         t.mark = int(t.printer.received.size());
         ban::BanZoneModel zone;
         zone.name = QStringLiteral("VIP");
         zone.colorValue = 0xFF0EA5E9;
         ban::TableCheckoutSheet::open(t.top(), 90000, {}, QStringLiteral("VIP 1"), zone);
         auto *sheet = t.find<ban::TableCheckoutSheet>(t.navigator(), [](ban::TableCheckoutSheet *) { return true; });
         return Target{sheet ? sheet->printButton() : nullptr, {}};
     },
     [](DoubleClickLive &t) { return t.closedSinceMark() >= 1; },
     [](DoubleClickLive &t) {
         return once(
             t, [&] { return t.closedSinceMark(); }, 1, QStringLiteral("prints"));
     },
     backToTheShell},
    {"theReceiptDesignSavesOnce", 1280, 800, {{0, 0}, {3, 2}},
     [](DoubleClickLive &t) {
         // The trigger table is counted by key, and the receipt design has a key of its own, so
         // writes of the printer settings do not disturb this number.
         t.mark = writes(QStringLiteral("app_settings"), bill_printer::BillBlockTemplate::settingsKey());
         auto *screen = pushed(t, new bill_printer::BillDesignerV2);
         // As a person sees it: the designer shows its template, and "Lưu" is offered.
         if (!waitUntil([&] {
                 return screen->blocksPanel() && screen->blocksPanel()->isVisible() &&
                        screen->saveButton()->isEnabled();
             }))
             return Target{};
         // The layout comes to rest after the template has appeared, so the button is pressed
         // where it finally stands.
         t.settle();
         return Target{screen->saveButton(), {}};
     },
     [](DoubleClickLive &t) {
         return writes(QStringLiteral("app_settings"), bill_printer::BillBlockTemplate::settingsKey()) > t.mark;
     },
     [](DoubleClickLive &t) {
         return once(
             t,
             [&] {
                 return writes(QStringLiteral("app_settings"), bill_printer::BillBlockTemplate::settingsKey()) - t.mark;
             },
             1, QStringLiteral("writes"));
     },
     backToTheShell},
    {"theKitchenDesignSavesOnce", 1280, 800, {{0, 0}, {3, 2}},
     [](DoubleClickLive &t) {
         // Each station stores its ticket under its own key; the mark, the wait and the check all
         // have to ask for this same station.
         t.mark = writes(QStringLiteral("app_settings"),
                         bill_printer::KitchenTicketTemplate::storageKey(QStringLiteral("bepNong")));
         auto *screen = pushed(t, new bill_printer::KitchenTicketDesigner(QStringLiteral("bepNong")));
         // The station's stored template read, "Lưu" offered.
         if (!waitUntil([&] { return screen->saveButton()->isEnabled(); })) return Target{};
         t.settle();
         return Target{screen->saveButton(), {}};
     },
     [](DoubleClickLive &t) {
         return writes(QStringLiteral("app_settings"),
                       bill_printer::KitchenTicketTemplate::storageKey(QStringLiteral("bepNong"))) > t.mark;
     },
     [](DoubleClickLive &t) {
         return once(
             t,
             [&] {
                 return writes(QStringLiteral("app_settings"),
                               bill_printer::KitchenTicketTemplate::storageKey(QStringLiteral("bepNong"))) -
                        t.mark;
             },
             1, QStringLiteral("writes"));
     },
     backToTheShell},
    // "Nạp" in Vận Hành › Bộ Mẫu: the pack's templates written once.
    {"aPackLoadsOnce", 1280, 800, {{0, 0}, {3, 2}},
     [](DoubleClickLive &t) {
         // The templates the store had before are older than this moment, so the count covers only
         // those of the pack.
         t.since = db().scalar(QStringLiteral("SELECT now()"));
         auto *screen = pushed(t, new ops::OpsConfigScreen);
         screen->selectTab(1);
         auto *tab = t.find<ops::PresetsTab>(screen, [](ops::PresetsTab *) { return true; });
         if (!tab) return Target{};
         return Target{
             t.find<BusyButton>(tab, [](BusyButton *b) { return b->objectName() == QStringLiteral("seedButton"); }),
             {}};
     },
     [](DoubleClickLive &t) {
         auto *seed = qobject_cast<BusyButton *>(t.control.data());
         // The size of the pack is not written down in the test: whatever the first press created,
         // once its button is no longer busy, becomes the expected number.
         t.mark = count(QStringLiteral("SELECT count(*) FROM public.ops_task_templates WHERE store_id = $1 AND"
                                       " created_at >= $2"),
                        {t.data().store, t.since});
         return t.mark > 0 && seed && !seed->isBusy();
     },
     [](DoubleClickLive &t) {
         // Copied, so the expected number is fixed before the count is taken again. If the pack
         // held 6 templates, a second load would make 12.
         const int pack = t.mark;
         return once(
             t,
             [&] {
                 return count(QStringLiteral("SELECT count(*) FROM public.ops_task_templates WHERE store_id = $1 AND"
                                             " created_at >= $2"),
                              {t.data().store, t.since});
             },
             pack, QStringLiteral("templates"));
     },
     [](DoubleClickLive &t) {
         // Removes the templates of this round by their creation time; otherwise the next distance
         // and the checklist cases would find them.
         db().query(QStringLiteral("DELETE FROM public.ops_task_templates WHERE store_id = $1 AND created_at >= $2"
                                   " RETURNING id"),
                    {t.data().store, t.since});
         backToTheShell(t);
     }},
    // "Lưu quyền" in the role manager: the role written once, one broadcast to the store's devices.
    {"theRoleManagersSaveSavesOnce", 1280, 800, {{0, 0}, {3, 2}},
     [](DoubleClickLive &t) {
         // Made for the first distance and kept for the second; TearDown lets it go.
         if (!t.listener) t.listener = std::make_unique<StaffListener>(t.data().owner, t.data().store);
         if (!waitUntil([&] { return t.listener->joined; })) return Target{};
         // Reset after joining, so a broadcast from an earlier round is not counted in this one.
         t.listener->heard = 0;
         auto *screen = pushed(t, new RoleManagerScreen);
         RoleCard *card =
             t.find<RoleCard>(screen, [](RoleCard *c) { return c->role().name == QStringLiteral("Thu ngân"); });
         if (!card) return Target{};
         // The save button lies inside the card, so the card is opened before the button is looked
         // for.
         card->setExpanded(true);
         t.mark = writes(QStringLiteral("store_roles"), t.data().id(QStringLiteral("ROLE_CASHIER")));
         // Every role's card has a save button of the same name, so the search climbs from the
         // button to the card around it and compares the role. The height of 400 gives the button
         // a fixed place in the window.
         return Target{t.find<QPushButton>(screen,
                                           [](QPushButton *b) {
                                               if (b->objectName() != QStringLiteral("savePermsButton")) return false;
                                               for (QWidget *p = b; p; p = p->parentWidget())
                                                   if (auto *c = qobject_cast<RoleCard *>(p))
                                                       return c->role().name == QStringLiteral("Thu ngân");
                                               return false;
                                           }),
                       {},
                       400};
     },
     [](DoubleClickLive &t) {
         // The write and the broadcast reach the test by different ways and in no fixed order, so
         // both are waited for.
         return writes(QStringLiteral("store_roles"), t.data().id(QStringLiteral("ROLE_CASHIER"))) > t.mark &&
                t.listener->heard >= 1;
     },
     [](DoubleClickLive &t) -> QString {
         if (QString wrong = once(
                 t,
                 [&] {
                     return writes(QStringLiteral("store_roles"), t.data().id(QStringLiteral("ROLE_CASHIER"))) - t.mark;
                 },
                 1, QStringLiteral("writes"));
             !wrong.isEmpty())
             return wrong;
         // A second broadcast would make every device of the store load its rights again, so it is
         // checked apart from the number of writes.
         return once(
             t, [&] { return t.listener->heard; }, 1, QStringLiteral("broadcasts"));
     },
     backToTheShell},
    // "Lưu quyền cho "Thu ngân"" in the staff's rights: one write, one audit row.
    {"theStaffRightsSaveOnce", 1280, 800, {{0, 0}, {3, 2}},
     [](DoubleClickLive &t) {
         if (!rightsOf(t, QStringLiteral("Thu ngân"))) return Target{};
         // The key contains the role's name, so only writes of this role's rights are counted.
         t.mark = writes(QStringLiteral("app_settings"), QStringLiteral("action_perms_Thu ngân"));
         t.since = db().scalar(QStringLiteral("SELECT now()"));
         return Target{t.find<BusyButton>(t.page(NavTabs::kStaff),
                                          [](BusyButton *b) {
                                              // The object name alone is not enough, as the role
                                              // manager uses it too; the text names the role that
                                              // is being saved.
                                              return b->objectName() == QStringLiteral("savePermsButton") &&
                                                     b->text().contains(QStringLiteral("Thu ngân"));
                                          }),
                       {}};
     },
     [](DoubleClickLive &t) {
         // The button stays busy while the save runs. Waiting for its end makes the second press
         // meet a button that could act again.
         auto *save = qobject_cast<BusyButton *>(t.control.data());
         return writes(QStringLiteral("app_settings"), QStringLiteral("action_perms_Thu ngân")) > t.mark && save &&
                !save->isBusy();
     },
     [](DoubleClickLive &t) -> QString {
         if (QString wrong = once(
                 t,
                 [&] {
                     return writes(QStringLiteral("app_settings"), QStringLiteral("action_perms_Thu ngân")) - t.mark;
                 },
                 1, QStringLiteral("writes"));
             !wrong.isEmpty())
             return wrong;
         // The audit row is written apart from the setting, so a doubled one would not show in the
         // trigger's count.
         const int audits = count(QStringLiteral("SELECT count(*) FROM public.staff_perm_logs WHERE store_id = $1 AND"
                                                 " action = 'action_perm_change' AND created_at >= $2"),
                                  {t.data().store, t.since});
         if (audits != 1) return QStringLiteral("audit rows: %1").arg(audits);
         return {};
     },
     backToTheShell},
    // A row of the activity log opens with the first press and stays open.
    {"aLogRowOpensAndStaysOpen", 1280, 800, {{0, 0}, {3, 2}},
     [](DoubleClickLive &t) {
         // The case brings its own entry with details, so the log has a row that can be opened.
         db().query(QStringLiteral("INSERT INTO public.app_logs (store_id, staff_name, level, tag, message, details)"
                                   " VALUES ($1, 'Lan', 'INFO', 'pos', 'Đơn VL-1 đã thanh toán', '{\"total\": 29000}')"
                                   " RETURNING id"),
                    {t.data().store});
         auto *screen = qobject_cast<logs::LogViewerScreen *>(t.page(NavTabs::kActivityLog));
         if (!screen) return Target{};
         // The page may have loaded before the entry was there, so it is told to read again.
         screen->_fetchLogs();
         return Target{t.named(screen, QStringLiteral("logEntry")), {}};
     },
     [](DoubleClickLive &t) {
         // The details are looked for inside the pressed row, so another open row cannot stand in
         // for it; a row that has been deleted gives null and not a crash.
         QWidget *details = t.control ? t.control->findChild<QWidget *>(QStringLiteral("logDetails")) : nullptr;
         return details && details->isVisible();
     },
     [](DoubleClickLive &t) -> QString {
         t.settle();
         QWidget *details = t.control ? t.control->findChild<QWidget *>(QStringLiteral("logDetails")) : nullptr;
         if (!details) return QStringLiteral("the row went");
         // The second press would toggle the row, so a details part that is there but hidden means
         // that it got through.
         if (!details->isVisible()) return QStringLiteral("the row closed again");
         return {};
     },
     [](DoubleClickLive &t) {
         // Clears the whole log of the store, so the next round again has just the entry it adds
         // itself.
         db().query(QStringLiteral("DELETE FROM public.app_logs WHERE store_id = $1 RETURNING id"), {t.data().store});
         backToTheShell(t);
     }},
    // Two tasks ticked 320 ms apart: the first card, done, keeps its height and the second "✓" its place.
    {"twoTasksTickedInTurnAreBothDone", 1280, 800, {{0, 0}, {3, 2}},
     [](DoubleClickLive &t) {
         auto *screen = pushed(t, new ops::OpsStaffScreen);
         // Today's logs made (the list may gain a task of the shift) and shown.
         testsupport::runSync(screen->_ensureLogs());
         if (!waitUntil([&] {
                 t.settle();
                 // The number of cards has to match today's logs in the back end. Picking the
                 // buttons earlier could mean pressing while the list still grows and moves.
                 return screen->cards().size() ==
                        count(QStringLiteral("SELECT count(*) FROM public.ops_daily_logs WHERE store_id = $1 AND"
                                             " staff_id = $2 AND log_date = current_date"),
                              {t.data().store, t.data().owner});
             }))
             return Target{};
         auto [upper, lower] = twoTasks(t);
         // A task that is done offers no button to complete it, so a state left over from before
         // ends the case here.
         if (!upper || !lower || !upper->completeButton() || !lower->completeButton()) return Target{};
         Target target{upper->completeButton(), {}};
         // With a second control given, the driver aims the second press at that control's centre
         // and not at the first point.
         target.second = lower->completeButton();
         return target;
     },
     [](DoubleClickLive &t) {
         auto [upper, lower] = twoTasks(t);
         (void)lower;
         // The first task has to be finished, not just begun, so its card already has its final
         // look when the second is pressed.
         return upper && upper->isCompleted() && !upper->isBusy();
     },
     [](DoubleClickLive &t) -> QString {
         auto [upper, lower] = twoTasks(t);
         if (!lower) return QStringLiteral("a card went");
         // Asked at once after the press: an accepted press has made the card busy or already
         // completed, while a held one leaves it as it was.
         if (!lower->isBusy() && !lower->isCompleted()) return QStringLiteral("the second \"✓\" was held");
         // Both states are read from the database, as the cards could show a tick that was not
         // stored.
         if (!waitUntil([&] {
                 return taskStatus(t, kWipeTables) == QStringLiteral("completed") &&
                        taskStatus(t, kWipeCounter) == QStringLiteral("completed");
             }))
             return QStringLiteral("stored: %1, %2").arg(taskStatus(t, kWipeTables), taskStatus(t, kWipeCounter));
         return {};
     },
     [](DoubleClickLive &t) {
         // Sets all of the owner's logs back to pending, so that the next distance finds both
         // tasks with their buttons again.
         db().query(QStringLiteral("UPDATE public.ops_daily_logs SET status = 'pending', completed_at = NULL"
                                   " WHERE store_id = $1 AND staff_id = $2 RETURNING id"),
                    {t.data().store, t.data().owner});
         backToTheShell(t);
     },
     320},
    // ---- a finger's width, and nothing moving under a press
    // The first "+" opens the row's note field and the list, whole before, starts to scroll: the "+" keeps its place.
    counterSheetStep("theCountersAddItemsPlusAtItsRightEdgeCountsTwo", "add", 0, 2, 5),
    // A touch double tap on the middle of the "−" of a card at ×4, the finger drifting 3 px right and 14 px down,
    // off the "−": ×2.
    {"aProductCardsMinusAtFourTappedTwiceAsAFingerDrifts", 560, 800, {{3, 14}},
     [](DoubleClickLive &t) {
         auto &cart = t.environment().container().notifier(cartProvider);
         cart.clearCart();
         pos::ProductCard *card = cardOf(t, kDish);
         if (!card) return Target{};
         // Starts at 4, so that two presses end at 2 and the "−" is there the whole time; at 1 it
         // would go with the first press.
         cart.addProduct(card->product(), 4);
         QWidget *minus =
             t.find<QWidget>(card, [](QWidget *w) { return w->objectName() == QStringLiteral("cardMinus"); });
         // The centre is given outright, with a guard for a card without the button. The second
         // press lands 3 px right and 14 px below it.
         return Target{minus, minus ? QPoint(minus->width() / 2, minus->height() / 2) : QPoint()};
     },
     [](DoubleClickLive &t) { return t.quantityOf(kDish) == 3; },
     [](DoubleClickLive &t) -> QString {
         t.settle();
         // Both presses have to count: 4, then 3 after the first, then 2. A held second press
         // would leave 3, and one that went to the card under the button would lead back to 4.
         if (t.quantityOf(kDish) != 2) return QStringLiteral("the cart holds %1").arg(t.cart());
         return {};
     },
     backToTheShell, 90},
    // The same pair on a cart line's "−" in the narrow cart sheet.
    {"aCartLinesMinusAtFourTappedTwiceAsAFingerDrifts", 560, 800, {{3, 14}},
     [](DoubleClickLive &t) {
         auto &cart = t.environment().container().notifier(cartProvider);
         cart.clearCart();
         // A single line, so the first "remove" button found in the sheet is this one's.
         cart.addProduct(product(QStringLiteral("dc-big"), QStringLiteral("Bánh kem sinh nhật"), 600000), 4);
         auto *screen = qobject_cast<pos::PosScreen *>(t.page(NavTabs::kPos));
         if (!screen || screen->isWide()) return Target{};
         screen->openCartSheet();
         if (!waitUntil([&] { return t.sheetOpen(); })) return Target{};
         QWidget *minus = t.find<pos::QtyButton>(
             t.top(), [](pos::QtyButton *b) { return b->iconName() == QStringLiteral("remove"); });
         return Target{minus, minus ? QPoint(minus->width() / 2, minus->height() / 2) : QPoint()};
     },
     [](DoubleClickLive &t) { return t.quantityOf(QStringLiteral("Bánh kem sinh nhật")) == 3; },
     [](DoubleClickLive &t) -> QString {
         t.settle();
         // Read after settling, and compared with 2: the line started at 4 and both presses take
         // one off.
         if (t.quantityOf(QStringLiteral("Bánh kem sinh nhật")) != 2)
             return QStringLiteral("the cart holds %1").arg(t.cart());
         return {};
     },
     backToTheShell, 90},
    // The last overdue task ticked: the red banner goes, and the next task's "✓", pressed where it was 300 ms
    // later, is ticked.
    {"theLastOverdueTaskTickedThenTheNextWhereItWas", 1280, 800, {{0, 0}},
     [](DoubleClickLive &t) {
         // The garden task due at 08:00, the clock at 23:00 (the night shift, which has no task of its own): it alone
         // is overdue.
         ops::OpsClock::setClockForTests([] { return QDateTime(QDate::currentDate(), QTime(23, 0)); });
         // Written straight to the table, so the app does not know of it; the providers below are
         // invalidated for that reason.
         db().query(QStringLiteral("UPDATE public.ops_task_templates SET target_time = '08:00' WHERE store_id = $1"
                                   " AND title = $2 RETURNING id"),
                    {t.data().store, kWipeTables});
         t.environment().container().invalidate(ops::opsPeriodProvider);
         t.environment().container().invalidate(ops::opsTemplatesProvider);
         auto *screen = pushed(t, new ops::OpsStaffScreen);
         testsupport::runSync(screen->_ensureLogs());
         if (!waitUntil([&] {
                 t.settle();
                 auto *text = screen->findChild<QLabel *>(QStringLiteral("overdueText"));
                 ops::TaskCard *late = taskCard(t, kWipeTables);
                 // Waits for the banner with exactly one overdue task and for that task's card
                 // with its button, so the layout is the one in which the banner still takes up
                 // room.
                 return text && text->isVisible() && text->text() == QStringLiteral("1 công việc đã quá giờ mục tiêu") &&
                        late && late->completeButton();
             }))
             return Target{};
         auto [upper, lower] = twoTasks(t);
         // The overdue task has to be the upper one, as the case is about the card below it
         // staying under the finger.
         if (!upper || !lower || upper != taskCard(t, kWipeTables) || !lower->completeButton()) return Target{};
         Target target{upper->completeButton(), {}};
         // Its place is noted before the first press, and the case's last argument makes the
         // driver use that place and not the one it has later.
         target.second = lower->completeButton();
         return target;
     },
     [](DoubleClickLive &t) {
         ops::TaskCard *late = taskCard(t, kWipeTables);
         return late && late->isCompleted() && !late->isBusy();
     },
     [](DoubleClickLive &t) -> QString {
         // If the second card had moved away, the press would miss its button, and the second
         // status would not become completed.
         if (!waitUntil([&] {
                 return taskStatus(t, kWipeTables) == QStringLiteral("completed") &&
                        taskStatus(t, kWipeCounter) == QStringLiteral("completed");
             }))
             return QStringLiteral("stored: %1, %2").arg(taskStatus(t, kWipeTables), taskStatus(t, kWipeCounter));
         return {};
     },
     [](DoubleClickLive &t) {
         db().query(QStringLiteral("UPDATE public.ops_daily_logs SET status = 'pending', completed_at = NULL"
                                   " WHERE store_id = $1 AND staff_id = $2 RETURNING id"),
                    {t.data().store, t.data().owner});
         // Takes the due time away again, so the task is not overdue in other cases.
         db().query(QStringLiteral("UPDATE public.ops_task_templates SET target_time = NULL WHERE store_id = $1"
                                   " AND title = $2 RETURNING id"),
                    {t.data().store, kWipeTables});
         // The clock is set for the whole process. It goes back before the providers are
         // invalidated, so that they work with the real time.
         ops::OpsClock::setClockForTests(nullptr);
         t.environment().container().invalidate(ops::opsPeriodProvider);
         t.environment().container().invalidate(ops::opsTemplatesProvider);
         backToTheShell(t);
     },
     300, true},
    // "Chuyển khoản" chosen in the table checkout, then "Thẻ" where it was half a second later: the form scrolled to
    // its end, and what the choice shows does not move the tiles.
    {"aTablePaymentMethodChosenThenAnotherWhereItWas", 560, 800, {{0, 0}},
     [](DoubleClickLive &t) {
         t.page(NavTabs::kTables);
         ban::BanZoneModel zone;
         // Only the name and colour of the zone are filled in; the sheet is opened directly with
         // an amount and a table's name, without a session behind it.
         zone.name = QStringLiteral("VIP");
         zone.colorValue = 0xFF0EA5E9;
         ban::TableCheckoutSheet::open(t.top(), 90000, {}, QStringLiteral("VIP 1"), zone);
         auto *sheet = t.find<ban::TableCheckoutSheet>(t.navigator(), [](ban::TableCheckoutSheet *) { return true; });
         if (!sheet) return Target{};
         // Transfer is pressed first and card second, both as they lie with the form scrolled
         // towards its end.
         return formTargets(t, sheet, QStringLiteral("payTile_transfer"), QStringLiteral("payTile_card"));
     },
     [](DoubleClickLive &t) {
         auto *sheet = t.top()->findChild<ban::TableCheckoutSheet *>();
         // The method has to be chosen before the second press, as what it shows below the tiles
         // is what could move them.
         return sheet && sheet->method() == QStringLiteral("transfer");
     },
     [](DoubleClickLive &t) -> QString {
         t.settle();
         auto *sheet = t.top()->findChild<ban::TableCheckoutSheet *>();
         if (t.extraRoutes() != 1 || !sheet) return QStringLiteral("routes over the shell: %1").arg(t.extraRoutes());
         // If the tiles had moved, the second press would hit another one or none, and the method
         // would not be card.
         if (sheet->method() != QStringLiteral("card")) return QStringLiteral("the method is %1").arg(sheet->method());
         return {};
     },
     backToTheShell, 500, true},
    // The points switched off in the counter's checkout, its form scrolled to its end, then on again where the
    // switch was half a second later: the total's points line goes without moving the switch.
    {"theCountersPointsSwitchedOffThenOnWhereItWas", 800, 540, {{0, 0}},
     [](DoubleClickLive &t) {
         pos::ProductCard *card = cardOf(t, kDish);
         if (!card) return Target{};
         auto &cart = t.environment().container().notifier(cartProvider);
         cart.clearCart();
         cart.addProduct(card->product());
         // The customer gets 500 points and the next line uses them all, so the switch starts as
         // on and the total has a line for them.
         cart.setCustomer(QStringLiteral("dc-member"), QStringLiteral("Lan"), 15, QDateTime(), 500, 0, 0);
         cart.setLoyaltyPtsUsed(500);
         pos::CheckoutSheet::open(t.top());
         auto *sheet = t.find<pos::CheckoutSheet>(t.navigator(), [](pos::CheckoutSheet *) { return true; });
         if (!sheet) return Target{};
         // The same switch is named twice: the second press goes to the place it had before the
         // first one, even if the form has become shorter.
         return formTargets(t, sheet, QStringLiteral("pointsSwitch"), QStringLiteral("pointsSwitch"));
     },
     [](DoubleClickLive &t) { return t.environment().container().read(cartProvider).loyaltyPtsUsed == 0; },
     [](DoubleClickLive &t) -> QString {
         t.settle();
         if (t.extraRoutes() != 1) return QStringLiteral("routes over the shell: %1").arg(t.extraRoutes());
         // Off after the first press, on again after the second. A value of 0 here means that the
         // second press missed the switch or was held.
         if (t.environment().container().read(cartProvider).loyaltyPtsUsed == 0)
             return QStringLiteral("the points stay off");
         return {};
     },
     backToTheShell, 500, true},
};

// One round per distance: show the screen, bring the control into place, press, wait for the
// effect, press again, judge, restore. An assertion that fails ends the whole case, while a wrong
// result is only recorded, so the other distances still run.
TEST_P(DoubleClickLive, TheSecondPressMeantWhatWasThere) {
    const ClickCase c = GetParam();
    testsupport::FakePlugins::install();
    // The shell is opened once and used for all distances, which is why each case has to restore
    // it.
    shell = openShell();
    ASSERT_TRUE(shell);
    ASSERT_TRUE(resizeTo({c.width, c.height}));
    // Taken with nothing but the shell open; the counts of routes in all checks refer to it.
    baseDepth = nav->depth();
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    // (a press where a control was before the first one asks more: whenever it comes)
    ASSERT_TRUE(c.secondWhereItWas || interval > c.secondAfterMs);
    for (const QPoint apart : c.apart) {
        SCOPED_TRACE(testing::Message() << "second press " << apart.x() << ", " << apart.y() << " px away");
        // The record of plugin calls is shared, so it is emptied before each round.
        testsupport::FakePlugins::state().calls.clear();
        const Target target = c.open(*this);
        ASSERT_TRUE(target.widget) << "nothing to double-click";
        // Goes outwards through all the scroll areas, since a list may itself lie in a page that
        // scrolls. An area counts only if the control is inside its content, not if it is a part
        // of its frame.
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
                    // A control at 500 that should stand at 260 makes the list scroll on by 240. A
                    // value outside the scroll range is cut off by the scroll bar, and the
                    // assertion below finds that.
                    const int y = target.widget->mapTo(window, target.widget->rect().center()).y();
                    area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() + y - target.windowY);
                    break;
                }
            settleLayouts();
            ASSERT_NEAR(target.widget->mapTo(window, target.widget->rect().center()).y(), target.windowY, 4)
                << "the list cannot bring the control there";
        }
        // In screen coordinates, fixed before the first press, so a control that moves afterwards
        // does not take the point with it.
        const QPoint first =
            target.widget->mapToGlobal(target.at.isNull() ? target.widget->rect().center() : target.at);
        // Noted now for the cases in which a person aims at what they saw. Without a second
        // control it is the first point.
        const QPoint secondBefore =
            target.second ? target.second->mapToGlobal(target.second->rect().center()) : first;
        // A press outside the window would reach nothing, and a case that expects no effect of the
        // second press could then pass by mistake.
        ASSERT_TRUE(window->geometry().contains(first)) << "the control lies outside the window";
        clicks = 0;
        control = target.widget;
        // The context of the connections below: when it goes out of scope at the end of the round,
        // they end with it, and no click is counted twice in the next.
        QObject counter;
        if (auto *button = qobject_cast<QAbstractButton *>(target.widget.data()))
            QObject::connect(button, &QAbstractButton::clicked, &counter, [this] { ++clicks; });
        {
            // Lives from the first press to the end of the check, so the time the guard sees moves
            // only as the test says, however long the back end takes.
            GuardClock guardClock;
            clock = &guardClock;
            // Clears the pointer on every way out of the block, also when an assertion returns
            // early, as the clock it points to ends there.
            const auto forget = qScopeGuard([this] { clock = nullptr; });
            press(first);
            guardClock.pass(40);
            release(first);
            // Takes as long as the app and the back end need in real time; for the guard's clock
            // nothing has passed meanwhile.
            ASSERT_TRUE(waitUntil([&] { return c.firstDone(*this); })) << "the first click did nothing";
            settleLayouts(); // as a person's second press finds it
            // The second press lands where the second control is now (it may have moved), or by the first.
            const QPoint second = (c.secondWhereItWas ? secondBefore
                                   : target.second ? target.second->mapToGlobal(target.second->rect().center())
                                                   : first) +
                                  apart;
            // A button made again under it (a redraw) counts as the case's control.
            for (QWidget *w = QApplication::widgetAt(second); w; w = w->parentWidget())
                if (auto *button = qobject_cast<QAbstractButton *>(w)) {
                    // The target itself is connected already; connecting it again would count each
                    // of its clicks twice.
                    if (button != target.widget)
                        QObject::connect(button, &QAbstractButton::clicked, &counter, [this] { ++clicks; });
                    break;
                }
            // The release came 40 ms after the first press, so 120 leaves 80 and 90 leaves 50
            // until the second press.
            guardClock.pass(c.secondAfterMs - 40);
            press(second);
            guardClock.pass(40);
            release(second);
            // What the second press set off directly is handled before the check reads the result.
            settleLayouts();
            const QString wrong = c.check(*this);
            EXPECT_TRUE(wrong.isEmpty()) << wrong.toStdString();
        }
        // Taken before the reset, so the picture shows the state that was judged. The distance is
        // part of its name, so that the rounds do not overwrite each other.
        testsupport::saveScreenshot(
            window,
            QStringLiteral("double_click_%1_%2_%3").arg(QString::fromLatin1(c.name)).arg(apart.x()).arg(apart.y()));
        c.reset(*this);
    }
}

// Each case becomes a test of its own, named after its first field, so that name has to be unique
// and may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Controls, DoubleClickLive, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ClickCase> &info) { return std::string(info.param.name); });

} // namespace doubleclick
