// The sheets and dialogs of the app, opened over the shell of its owner with a busy day's data, at 500, 600, 700,
// 1024, 1366 and 1920 px wide and 600, 768 and 1080 px high, and in the low windows 800×540 and 1024×540: none
// shortens or cuts a text (unless marked as one that may), squeezes a widget or lays widgets over each other, its
// main button shows whole inside the window, at once or once the lists that hold it scroll it into view, with nothing
// over it; a dialog needs no scroll bar from 1024×768 up, and its controls stay where they are when it shows its
// message. Each is saved as a screenshot ("sheet_…").
// The openers are split into groups, each a ctest entry of its own.
#include "SheetFit.h"

#include "core/models/KitchenTicketModel.h"
#include "core/models/ShiftConfig.h"
#include "core/theme/AppColors.h"
#include "core/theme/FlyingParticle.h"
#include "modules/ban/checkout/TableCheckoutSheet.h"
#include "modules/ban/models/BanSessionItemModel.h"
#include "modules/ban/models/BanSessionModel.h"
#include "modules/ban/models/BanTableModel.h"
#include "modules/ban/rules/VoidRules.h"
#include "modules/ban/screens/floor/BanScreen.h"
#include "modules/ban/screens/session/AddItemsSheet.h"
#include "modules/ban/screens/session/TableSessionSheet.h"
#include "modules/ban/screens/voids/ReasonDialog.h"
#include "modules/ban/kitchen_send/KitchenRoundPrinter.h"
#include "modules/ban/kitchen_send/KitchenRoundSender.h"
#include "modules/ban/kitchen_send/SendKitchenButton.h"
#include "modules/ban/providers/BanProviders.h"
#include "modules/ban/screens/voids/TransferTableSheet.h"
#include "modules/ban/screens/voids/ManagerApproval.h"
#include "modules/bep/screens/ItemNoteSheet.h"
#include "modules/chamcong/LocationSettingsDialog.h"
#include "modules/loyalty/screens/AddRewardSheet.h"
#include "modules/loyalty/screens/PackageEditSheet.h"
#include "modules/tinhluong/models/PayrollPeriodModel.h"
#include "modules/tinhluong/models/PayrollRecordModel.h"
#include "modules/tinhluong/screens/CreatePeriodSheet.h"
#include "modules/tinhluong/screens/ExportPdfSheet.h"
#include "modules/tinhluong/screens/GenerationSheet.h"
#include "modules/tinhluong/screens/SalaryConfigEditSheet.h"
#include "modules/tinhluong/widgets/DisputeSheet.h"
#include "screens/pin/RecoveryEmailPrompt.h"
#include "modules/finance/screens/FinanceScreen.h"
#include "modules/kho/screens/AdjustStockDialog.h"
#include "modules/kho/screens/MovementSheets.h"
#include "modules/kho/screens/ProductEditorSheet.h"
#include "modules/kho/screens/ReceiveStockSheet.h"
#include "modules/kho/screens/ToppingLinkSheet.h"
#include "modules/kho_chuyen_nghiep/models/RecipeModel.h"
#include "modules/kho_chuyen_nghiep/screens/CreateProductionSheet.h"
#include "modules/loyalty/models/LoyaltyCustomerModel.h"
#include "modules/loyalty/screens/CustomerDetailSheet.h"
#include "modules/loyalty/screens/CustomerSheets.h"
#include "modules/loyalty/screens/TopUpSheet.h"
#include "modules/pos/cart/CartNotifier.h"
#include "modules/pos/kitchen/KitchenConfirmSheet.h"
#include "modules/pos/kitchen/PosNoteSheet.h"
#include "modules/pos/providers/PosProviders.h"
#include "modules/pos/screens/CheckoutSheet.h"
#include "modules/pos/screens/DiscountManagementScreen.h"
#include "modules/pos/screens/PosScreen.h"
#include "modules/pos/screens/RecentOrdersSheet.h"
#include "modules/staff/AddStaffSheet.h"
#include "modules/staff/RoleManagerScreen.h"
#include "modules/staff/ShiftFormSheet.h"
#include "modules/staff/StaffDetailSheet.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Snack.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>

using namespace app;
using namespace sheetfit;
using testsupport::waitUntil;

namespace {

// The groups of openers, by the page under them.
enum class SheetGroup { Counter, Tables, StockAndCustomers, PeopleAndSettings };

// The group follows from the tab alone, so a new opener needs no mark of its own. An opener on
// kKitchen lands in Tables, one on kFinance in StockAndCustomers.
SheetGroup groupOf(const Opener &o) {
    if (o.tab == NavTabs::kPos) return SheetGroup::Counter;
    if (o.tab == NavTabs::kTables || o.tab == NavTabs::kKitchen) return SheetGroup::Tables;
    if (o.tab == NavTabs::kInventory || o.tab == NavTabs::kRecipes || o.tab == NavTabs::kFinance ||
        o.tab == NavTabs::kLoyalty)
        return SheetGroup::StockAndCustomers;
    // Tabs not named above end here: in the present table kStaff, kPayroll, kTimeClock and
    // kSettings. An opener on a new tab would join this group without notice.
    return SheetGroup::PeopleAndSettings;
}

// Adds the table of openers and the data they show. Opening, checking and closing are done by
// runOpeners of the base, and the problems gather in failures until runSheets reports them.
class SheetsFit : public SheetsFitBase {
protected:
    // The openers of `group`, or all of them.
    void runSheets(std::optional<SheetGroup> group);
};

} // namespace

// In the windows of laptops maximised under a taskbar (and dialogs at 800×600, sheets and dialogs in the low
// windows): actions in view, no outer scroll bar.
TEST_F(SheetsFit, SheetsAndDialogsKeepTheirActionsInViewAtTheLaptopsSizes) {
    // Set before runSheets, because runOpeners reads it to choose between the laptop sizes with
    // checkInView and the dialog sizes with the text, message and reach checks. GoogleTest builds
    // a new fixture for each test, so the flag does not carry over to the group tests.
    laptops = true;
    runSheets(std::nullopt);
}

// laptops stays false in the group tests, so they go through pagefit::dialogSizes().
TEST_F(SheetsFit, CounterSheetsReadWholeAndKeepTheirButtonsReachable) { runSheets(SheetGroup::Counter); }

TEST_F(SheetsFit, FloorTableAndKitchenSheetsReadWholeAndKeepTheirButtonsReachable) {
    runSheets(SheetGroup::Tables);
}

TEST_F(SheetsFit, StockRecipesCashBookAndCustomerSheetsReadWholeAndKeepTheirButtonsReachable) {
    runSheets(SheetGroup::StockAndCustomers);
}

TEST_F(SheetsFit, StaffPayrollTimeClockAndSettingsSheetsReadWholeAndKeepTheirButtonsReachable) {
    runSheets(SheetGroup::PeopleAndSettings);
}

// Reads the data, builds the table, keeps the openers of the group and runs them. Cart and records
// are set up whatever the group, as the table is built whole before it is filtered; the session
// used for sending a round is made only when its opener runs. The lambdas hold references to
// locals of this method, so the table must not outlive the call.
void SheetsFit::runSheets(std::optional<SheetGroup> group) {
    MainShell *shell = openShell();
    ASSERT_TRUE(shell);
    // The shell can be there before its tabs are known, and runOpeners goes on to switch between
    // them.
    ASSERT_TRUE(waitUntil([&] { return !shell->allowedTabs().isEmpty(); }));

    // The counter's cart: long names with notes, a figure over a thousand million, a customer and an order note.
    auto &cart = env.container().notifier(cartProvider);
    // row reads the stored record by its id and takes the first result, so the sheets show data as
    // the database holds it. cafe.id turns a short key such as P1 into the id used in the tables.
    const ProductModel coffee = ProductModel::fromMap(row(QStringLiteral("products"), cafe.id(QStringLiteral("P1"))));
    const ProductModel combo = ProductModel::fromMap(row(QStringLiteral("products"), cafe.id(QStringLiteral("P2"))));
    const ProductModel marked =
        ProductModel::fromMap(row(QStringLiteral("products"), cafe.id(QStringLiteral("P_AMP"))));
    cart.addProductWithNote(coffee, QStringLiteral("Ít đường, nhiều đá, không lấy ống hút nhựa"), 2);
    cart.addProductWithNote(combo, QStringLiteral("Trang trí hoa hồng trắng, bàn gallery ở sân vườn"), 1);
    // A name and a note as cafés write them ("&", "%1", "<b>", quotes, emoji).
    cart.addProductWithNote(marked, QStringLiteral("Ít đá & ít đường <b>%1</b> \"nhanh\" 🧊"), 3);
    // Six lines: the longest name, with a figure of ten digits, among them.
    for (const QString &key : {QStringLiteral("P6"), QStringLiteral("P4"), QStringLiteral("P3")})
        cart.addProduct(ProductModel::fromMap(row(QStringLiteral("products"), cafe.id(key))));
    cart.setOrderNote(QStringLiteral("Khách đợi ở ban công, mang ra cùng lúc"));
    const LoyaltyCustomerModel regular =
        LoyaltyCustomerModel::fromMap(row(QStringLiteral("customers"), cafe.id(QStringLiteral("CU1"))));
    // The date is counted from now, so it lies 60 days ahead whenever the test runs; the points
    // and both balances come from the customer's stored row.
    cart.setCustomer(regular.id, regular.name, 50, QDateTime::currentDateTime().addDays(60), regular.loyaltyPts,
                     regular.bonusBalance, regular.realBalance);
    // Read after the last change to the cart: the kitchen sheet and both note sheets are opened
    // from this copy, and one taken earlier would lack the order note.
    const CartState cartNow = env.container().read(cartProvider);

    // A table with a sent line and an unsent one, both noted; the wedding table's bill for the checkout.
    const ban::BanTableModel table =
        ban::BanTableModel::fromMap(row(QStringLiteral("ban_dining_tables"), cafe.id(QStringLiteral("TB1"))));
    // Goes with TB1: the two are passed to the table sheet as a pair, and that opener's ready
    // check waits for exactly two rows.
    const ban::BanSessionModel session =
        ban::BanSessionModel::fromMap(row(QStringLiteral("ban_sessions"), cafe.id(QStringLiteral("SE1"))));
    const ban::BanZoneModel zone =
        ban::BanZoneModel::fromMap(row(QStringLiteral("ban_zones"), cafe.id(QStringLiteral("Z1"))));
    QList<ban::BanSessionItemModel> billItems;
    // The items of both sessions are merged into one bill, in the order they were added, so the
    // checkout lists the lines of two tables.
    for (const Json &item :
         queryRows(QStringLiteral("SELECT * FROM public.ban_session_items WHERE session_id IN ($1, $2)"
                                  " ORDER BY added_at"),
                   {cafe.id(QStringLiteral("SE1")), cafe.id(QStringLiteral("SE2"))}))
        billItems << ban::BanSessionItemModel::fromMap(item);
    // The same rows feed the checkout's list and, through rowsTotal, its total, so the two rest on
    // the same data.
    const QList<ban::ShownRow> bill = ban::shownRows(billItems);
    const ban::BanTableModel familyTable =
        ban::BanTableModel::fromMap(row(QStringLiteral("ban_dining_tables"), cafe.id(QStringLiteral("TB2"))));
    // Paired with TB2 for the sheet of the long-named table, which counts as ready at six rows.
    // The opener that opens a table uses TB2 without this session.
    const ban::BanSessionModel familySession =
        ban::BanSessionModel::fromMap(row(QStringLiteral("ban_sessions"), cafe.id(QStringLiteral("SE2"))));
    // The table tapped as the target in the transfer sheet.
    const ban::BanTableModel balcony =
        ban::BanTableModel::fromMap(row(QStringLiteral("ban_dining_tables"), cafe.id(QStringLiteral("TB9"))));

    // Shared by the editor, the topping sheet and the question before deleting. No opener confirms
    // the deletion, so the product is still there for the next size.
    const StockItem weddingCombo = StockItem::fromProduct(combo);
    const StockItem beans =
        StockItem::fromProduct(ProductModel::fromMap(row(QStringLiteral("products"), cafe.id(QStringLiteral("I2")))));
    // Opened in the shift form and also given to the manager below, whose profile then refers to a
    // shift that exists.
    const ShiftConfig morning =
        ShiftConfig::fromMap(row(QStringLiteral("store_shift_configs"), cafe.id(QStringLiteral("SHIFT_A"))));
    const QString store = cafe.store;
    // The café's suppliers; the quick receipt picks the one with the longest name.
    QStringList suppliers;
    // Deleted suppliers are left out, since the receipt opener later waits until the picker holds
    // exactly this many entries and one more for no supplier.
    for (const Json &r :
         queryRows(QStringLiteral("SELECT name FROM public.suppliers WHERE store_id = $1 AND NOT is_deleted"), {store}))
        suppliers << QString::fromStdString(r.at("name").get<std::string>());
    // On an empty list max_element returns the end, which must not be dereferenced.
    ASSERT_FALSE(suppliers.isEmpty());
    // Length is counted in QString units and not in pixels; among names of equal length the first
    // is taken.
    const QString longestSupplier = *std::max_element(
        suppliers.begin(), suppliers.end(), [](const QString &a, const QString &b) { return a.size() < b.size(); });
    QList<RecipeModel> recipes;
    for (const Json &r :
         queryRows(QStringLiteral("SELECT * FROM public.recipes WHERE store_id = $1 ORDER BY name"), {store}))
        recipes << RecipeModel::fromMap(r);
    // A ticket can have several items, and the note sheet needs one: the first row returned is
    // used.
    const KitchenTicketItemModel ticketItem = KitchenTicketItemModel::fromMap(
        queryRows(QStringLiteral("SELECT * FROM public.kitchen_ticket_items WHERE ticket_id = $1"),
                  {cafe.id(QStringLiteral("KT1"))})
            .at(0));
    // cafe.period and cafe.record are passed as ids directly, without the lookup through cafe.id
    // that the other records need.
    const tinhluong::PayrollPeriodModel payPeriod =
        tinhluong::PayrollPeriodModel::fromMap(row(QStringLiteral("payroll_periods"), cafe.period));
    const tinhluong::PayrollRecordModel payRecord =
        tinhluong::PayrollRecordModel::fromMap(row(QStringLiteral("payroll_records"), cafe.record));
    // Put together by hand rather than read from the database. The id and the shift are taken from
    // the café's data, while the long name, the long job text and the eight-digit salary fill the
    // profile's fields.
    StaffMember manager;
    manager.id = cafe.id(QStringLiteral("MANAGER"));
    manager.displayName = QStringLiteral("Trần Hoàng Bảo Ngọc Quỳnh Anh");
    manager.phone = QStringLiteral("+84966000002");
    manager.role = QStringLiteral("manager");
    manager.hourlyRate = 45000;
    manager.baseSalary = 12345678;
    manager.jobDesc = QStringLiteral("Quản lý ca sáng, kiểm kho và chốt két cuối ngày");
    manager.startDate = QStringLiteral("2023-01-15");
    manager.isOnShift = true;
    manager.shiftConfigId = morning.id;

    // The add-items sheet of the table with two dishes picked, the combo's options and quick notes open.
    const auto pickDishes = [&](QWidget *page) {
        // Both openers that need picked dishes start here. The rows are then looked up in the top
        // route, which is this sheet once it shows.
        ban::AddItemsSheet::open(page, session.id);
        // Finds a button by its object name within the row whose productId property matches. The
        // wait searches again on each try, because the rows may come later than the sheet. On a
        // timeout it returns null and openFailure holds the message; later calls then give up at
        // once instead of waiting again.
        const auto inRow = [&](const QString &productId, const QString &name) {
            QAbstractButton *found = nullptr;
            openerGot(
                [&] {
                    for (QWidget *r : nav->currentRoute()->findChildren<QWidget *>(QStringLiteral("productRow")))
                        if (r->property("productId").toString() == productId)
                            found = r->findChild<QAbstractButton *>(name);
                    return found != nullptr;
                },
                [&] {
                    // The number of rows tells an empty list from one that lacks this product.
                    return QStringLiteral("the row of product %1 never showed its button \"%2\" (%3 product rows)")
                        .arg(productId, name,
                             QString::number(
                                 nav->currentRoute()->findChildren<QWidget *>(QStringLiteral("productRow")).size()));
                });
            return found;
        };
        // The signal is raised directly, so the button need not be scrolled into view or hit by a
        // pointer. A null button is passed over, as its failure has already been kept.
        for (const QString &id : {combo.id, coffee.id})
            if (QAbstractButton *add = inRow(id, QStringLiteral("productAdd"))) emit add->pressed();
        if (QAbstractButton *options = inRow(combo.id, QStringLiteral("optionsToggle"))) options->click();
    };
    // The dishes' flights to the bar have landed.
    const auto landed = [](QWidget *layer) { return layer->window()->findChild<FlyingParticle *>() == nullptr; };

    // A table whose round the sheet sends at each size: its notice shows over the sheet (and stays while it is read),
    // printed nowhere.
    const ban::BanTableModel sendingTable =
        ban::BanTableModel::fromMap(row(QStringLiteral("ban_dining_tables"), cafe.id(QStringLiteral("TB3"))));
    // Empty until the sending opener first runs, then kept for the sizes that follow: the table
    // gets one open session here, and each size adds a line to it.
    std::optional<ban::BanSessionModel> sendingSession;
    // Held here while no printer is installed, and put back at the end of the method.
    const std::shared_ptr<ban::KitchenRoundPrinter> printer = ban::KitchenRoundPrinter::instance();
    ban::KitchenRoundPrinter::install(nullptr);
    // sentMs gives a reference to a shared value, so the change outlasts this method unless it is
    // set again at the end. Nothing between here and there may return early, or the value and the
    // missing printer would stay.
    ban::KitchenRoundSender::sentMs() = 600000;
    const auto sendRound = [&](QWidget *page) {
        // Without this check each size would insert another open session for the same table.
        if (!sendingSession)
            sendingSession = ban::BanSessionModel::fromMap(
                queryRows(QStringLiteral("INSERT INTO public.ban_sessions (id, store_id, table_id, status, opened_at,"
                                         " total_amount, guest_count) VALUES (gen_random_uuid(), $1, $2, 'open', now(),"
                                         " 0, 2) RETURNING *"),
                          {store, sendingTable.id})
                    .at(0));
        // A new unsent line for each size, because the line of the size before has been sent and
        // the button would have nothing to count. Name and price are copied from product P3 inside
        // the statement: at a price of 50000, the quantity of 2 gives a subtotal of 100000.
        queryRows(
            QStringLiteral("INSERT INTO public.ban_session_items (id, store_id, session_id, product_id,"
                           " product_name, unit_price, price, quantity, subtotal, kitchen_status, added_at)"
                           " SELECT gen_random_uuid(), $1, $2, id, name, sell_price, sell_price, 2, 2 * sell_price,"
                           " 'chua_gui', now() FROM public.products WHERE id = $3 RETURNING id"),
            {store, sendingSession->id, cafe.id(QStringLiteral("P3"))});
        env.container().invalidate(ban::sessionItemsProvider(sendingSession->id)); // read now, not at the next poll
        // Opened after the insert and the invalidation, so that the new line is there for the
        // sheet to read.
        ban::TableSessionSheet::open(page, sendingTable, *sendingSession, zone, false);
        ban::TableSessionSheet *sheet = nullptr;
        // The press waits until the sheet counts an unsent line; made sooner, it would have
        // nothing to send. The end of the sending is not awaited here but in the opener's ready
        // check.
        if (openerGot(
                [&] {
                    sheet = nav->currentRoute()->findChild<ban::TableSessionSheet *>();
                    return sheet && sheet->sendButton()->unsentCount() > 0;
                },
                [&] {
                    // The pointer tells the two failures apart: it is null when no table sheet
                    // came up, and set when one came up without an unsent line.
                    return sheet ? QStringLiteral("the table sheet shows no line to send")
                                 : QStringLiteral("the table sheet never showed");
                }))
            sheet->sendButton()->press();
    };

    // An entry gives name, tab, button text, opener and, where needed, a ready check. runOpeners
    // waits for a button that contains the text, so "Xác nhận • " matches whatever follows it; an
    // empty text waits for no button. The static_casts of the page rely on the tab of the same
    // entry: with another tab they would point to an object of the wrong class.
    const QList<Opener> openers = {
        {QStringLiteral("Bán hàng › Giỏ hàng"), NavTabs::kPos, QStringLiteral("Thanh toán"),
         [](QWidget *page) { static_cast<pos::PosScreen *>(page)->openCartSheet(); }},
        {QStringLiteral("Bán hàng › Thanh toán"), NavTabs::kPos, QStringLiteral("Xác nhận • "),
         [](QWidget *page) { pos::CheckoutSheet::open(page); }},
        {QStringLiteral("Bán hàng › Gửi bếp"), NavTabs::kPos, QStringLiteral("Gửi bếp ngay"),
         [&](QWidget *page) { pos::KitchenConfirmSheet::open(page, cartNow.lines, {}); }},
        {QStringLiteral("Bán hàng › Ghi chú món"), NavTabs::kPos, QStringLiteral("Lưu ghi chú"),
         [&](QWidget *page) {
             // The reference stays valid while the sheet opens, as cartNow lives until the end of
             // runSheets. Id, product name and note are all taken from this one line.
             const CartLine &line = cartNow.lines.at(0);
             pos::PosNoteSheet::openForLine(page, line.lineId, line.productName, line.note);
         }},
        {QStringLiteral("Bán hàng › Ghi chú đơn"), NavTabs::kPos, QStringLiteral("Lưu ghi chú"),
         [&](QWidget *page) { pos::PosNoteSheet::openForOrder(page, cartNow.orderNote); }},
        {QStringLiteral("Bán hàng › Đơn gần đây"), NavTabs::kPos, QString(),
         [](QWidget *page) { pos::RecentOrdersSheet::open(page); }},
        {QStringLiteral("Bán hàng › Thêm nhanh món"), NavTabs::kPos, QStringLiteral("Thêm vào thực đơn"),
         [](QWidget *page) {
             static_cast<pos::PosScreen *>(page)->openQuickAdd(QStringLiteral("Sinh tố bơ sầu riêng cốt dừa"));
         }},
        {QStringLiteral("Phòng bàn › Bàn 1"), NavTabs::kTables, QStringLiteral("Thanh toán"),
         [&](QWidget *page) { ban::TableSessionSheet::open(page, table, session, zone, false); },
         [](QWidget *layer) {
             auto *sheet = layer->findChild<ban::TableSessionSheet *>();
             // Without the row count the sheet could be measured before its lines are in, when a
             // short or empty list fits easily.
             return sheet && sheet->rows().size() == 2;
         }},
        // A long table name over six lines, two of them figures over a thousand million.
        {QStringLiteral("Phòng bàn › Bàn dài gia đình mười hai người"), NavTabs::kTables, QStringLiteral("Thanh toán"),
         [&](QWidget *page) { ban::TableSessionSheet::open(page, familyTable, familySession, zone, false); },
         [](QWidget *layer) {
             auto *sheet = layer->findChild<ban::TableSessionSheet *>();
             // All six rows are awaited, because the long figures have to be in the layout when it
             // is checked.
             return sheet && sheet->rows().size() == 6;
         }},
        // The notice of the round sent, read while it shows over the sheet.
        {QStringLiteral("Phòng bàn › Bàn 3, đã gửi bếp"), NavTabs::kTables, QStringLiteral("Thanh toán"), sendRound,
         [](QWidget *layer) {
             auto *sheet = layer->findChild<ban::TableSessionSheet *>();
             // Before the press takes effect nothing is being sent either, so isSending alone
             // could pass too soon; the count must also be back at zero and the notice up. Several
             // messages may show at once, so they are joined and searched together.
             return sheet && !sheet->sendButton()->isSending() && sheet->sendButton()->unsentCount() == 0 &&
                    platform::ui::Snack::currentTexts(layer->window())
                        .join(QLatin1Char('\n'))
                        .contains(QStringLiteral("Đã gửi bếp Đợt"));
         }},
        {QStringLiteral("Phòng bàn › Thêm món"), NavTabs::kTables, QStringLiteral("Xác nhận • Thêm"), pickDishes,
         landed},
        {QStringLiteral("Phòng bàn › Món đã chọn"), NavTabs::kTables, QString(),
         [&](QWidget *page) {
             pickDishes(page);
             // The dishes must have landed before the click that opens the draft. When the picking
             // itself failed, openerGot returns false at once and the opener stops with the first
             // message kept.
             if (!openerGot([&] { return landed(nav->currentRoute()); },
                            [] { return QStringLiteral("the picked dishes never landed in the bar"); }))
                 return;
             // The click puts a second layer over the add-items sheet. That sheet would pass the
             // depth check by itself, and this entry asks for no button, so the ready check looks
             // for DraftPreviewSheet to be sure the right layer is measured.
             if (auto *details = openerFinds<QAbstractButton>(QStringLiteral("draftDetails"))) details->click();
         },
         [](QWidget *layer) { return layer->findChild<ban::DraftPreviewSheet *>() != nullptr; }},
        {QStringLiteral("Phòng bàn › Thanh toán bàn"), NavTabs::kTables, QStringLiteral("Xác nhận"),
         [&](QWidget *page) {
             ban::TableCheckoutSheet::open(page, ban::rowsTotal(bill), bill,
                                           QStringLiteral("Bàn dài gia đình mười hai người"), zone);
         }},
        {QStringLiteral("Phòng bàn › Mở bàn"), NavTabs::kTables, QStringLiteral("Mở bàn"),
         [&](QWidget *page) { static_cast<ban::BanScreen *>(page)->openTable(familyTable, zone); }},
        {QStringLiteral("Phòng bàn › Chuyển bàn"), NavTabs::kTables, QStringLiteral("Chuyển sang"),
         [&](QWidget *page) {
             // The café's open tables as the floor holds them: occupied tiles with long names.
             QHash<QString, ban::BanSessionModel> open;
             // Gathers the sessions under their table ids. Should a table have two open sessions,
             // the row read later replaces the earlier one.
             for (const Json &s : queryRows(QStringLiteral("SELECT * FROM public.ban_sessions WHERE store_id = $1"
                                                           " AND status = 'open'"),
                                            {store})) {
                 const ban::BanSessionModel m = ban::BanSessionModel::fromMap(s);
                 open.insert(m.tableId, m);
             }
             // The callback ends at once without doing anything, so it moves no table and the next
             // size starts from the same floor.
             ban::TransferTableSheet::open(page, table.id, table.name, open,
                                           [](QString) -> QCoro::Task<> { co_return; });
             ban::TransferTableSheet *sheet = nullptr;
             if (openerGot(
                     [&] {
                         // The assignment keeps the pointer for the failure message and for the
                         // tap below. The tables must be loaded before one of them can be tapped.
                         return (sheet = nav->currentRoute()->findChild<ban::TransferTableSheet *>()) &&
                                sheet->isLoaded();
                     },
                     [&] {
                         return sheet ? QStringLiteral("the transfer sheet never loaded its tables")
                                      : QStringLiteral("the transfer sheet never showed");
                     }))
                 sheet->tapTable(balcony.id);
         }},
        {QStringLiteral("Phòng bàn › Cam kết trách nhiệm"), NavTabs::kTables, QStringLiteral("Đồng ý huỷ bàn"),
         [](QWidget *page) {
             // The last question before a table the kitchen has started is cancelled.
             ban::ReasonDialogSetup setup;
             // The dialog is filled in directly instead of being reached by cancelling a table, so
             // no session has to change for it.
             setup.objectName = QStringLiteral("commitmentDialog");
             setup.title = QStringLiteral("Cam kết trách nhiệm");
             setup.icon = QStringLiteral("gavel");
             setup.accent = AppColors::tables::occupied;
             setup.redTitle = true;
             setup.lines = {QStringLiteral("Quản lý: Trần Hoàng Bảo Ngọc Quỳnh Anh"),
                            QStringLiteral("Bàn đã có món đang làm hoặc đã làm xong. Vui lòng chọn lý do hao phí và "
                                           "tích xác nhận chịu trách nhiệm:")};
             // Taken from the app's own list, so a reason added there is measured here as well.
             setup.choices = ban::wastageReasons();
             setup.checkText = QStringLiteral("Tôi xác nhận chịu trách nhiệm cho các món đã chế biến bị huỷ bỏ.");
             setup.checkRequired = true;
             setup.cancelLabel = QStringLiteral("Hủy");
             // Must contain the button text given in this entry, or runOpeners would wait for the
             // button in vain.
             setup.confirmLabel = QStringLiteral("Đồng ý huỷ bàn");
             setup.confirmColor = AppColors::tables::occupied;
             // The answer is not used; closeAll takes the dialog away after the checks.
             ban::ReasonDialog::ask(page, setup);
         }},
        {QStringLiteral("Kho › Sửa sản phẩm"), NavTabs::kInventory, QStringLiteral("Lưu thay đổi"),
         [&](QWidget *page) { ProductEditorSheet::open(page, weddingCombo); }},
        {QStringLiteral("Kho › Thêm sản phẩm"), NavTabs::kInventory, QStringLiteral("Thêm sản phẩm"),
         [&](QWidget *page) { ProductEditorSheet::open(page, std::nullopt); }},
        {QStringLiteral("Kho › Nhập nhanh"), NavTabs::kInventory, QStringLiteral("Nhập "),
         [&](QWidget *page) {
             ReceiveStockSheet::open(page, beans);
             // The supplier with the longest name chosen, once the picker holds every supplier of the café.
             QComboBox *supplier = openerFinds<QComboBox>(QStringLiteral("supplierPicker"));
             // Called only once the picker has been found, since the condition below stops at a
             // null pointer first. Listing the entries lets the message show which are absent or
             // surplus.
             const auto pickerHolds = [&] {
                 QStringList items;
                 for (int i = 0; i < supplier->count(); ++i) items << supplier->itemText(i);
                 return QStringLiteral(
                            "the supplier picker holds \"%1\", not \"Không chọn\" and the café's %2 suppliers")
                     .arg(items.join(QStringLiteral("\", \"")))
                     .arg(suppliers.size());
             };
             // One entry stands for no supplier, so with 4 suppliers the picker must hold 5. A
             // choice made earlier could miss the name while the list is still being filled.
             if (!supplier || !openerGot([&] { return supplier->count() == 1 + suppliers.size(); }, pickerHolds))
                 return;
             // findText looks for the whole text by default and gives -1 when it is absent, which
             // would leave the picker with nothing chosen.
             supplier->setCurrentIndex(supplier->findText(longestSupplier));
         }},
        {QStringLiteral("Kho › Điều chỉnh"), NavTabs::kInventory, QStringLiteral("Xác nhận"),
         [&](QWidget *page) { AdjustStockDialog::open(page, beans); }},
        {QStringLiteral("Kho › Lịch sử"), NavTabs::kInventory, QString(),
         [&](QWidget *page) { HistorySheet::open(page, beans); }},
        {QStringLiteral("Kho › Topping"), NavTabs::kInventory, QString(),
         [&](QWidget *page) { ToppingLinkSheet::open(page, weddingCombo); }},
        {QStringLiteral("Kho CN › Lệnh sản xuất"), NavTabs::kRecipes, QStringLiteral("Tạo lệnh sản xuất"),
         [&](QWidget *page) {
             // The sheet is built here because its constructor takes the recipes, read above from
             // the café's data, and the present time.
             platform::ui::showBottomSheet(page, new CreateProductionSheet(recipes, QDateTime::currentDateTime(), {}),
                                           CreateProductionSheet::sheetOptions());
         }},
        {QStringLiteral("Bếp › Ghi chú món"), NavTabs::kKitchen, QStringLiteral("Lưu ghi chú"),
         [&](QWidget *page) { bep::ItemNoteSheet::open(page, ticketItem); }},
        {QStringLiteral("Thu chi › Ghi chi"), NavTabs::kFinance, QStringLiteral("Ghi chi"),
         [](QWidget *page) { static_cast<FinanceScreen *>(page)->openAddSheet(QStringLiteral("expense")); }},
        {QStringLiteral("Khách hàng › Thêm khách"), NavTabs::kLoyalty, QStringLiteral("Lưu khách hàng"),
         [](QWidget *page) { loyalty::openAddCustomer(page); }},
        {QStringLiteral("Khách hàng › Sửa khách"), NavTabs::kLoyalty, QStringLiteral("Lưu thay đổi"),
         [&](QWidget *page) { loyalty::openEditCustomerSheet(page, regular); }},
        {QStringLiteral("Khách hàng › Chi tiết khách"), NavTabs::kLoyalty, QStringLiteral("Nạp"),
         [&](QWidget *page) { loyalty::openCustomerDetail(page, regular); }},
        {QStringLiteral("Khách hàng › Nạp tiền"), NavTabs::kLoyalty, QStringLiteral("Xác nhận nạp"),
         [&](QWidget *page) {
             // The amount goes in through setText, which sends textChanged but not textEdited, so
             // what depends on it is updated only by way of the former signal.
             loyalty::openTopUp(page, regular);
             // The largest package's amount: figures over a thousand million.
             if (auto *amount = openerFinds<QLineEdit>(QStringLiteral("topUpAmount")))
                 amount->setText(QStringLiteral("1234567890"));
         }},
        {QStringLiteral("Khách hàng › Voucher"), NavTabs::kLoyalty, QStringLiteral("Lưu Voucher"),
         [&](QWidget *) {
             // This form lies over a pushed page and not over the tab's own, so two routes are
             // added. closeAll removes both after each size, which is why the page is pushed every
             // time.
             nav->pushNamed(QStringLiteral("/discount_management"));
             pos::DiscountManagementScreen *vouchers = nullptr;
             // The form is opened through the page object, so the page must be the visible top
             // route first. The depth has already grown by then; it is the button "Lưu Voucher"
             // that tells runOpeners the form itself is up.
             if (openerGot(
                     [&] {
                         vouchers = qobject_cast<pos::DiscountManagementScreen *>(nav->currentRoute());
                         return vouchers && vouchers->isVisible();
                     },
                     [&] {
                         return QStringLiteral("the vouchers page never showed (top: %1)").arg(nav->currentName());
                     }))
                 vouchers->_showCouponForm();
         }},
        {QStringLiteral("Nhân viên › Thêm nhân viên"), NavTabs::kStaff, QStringLiteral("Thêm vào quán"),
         [](QWidget *page) { staff::AddStaffSheet::open(page, {}); }},
        {QStringLiteral("Nhân viên › Thêm nhân viên, số chưa có tài khoản"), NavTabs::kStaff,
         QStringLiteral("Thêm vào quán"),
         [&](QWidget *page) {
             staff::AddStaffSheet::open(page, {});
             // The refusal shows under the field and in a message, both clear of the button.
             QLineEdit *phone = openerFinds<QLineEdit>(QStringLiteral("staffPhoneField"));
             // When the field never came, openerFinds has already kept the failure, and the opener
             // just stops.
             if (!phone) return;
             phone->setText(QStringLiteral("0999888777"));
             // The click starts the refusal without waiting for it; the ready check below does the
             // waiting.
             if (QAbstractButton *add = buttonWith(nav->currentRoute(), QStringLiteral("Thêm vào quán"))) add->click();
         },
         [](QWidget *layer) {
             // Both signs are awaited, as the label and the message need not come at the same
             // moment, and the button has to be checked with the two of them showing.
             auto *error = layer->findChild<QLabel *>(QStringLiteral("addStaffError"));
             return error && error->isVisible() && !platform::ui::Snack::currentText(layer->window()).isEmpty();
         }},
        {QStringLiteral("Nhân viên › Hồ sơ"), NavTabs::kStaff, QStringLiteral("Lưu hồ sơ"),
         [&](QWidget *page) {
             // The profile is opened first and its edit switch clicked once it is found;
             // runOpeners then looks for the save button.
             staff::StaffDetailSheet::open(page, manager, true, {});
             if (auto *edit = openerFinds<QAbstractButton>(QStringLiteral("editSwitch")))
                 edit->click(); // the profile's form
         }},
        {QStringLiteral("Nhân viên › Sửa ca"), NavTabs::kStaff, QStringLiteral("Lưu thay đổi"),
         [&](QWidget *page) { staff::ShiftFormSheet::open(page, store, morning, {}); }},
        {QStringLiteral("Nhân viên › Quản lý vai trò"), NavTabs::kStaff, QStringLiteral("Tạo vai trò"),
         [](QWidget *page) { RoleManagerScreen::pushFrom(QPointer<QWidget>(page)); }},
        {QStringLiteral("Nhân viên › Tạo vai trò"), NavTabs::kStaff, QStringLiteral("Tạo vai trò"),
         [&](QWidget *page) {
             RoleManagerScreen::pushFrom(QPointer<QWidget>(page));
             RoleManagerScreen *roles = nullptr;
             // openCreateSheet is called on the page itself, so the page has to be the visible top
             // route before that. The message names the route found on top instead.
             if (openerGot(
                     [&] {
                         roles = qobject_cast<RoleManagerScreen *>(nav->currentRoute());
                         return roles && roles->isVisible();
                     },
                     [&] { return QStringLiteral("the role manager never showed (top: %1)").arg(nav->currentName()); }))
                 roles->openCreateSheet();
         }},
        // The floor's own sheets: the zone and table forms, a table's options.
        {QStringLiteral("Phòng bàn › Thêm khu vực"), NavTabs::kTables, QStringLiteral("Thêm khu vực"),
         [](QWidget *page) { static_cast<ban::BanScreen *>(page)->addZone(); }},
        {QStringLiteral("Phòng bàn › Sửa khu vực"), NavTabs::kTables, QStringLiteral("Lưu"),
         [&](QWidget *page) { static_cast<ban::BanScreen *>(page)->editZone(zone); }},
        {QStringLiteral("Phòng bàn › Thêm bàn"), NavTabs::kTables, QStringLiteral("Thêm bàn"),
         [&](QWidget *page) { static_cast<ban::BanScreen *>(page)->addTable(zone.id); }},
        {QStringLiteral("Phòng bàn › Tuỳ chọn bàn"), NavTabs::kTables, QString(),
         [&](QWidget *page) { static_cast<ban::BanScreen *>(page)->showTableOptions(table, session); }},
        {QStringLiteral("Phòng bàn › Mã PIN quản lý"), NavTabs::kTables, QStringLiteral("Huỷ bỏ"),
         [&](QWidget *page) { ban::ManagerPinDialog::ask(page, store); }},
        {QStringLiteral("Kho › Xoá sản phẩm?"), NavTabs::kInventory, QStringLiteral("Xoá"),
         [&](QWidget *page) {
             // The editor comes first, and its delete button puts the question in a dialog over
             // it. The editor is already a layer above the page, so the ready check asks for
             // dialogLayer to keep it from being taken for the dialog.
             ProductEditorSheet::open(page, weddingCombo);
             QAbstractButton *remove = nullptr;
             if (openerGot(
                     [&] {
                         remove = nav->currentRoute()->findChild<QAbstractButton *>(QStringLiteral("deleteProduct"));
                         // findChild returns hidden widgets too, so being found is not enough for
                         // the click.
                         return remove && remove->isVisible();
                     },
                     [] { return QStringLiteral("the editor's button \"deleteProduct\" never showed"); }))
                 remove->click();
         },
         [](QWidget *layer) { return layer->objectName() == QStringLiteral("dialogLayer"); }},
        {QStringLiteral("Kho › Lịch sử gần đây"), NavTabs::kInventory, QString(),
         [](QWidget *page) { RecentMovementsSheet::open(page); }},
        {QStringLiteral("Khách hàng › Gói nạp mới"), NavTabs::kLoyalty, QString(),
         [](QWidget *page) { loyalty::openEditPackage(page, std::nullopt); }},
        {QStringLiteral("Khách hàng › Thêm phần thưởng"), NavTabs::kLoyalty, QStringLiteral("Thêm phần thưởng"),
         [](QWidget *page) { loyalty::openAddReward(page); }},
        {QStringLiteral("Nhân viên › Ca mới"), NavTabs::kStaff, QString(),
         [&](QWidget *page) { staff::ShiftFormSheet::open(page, store, std::nullopt, {}); }},
        {QStringLiteral("Tính lương › Tạo kỳ lương"), NavTabs::kPayroll, QStringLiteral("Tạo kỳ lương"),
         [](QWidget *page) { tinhluong::CreatePeriodSheet::open(page); }},
        {QStringLiteral("Tính lương › Cấu hình lương mới"), NavTabs::kPayroll, QStringLiteral("Lưu cấu hình"),
         [](QWidget *page) { tinhluong::SalaryConfigEditSheet::open(page, std::nullopt); }},
        {QStringLiteral("Tính lương › Tạo bảng lương"), NavTabs::kPayroll, QStringLiteral("Tạo bảng lương"),
         [&](QWidget *page) { tinhluong::GenerationSheet::open(page, payPeriod); }},
        {QStringLiteral("Tính lương › Xuất PDF"), NavTabs::kPayroll, QString(),
         [&](QWidget *page) { tinhluong::ExportPdfSheet::open(page, payRecord, payPeriod); }},
        {QStringLiteral("Tính lương › Khiếu nại"), NavTabs::kPayroll, QStringLiteral("Gửi khiếu nại"),
         [&](QWidget *page) { tinhluong::DisputeSheet::open(page, payRecord, {}); }},
        {QStringLiteral("Chấm công › Vị trí chấm công"), NavTabs::kTimeClock, QString(),
         [](QWidget *page) { chamcong::LocationSettingsDialog::open(QPointer<QWidget>(page)); }},
        {QStringLiteral("Cài đặt › Email khôi phục"), NavTabs::kSettings, QString(),
         [](QWidget *page) { RecoveryEmailPrompt::open(page); }},
    };

    QList<Opener> mine;
    // Without a group the whole table is kept, in its order. With Tables, the entries on kTables
    // and kKitchen stay and the rest are dropped.
    for (const Opener &o : openers)
        if (!group || groupOf(o) == *group) mine << o;
    // A fatal failure inside returns from runOpeners but not from this method, so the two settings
    // below are put back in that case too.
    runOpeners(shell, mine);
    // The value is shared, so a test that runs later in the same process would otherwise keep the
    // long time set above.
    ban::KitchenRoundSender::sentMs() = 3000;
    ban::KitchenRoundPrinter::install(printer);
    // Comes last, so the problems of all the openers that ran are reported together and the shared
    // settings are already back.
    expectNoFailures();
}
