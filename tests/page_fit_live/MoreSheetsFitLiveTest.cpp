// The rest of the app's sheets, dialogs and pushed pages, opened over the shell of the café's owner with a busy day's
// data at the dialog sizes, with the same checks as SheetFitLiveTest.cpp: the ops checklist forms, the receipt and
// kitchen-ticket designers and their sheets, the goods-received note's edit sheet, the staff picker, the payroll's
// payslips, the settings' PIN and shop sheets, the dashboard's sheets, the store sheets, the date and time pickers…
// Split into groups, each a ctest entry of its own (tests/page_fit_live/CMakeLists.txt).
#include "SheetFit.h"

#include "core/models/CouponModel.h"
#include "core/models/StaffMember.h"
#include "core/services/products/DishImageSearch.h"
#include "main/shell/ShellNavigation.h"
#include "main/shell/SlotPickerSheet.h"
#include "modules/ban/models/BanSessionItemModel.h"
#include "modules/ban/models/BanSessionModel.h"
#include "modules/ban/models/BanTableModel.h"
#include "modules/ban/screens/ModifierManagerSheet.h"
#include "modules/ban/screens/voids/SessionVoids.h"
#include "modules/ban/screens/session/AddItemsSheet.h"
#include "modules/bill_printer/models/BillData.h"
#include "modules/bill_printer/screens/BillPreviewScreen.h"
#include "modules/bill_printer/screens/PrinterSettingsScreen.h"
#include "modules/bill_printer/screens/gallery/TemplateGalleryScreen.h"
#include "modules/bill_printer/screens/kitchen/KitchenTicketDesigner.h"
#include "modules/bill_printer/screens/receipt/BillDesignerV2.h"
#include "modules/chamcong/ClockActions.h"
#include "modules/dashboard/screens/DashboardScreen.h"
#include "modules/dashboard/screens/ModuleSection.h"
#include "modules/kho/models/PurchaseOrderModel.h"
#include "modules/kho/models/SupplierModel.h"
#include "modules/kho/screens/DishImagePicker.h"
#include "modules/kho/screens/PoDetailScreen.h"
#include "modules/kho/screens/PoEditSheet.h"
#include "modules/kho/screens/ProductEditorSheet.h"
#include "modules/kho/screens/ProductPickerSheet.h"
#include "modules/kho/screens/SupplierFormScreen.h"
#include "modules/kho_chuyen_nghiep/models/RecipeModel.h"
#include "modules/kho_chuyen_nghiep/screens/IngredientListScreen.h"
#include "modules/kho_chuyen_nghiep/screens/ProductionOrderScreen.h"
#include "modules/kho_chuyen_nghiep/screens/RecipeDetailScreen.h"
#include "modules/kho_chuyen_nghiep/screens/RecipeFormScreen.h"
#include "modules/kho_chuyen_nghiep/widgets/KhoProWidgets.h"
#include "modules/ops/models/OpsDailyLogModel.h"
#include "modules/ops/models/OpsTaskTemplateModel.h"
#include "modules/ops/rules/OpsDashboard.h"
#include "modules/ops/screens/config/TemplateFormSheet.h"
#include "modules/ops/screens/dashboard/ChecklistSheet.h"
#include "modules/ops/screens/staff/HandoverSheet.h"
#include "modules/ops/screens/staff/NoteDialog.h"
#include "modules/pos/screens/PosAddItemsSheet.h"
#include "modules/reports/rules/VoidAudit.h"
#include "modules/reports/voids/VoidAuditTab.h"
#include "modules/settings/UpdateCheckerService.h"
#include "modules/settings/screens/SettingsParts.h"
#include "modules/settings/screens/SettingsScreen.h"
#include "modules/settings/security/SecuritySection.h"
#include "modules/staff/RoleManagerScreen.h"
#include "modules/staff/StaffPickerSheet.h"
#include "modules/tinhluong/models/MyPayslipEntry.h"
#include "modules/tinhluong/models/PayrollPeriodModel.h"
#include "modules/tinhluong/models/PayrollRecordModel.h"
#include "modules/tinhluong/screens/AddItemSheet.h"
#include "modules/tinhluong/screens/MyPayslipScreen.h"
#include "modules/tinhluong/screens/PaySheet.h"
#include "modules/tinhluong/screens/PayrollReportScreen.h"
#include "modules/tinhluong/screens/PdfPreviewScreen.h"
#include "modules/tinhluong/screens/ShiftDetailSheet.h"
#include "modules/tinhluong/widgets/DisputeSection.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Pickers.h"
#include "screens/auth/AuthScreen.h"
#include "screens/modules/ModulePickerScreen.h"
#include "screens/onboarding/OnboardingScreen.h"
#include "screens/pin/ForgotPinScreen.h"
#include "screens/pin/PinLockScreen.h"
#include "screens/store_picker/StorePickerScreen.h"
#include "screens/store_picker/StoreSheets.h"
#include "shared/widgets/VoucherPicker.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

using namespace app;

// In a namespace of its own (not anonymous): its names meet SheetFitLiveTest.cpp's in one unity batch.
namespace sheetfit {

// A one-page PDF with a heading, for the PDF preview page.
QByteArray onePagePdf() {
    // `bytes` is the storage the buffer writes into through a pointer, so it is declared first and
    // outlives the buffer, the writer and the painter that feed it.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    // The point is the text's baseline start in device units. At QPdfWriter's default 1200 dpi,
    // 200 units are a sixth of an inch from the left of the paint area and 400 units a third of an
    // inch from its top, so the heading lands near the page's top left corner.
    painter.drawText(QPointF(200, 400), QStringLiteral("Phiếu lương"));
    // Ending the painter is what makes the writer finish the document with its closing tables.
    // Left to the painter's destructor, that would happen after the return value has been formed,
    // and the caller could get a PDF cut short.
    painter.end();
    return bytes;
}

// Taps the settings tile named `name` (shown or not: the PIN's change tile shows only with a PIN set).
void tapTile(QWidget *page, const QString &name) {
    // Looks the tile up by type and object name among all descendants, then emits its signal
    // directly instead of clicking, which is why a hidden tile answers as well. When the page has
    // no such tile nothing is emitted and nothing is reported here.
    if (auto *tile = page->findChild<settings::SettingsTile *>(name)) emit tile->tapped();
}

// Fixture that describes each sheet, dialog or page as an `Opener` and leaves the opening and
// checking to the base class. It keeps no state of its own: `nav`, `cafe` and `window` are
// inherited. The four builders below only gather data and return lists of openers, `runGroup` runs
// one list, and `pushPage` and `clickNamed` are the steps openers use when a sheet has to be
// reached through a page pushed first.
class MoreSheetsFit : public SheetsFitBase {
public:
    // Pushes `page` over the shell and waits until it shows.
    QWidget *pushPage(QWidget *page) {
        // The page must be a fresh, unshown widget, so each opener builds its own inside its
        // lambda instead of sharing one between runs.
        nav->push(page);
        // `metaObject()` is virtual, so the failure message names the page's real class although
        // the parameter is a plain `QWidget`.
        const QString kind = QString::fromLatin1(page->metaObject()->className());
        // Both conditions are needed: a page can be the current route before it is visible, and a
        // visible page may lie under another route. The result is not passed on, so the caller
        // gets the page back even when the wait failed and the failure has to show through the
        // message.
        openerGot([&] { return nav->currentRoute() == page && page->isVisible(); },
                  [&] { return QStringLiteral("the pushed %1 never showed (top: %2)").arg(kind, nav->currentName()); });
        return page;
    }

    // Clicks the shown button named `name` on the navigator's top route, once it is there.
    bool clickNamed(const QString &name) {
        // Filled in by the condition lambda below, which captures it by reference. It stays null
        // when the wait ends without a match, and that is what the click and the return value go
        // by.
        QAbstractButton *button = nullptr;
        openerGot(
            [&] {
                // Runs on every evaluation of the condition, so the search looks at the route as
                // it is after its layouts settled and not at a half-built one.
                settleLayouts();
                // Reads the current route afresh each time, so a page that has just come on top is
                // searched and not the one before it. The loop has no break: with two shown
                // buttons of the same name, the second in `findChildren` order is the one clicked.
                for (QAbstractButton *b : nav->currentRoute()->findChildren<QAbstractButton *>(name))
                    if (b->isVisible()) button = b;
                // True ends the wait, so the search is repeated only while no shown button of that
                // name exists.
                return button != nullptr;
            },
            [&] {
                return QStringLiteral("no shown button \"%1\" on %2")
                    .arg(name, testsupport::widgetPath(nav->currentRoute(), window));
            });
        // `click()` does nothing on a disabled button, so a true result means the button was found
        // and shown, not that its action ran. Openers that need the action's outcome check it with
        // their own layer condition.
        if (button) button->click();
        return button != nullptr;
    }

    // The builders read database rows when called and copy what they need into the lambdas. Both
    // places that call them open the shell first; keep that order when adding a caller.
    QList<Opener> counterAndTables();
    QList<Opener> stockAndRecipes();
    QList<Opener> peopleAndOps();
    QList<Opener> shellSettingsAndPrinting();

    // The openers of `group`; with `printing`, only its printing pages and sheets ("Máy in › …"), or only the others.
    void runGroup(QList<Opener> (MoreSheetsFit::*group)(), std::optional<bool> printing = std::nullopt) {
        // The shell comes first because the builder called below relies on the fixture's café
        // data. `ASSERT_TRUE` only leaves this function, not the test that called it, so the tests
        // using it have nothing after the call that would need a shell.
        MainShell *shell = openOwnersShell();
        ASSERT_TRUE(shell);
        // Calls the builder through the member pointer, giving a list of its own that can be
        // filtered without touching another test's.
        QList<Opener> openers = (this->*group)();
        // Tests whether a value was given, not whether it is true, so `false` filters too. With
        // `false`, "Máy in › Thêm block" gives true != false and is removed, while "Báo cáo › Chi
        // tiết huỷ" gives false != false and stays; with `true` it is the other way round. A name
        // either has the prefix or not, so the two runs together cover the whole list once,
        // without overlap.
        if (printing)
            openers.removeIf(
                [&](const Opener &o) { return o.name.startsWith(QStringLiteral("Máy in › ")) != *printing; });
        // Expectations come after the whole list has been run, so they speak for all of the
        // group's openers and not for the first one alone.
        runOpeners(shell, openers);
        expectNoFailures();
    }
};

// Reads the café's rows once, then returns openers that carry the models by value. The lambdas run
// after this function has returned, so capturing its locals by reference would leave them
// dangling; `this` is fine to capture because the fixture lives until the test ends. The same
// holds for the other three builders.
QList<Opener> MoreSheetsFit::counterAndTables() {
    // Serves two entries below: the modifier sheet takes the whole product, the note dialog only
    // its id.
    const ProductModel combo = ProductModel::fromMap(row(QStringLiteral("products"), cafe.id(QStringLiteral("P2"))));
    const QString session = cafe.id(QStringLiteral("SE1"));
    // Loaded here so that the voucher picker's loader can hand over a ready list. Sorting by code
    // keeps the order the same from run to run.
    QList<CouponModel> coupons;
    for (const Json &c : queryRows(QStringLiteral("SELECT * FROM public.coupons WHERE store_id = $1 ORDER BY code"),
                                   {cafe.store}))
        coupons << CouponModel::fromMap(c);
    // The cancel dialog wants the table, its session and the session's items as models, so the
    // three are put together here from separate rows.
    const ban::BanTableModel table =
        ban::BanTableModel::fromMap(row(QStringLiteral("ban_dining_tables"), cafe.id(QStringLiteral("TB1"))));
    const ban::BanSessionModel tableSession = ban::BanSessionModel::fromMap(row(QStringLiteral("ban_sessions"), session));
    // The query has no ORDER BY, so nothing below may depend on which item comes first.
    QList<ban::BanSessionItemModel> items;
    for (const Json &i : queryRows(QStringLiteral("SELECT * FROM public.ban_session_items WHERE session_id = $1"),
                                   {session}))
        items << ban::BanSessionItemModel::fromMap(i);
    // Changes the copy in memory only; the database row keeps its status. The check for an empty
    // list is needed because `first()` may not be called on one.
    if (!items.isEmpty()) items.first().kitchenStatus = ban::ItemStatus::kCooking; // the kitchen has started
    // An entry holds its name as "area › title", the tab it opens from, a button's text or an
    // empty string, the function that opens it and, where needed, a condition on the layer. The
    // condition is for content that loads late or for a dialog lying over another layer. The "Máy
    // in › " prefix is more than a label: `runGroup` sorts entries by it, so renaming one can move
    // it to another test.
    return {
        {QStringLiteral("Phòng bàn › Huỷ bàn khẩn cấp?"), NavTabs::kTables, QStringLiteral("Tiếp tục"),
         [table, tableSession, items](QWidget *page) {
             // The page goes in as a `QPointer`, which turns null if the page is destroyed while
             // the dialog is still open. The items are the copy whose first entry was marked as
             // cooking.
             ban::cancelTable(ban::VoidContext{QPointer<QWidget>(page), table, tableSession}, items, {});
         }},
        {QStringLiteral("Bán hàng › Thêm món"), NavTabs::kPos, QString(),
         [](QWidget *page) { pos::PosAddItemsSheet::open(page); }},
        {QStringLiteral("Bán hàng › Chọn voucher"), NavTabs::kPos, QString(),
         [coupons](QWidget *page) {
             // The loader is a coroutine that finishes without suspending and returns the captured
             // list, so the picker takes its usual loading path without a query of its own. The
             // callback ignores the choice, leaving the café's data as it was.
             VoucherPicker::open(
                 page, [coupons]() -> QCoro::Task<QList<CouponModel>> { co_return coupons; }, 1234567890,
                 [](const CouponModel &) {});
         },
         [](QWidget *layer) {
             // A layer without a picker gives false instead of a null access, and a picker still
             // loading gives false too, so the check waits for the list and does not measure a
             // spinner.
             auto *picker = layer->findChild<VoucherPicker *>();
             return picker && !picker->isLoading();
         }},
        {QStringLiteral("Phòng bàn › Món thêm"), NavTabs::kTables, QString(),
         [combo](QWidget *page) { ModifierManagerSheet::open(page, combo); },
         [](QWidget *layer) {
             // Only the loading state is held back. Whatever state follows it counts as ready, so
             // a load that ends without data does not keep the opener waiting.
             auto *sheet = layer->findChild<ModifierManagerSheet *>();
             return sheet && sheet->state() != QStringLiteral("loading");
         }},
        {QStringLiteral("Phòng bàn › Ghi chú món thêm"), NavTabs::kTables, QString(),
         [this, session, combo](QWidget *page) {
             // The note dialog belongs to the add-items sheet, so the sheet is opened first and
             // its instance then looked up.
             ban::AddItemsSheet::open(page, session);
             // Without a sheet there is nothing to edit and no dialog appears. The condition below
             // asks for the dialog's layer by name because the sheet under it is a layer as well
             // and would otherwise be taken for the thing to check.
             if (auto *sheet = openerFinds<ban::AddItemsSheet>()) sheet->editNote(combo.id);
         },
         [](QWidget *layer) { return layer->objectName() == QStringLiteral("dialogLayer"); }},
    };
}

// Gathers products, one goods-received note with its lines, a supplier and the recipes with their
// ingredients, then lists the stock and recipe openers. Several of them push a page first and open
// the sheet or dialog from it, so their lambdas use `pushPage` and ignore the tab's page they are
// given.
QList<Opener> MoreSheetsFit::stockAndRecipes() {
    const ProductModel combo = ProductModel::fromMap(row(QStringLiteral("products"), cafe.id(QStringLiteral("P2"))));
    // Rows pass through `ProductModel` on their way to `StockItem`, as the picker takes the
    // latter. Sorting by name keeps the list stable.
    QList<StockItem> products;
    for (const Json &p : queryRows(QStringLiteral("SELECT * FROM public.products WHERE store_id = $1 ORDER BY name"),
                                   {cafe.store}))
        products << StockItem::fromProduct(ProductModel::fromMap(p));
    Json note = row(QStringLiteral("purchase_orders"), cafe.purchaseOrder);
    // The note's lines live in a table of their own. They are attached under `__items` before the
    // conversion so that `fromMap` gets header and lines in one map; added afterwards, they would
    // not reach `po`. `line_no` keeps them in the note's order.
    note["__items"] = queryRows(QStringLiteral("SELECT * FROM public.purchase_items WHERE po_id = $1 ORDER BY line_no"),
                                {cafe.purchaseOrder});
    const PurchaseOrderModel po = PurchaseOrderModel::fromMap(note);
    const SupplierModel supplier = SupplierModel::fromMap(row(QStringLiteral("suppliers"), cafe.id(QStringLiteral("SUP"))));
    // Sorted by name, so the `recipes.value(0)` used below is the first recipe alphabetically. On
    // an empty list `value(0)` gives a default recipe, where `at(0)` would be out of range.
    QList<RecipeModel> recipes;
    for (const Json &r :
         queryRows(QStringLiteral("SELECT * FROM public.recipes WHERE store_id = $1 ORDER BY name"), {cafe.store})) {
        // One more query per recipe. The list is declared inside the loop so that each recipe
        // starts with no lines and does not inherit those of the one before; a recipe without
        // ingredients keeps an empty list.
        QList<RecipeIngredientModel> lines;
        for (const Json &i : queryRows(
                 QStringLiteral("SELECT * FROM public.recipe_ingredients WHERE recipe_id = $1 ORDER BY sort_order"),
                 {QString::fromStdString(r.at("id").get<std::string>())}))
            lines << RecipeIngredientModel::fromMap(i, std::nullopt);
        recipes << RecipeModel::fromMap(r, lines);
    }
    // Nine search results with dish names as long as a menu's.
    QList<DishImageResult> dishes;
    // Lengths are mixed on purpose, from "Bạc xỉu" to names of several words, so that short and
    // wrapping captions stand side by side in the picker.
    for (const QString &name :
         {QStringLiteral("Cà phê muối kem phô mai Đà Lạt"), QStringLiteral("Bánh sừng bò bơ Pháp nhân hạnh nhân"),
          QStringLiteral("Trà đào cam sả"), QStringLiteral("Sinh tố bơ sầu riêng cốt dừa"), QStringLiteral("Bạc xỉu"),
          QStringLiteral("Cơm tấm sườn bì chả trứng ốp la"), QStringLiteral("Phở bò tái nạm gầu gân"),
          QStringLiteral("Bún bò Huế"), QStringLiteral("Bánh mì chảo")})
        dishes << DishImageResult{name, QString()};
    // Static because the opener passes its address on after this function has returned; an
    // ordinary local would be gone by then. A static also needs no capture, which is why the
    // lambda lists only `dishes`.
    static const DishImageSearch search;
    return {
        {QStringLiteral("Kho › Ảnh món"), NavTabs::kInventory, QString(),
         [dishes](QWidget *page) { DishImagePicker::open(page, dishes, &search); }},
        {QStringLiteral("Kho › Chọn sản phẩm"), NavTabs::kInventory, QString(),
         [products](QWidget *page) { ProductPickerSheet::open(page, products, {}); }},
        {QStringLiteral("Kho › Thêm danh mục mới"), NavTabs::kInventory, QStringLiteral("Thêm"),
         [this, combo](QWidget *page) {
             // The category dialog is asked for by the product editor, so the editor is opened on
             // the combo first.
             ProductEditorSheet::open(page, StockItem::fromProduct(combo));
             // Calls the editor's own step directly instead of hunting for the control that leads
             // to it. The entry's condition then accepts only the dialog's layer, not the editor
             // beneath.
             if (auto *sheet = openerFinds<ProductEditorSheet>()) sheet->askCustomCategory();
         },
         [](QWidget *layer) { return layer->objectName() == QStringLiteral("dialogLayer"); }},
        {QStringLiteral("Kho › Sửa phiếu nhập"), NavTabs::kInventory, QStringLiteral("Lưu"),
         [this, po](QWidget *) {
             // Each run builds its own detail page from the captured note, as the edit sheet works
             // on a live page and not on the note alone.
             auto *detail = new PoDetailScreen(po);
             pushPage(detail);
             // Comes after `pushPage` has waited for the page, so the sheet opens over a shown
             // page. The condition looks for the `PoEditSheet` because the detail page is itself
             // on the navigator by then.
             PoEditSheet::open(QPointer<PoDetailScreen>(detail));
         },
         [](QWidget *layer) { return layer->findChild<PoEditSheet *>() != nullptr; }},
        {QStringLiteral("Kho › Huỷ phiếu nhập?"), NavTabs::kInventory, QStringLiteral("Huỷ phiếu"),
         [this, po](QWidget *) {
             auto *detail = new PoDetailScreen(po);
             pushPage(detail);
             // Opened from the shown page, like the edit sheet above. The condition goes by the
             // name `dialogLayer`, which tells the question apart from the detail page below it.
             detail->confirmCancel();
         },
         [](QWidget *layer) { return layer->objectName() == QStringLiteral("dialogLayer"); }},
        {QStringLiteral("Kho › Nhà cung cấp mới"), NavTabs::kInventory, QString(),
         [this](QWidget *) { pushPage(new SupplierFormScreen); }},
        {QStringLiteral("Kho › Sửa nhà cung cấp"), NavTabs::kInventory, QString(),
         [this, supplier](QWidget *) { pushPage(new SupplierFormScreen(supplier)); }},
        {QStringLiteral("Kho CN › Công thức"), NavTabs::kRecipes, QString(),
         [this, recipes](QWidget *) { pushPage(new RecipeDetailScreen(recipes.value(0), 45000)); }},
        {QStringLiteral("Kho CN › Công thức mới"), NavTabs::kRecipes, QString(),
         [this](QWidget *) { pushPage(new RecipeFormScreen()); }},
        {QStringLiteral("Kho CN › Sửa công thức"), NavTabs::kRecipes, QString(),
         [this, recipes](QWidget *) { pushPage(new RecipeFormScreen(recipes.value(0))); }},
        {QStringLiteral("Kho CN › Hao phí là gì"), NavTabs::kRecipes, QStringLiteral("Đã hiểu"),
         [this, recipes](QWidget *) {
             // The help button sits on the recipe form, so the form is pushed first and must be
             // the top route, the only place `clickNamed` searches.
             pushPage(new RecipeFormScreen(recipes.value(0)));
             clickNamed(QStringLiteral("lineWasteHelp"));
         },
         [](QWidget *layer) { return layer->findChild<QWidget *>(QStringLiteral("wasteHelp")) != nullptr; }},
        {QStringLiteral("Kho CN › Lệnh sản xuất"), NavTabs::kRecipes, QString(),
         [this](QWidget *) {
             // What is pushed is the wrapper returned by `pageWithBar`, not the
             // `ProductionOrderScreen` inside it. `pushPage` compares the current route with the
             // widget it was given, so it has to be handed the wrapper.
             pushPage(khopro::pageWithBar(QStringLiteral("Lệnh sản xuất"), new ProductionOrderScreen,
                                  QStringLiteral("productionPage")));
         }},
        {QStringLiteral("Kho CN › Nguyên liệu"), NavTabs::kRecipes, QString(),
         [this](QWidget *) {
             pushPage(khopro::pageWithBar(QStringLiteral("Nguyên liệu"), new IngredientListScreen,
                                  QStringLiteral("ingredientPage")));
         }},
    };
}

// Builds the staff list, a payslip joined with its period, and the ops logs with their templates,
// then lists the staff, time clock, payroll and ops openers. The order matters: the period is
// copied into the payslip, and the payslip gives the staff group its name.
QList<Opener> MoreSheetsFit::peopleAndOps() {
    QList<StaffMember> members;
    // The display name comes from the account, so the two tables are joined; a member without an
    // account row would not be in the list.
    for (const Json &m : queryRows(QStringLiteral("SELECT m.user_id, a.display_name, m.role FROM public.store_members m"
                                                  " JOIN public.user_accounts a ON a.id = m.user_id"
                                                  " WHERE m.store_id = $1 ORDER BY a.display_name"),
                                   {cafe.store})) {
        // Only id, name and role are set, the other fields keep their defaults. `at` and `get`
        // throw on a missing or null value, so a broken row stops the test here and does not turn
        // up as a blank line in the picker.
        StaffMember s;
        s.id = QString::fromStdString(m.at("user_id").get<std::string>());
        s.displayName = QString::fromStdString(m.at("display_name").get<std::string>());
        s.role = QString::fromStdString(m.at("role").get<std::string>());
        members << s;
    }
    const tinhluong::PayrollPeriodModel period =
        tinhluong::PayrollPeriodModel::fromMap(row(QStringLiteral("payroll_periods"), cafe.period));
    Json slip = row(QStringLiteral("payroll_records"), cafe.record);
    // Nests the period's name, dates and status inside the record, the shape of a payslip row
    // joined with its period, so that `MyPayslipEntry::fromMap` finds both in one map. It has to
    // happen before that conversion.
    slip["payroll_periods"] = Json{{"name", period.name.toStdString()},
                                   {"from_date", period.fromDate.toStdString()},
                                   {"to_date", period.toDate.toStdString()},
                                   {"status", period.status.toStdString()}};
    const tinhluong::MyPayslipEntry payslip = tinhluong::MyPayslipEntry::fromMap(slip);
    QList<ops::OpsDailyLogModel> logs;
    for (const Json &l : queryRows(QStringLiteral("SELECT * FROM public.ops_daily_logs WHERE store_id = $1"
                                                  " ORDER BY staff_name, status"),
                                   {cafe.store}))
        logs << ops::OpsDailyLogModel::fromMap(l);
    QList<ops::OpsTaskTemplateModel> templates;
    for (const Json &t : queryRows(
             QStringLiteral("SELECT * FROM public.ops_task_templates WHERE store_id = $1 ORDER BY sort_order"),
             {cafe.store}))
        templates << ops::OpsTaskTemplateModel::fromMap(t, {});
    // Puts every log of the store under the payslip's staff member, whoever the log belongs to,
    // which gives the checklist sheet one long list. The name is set before the loop because each
    // entry copies it.
    ops::OpsStaffGroup staffGroup;
    staffGroup.name = payslip.record.staffName;
    for (const ops::OpsDailyLogModel &log : logs) {
        // A log carries only its template's id, so the title is looked up among the templates. The
        // "?" stays when no template matches, for example when a log's template is not in the
        // store's list.
        QString title = QStringLiteral("?");
        for (const ops::OpsTaskTemplateModel &t : templates)
            if (t.id == log.templateId) title = t.title;
        staffGroup.entries << ops::OpsLogEntry{log, staffGroup.name, title};
    }
    // Stands in for saving in both task forms: a coroutine that finishes at once and writes
    // nothing. It captures nothing, so copying it into the openers raises no question of lifetime.
    const auto saveNothing = [](ops::OpsTaskTemplateModel) -> QCoro::Task<> { co_return; };
    return {
        {QStringLiteral("Nhân viên › Chọn nhân viên"), NavTabs::kStaff, QString(),
         [members](QWidget *page) {
             staff::StaffPickerSheet::open(page, members, QColor(0x6366F1), QStringLiteral("Ca chiều tối đông khách nhất"),
                                           {});
         }},
        {QStringLiteral("Nhân viên › Sửa vai trò"), NavTabs::kStaff, QStringLiteral("Lưu"),
         [this](QWidget *page) {
             // The role manager pushes itself, so there is no widget to hand to `pushPage`.
             RoleManagerScreen::pushFrom(QPointer<QWidget>(page));
             // Waits by type instead, until the current route is a `RoleManagerScreen`. The edit
             // button is clicked only if that succeeds; otherwise `clickNamed` would search
             // whatever page is on top and add a second, misleading message.
             if (openerGot(
                     [&] { return qobject_cast<RoleManagerScreen *>(nav->currentRoute()) != nullptr; },
                     [&] { return QStringLiteral("the role manager never showed (top: %1)").arg(nav->currentName()); }))
                 clickNamed(QStringLiteral("editRoleButton"));
         },
         [](QWidget *layer) { return layer->findChild<QWidget *>(QStringLiteral("roleEditSheet")) != nullptr; }},
        {QStringLiteral("Chấm công › Định vị lệch phạm vi"), NavTabs::kTimeClock, QString(),
         [](QWidget *page) { chamcong::ClockActions::askOutsideFence(QPointer<QWidget>(page), 12345.6, 100); }},
        {QStringLiteral("Chấm công › Xác nhận ra ca"), NavTabs::kTimeClock, QString(),
         [](QWidget *page) { chamcong::ClockActions::confirmClockOut(QPointer<QWidget>(page)); }},
        {QStringLiteral("Tính lương › Thêm khoản"), NavTabs::kPayroll, QString(),
         [this](QWidget *page) { tinhluong::AddItemSheet::open(page, cafe.record, {}); }},
        {QStringLiteral("Tính lương › Chi tiết ca"), NavTabs::kPayroll, QString(),
         [payslip, period](QWidget *page) {
             // The sheet is given a person and a span of days, not a payroll record, so the user
             // comes from the payslip and the dates from the period that was copied into it.
             tinhluong::ShiftDetailSheet::open(page, payslip.record.userId, payslip.record.staffName, period.fromDate,
                                               period.toDate);
         }},
        {QStringLiteral("Tính lương › Phiếu lương của tôi"), NavTabs::kPayroll, QString(),
         [payslip](QWidget *page) { tinhluong::PayslipDetailSheet::open(page, payslip); }},
        {QStringLiteral("Tính lương › Phiếu lương nhân viên"), NavTabs::kPayroll, QString(),
         [payslip](QWidget *page) { tinhluong::ManagerPayslipSheet::open(page, payslip); }},
        {QStringLiteral("Tính lương › Trả lương"), NavTabs::kPayroll, QString(),
         [payslip](QWidget *page) { tinhluong::PaySheet::choose(page, payslip.record.staffName); }},
        {QStringLiteral("Tính lương › Phiếu lương của tôi (trang)"), NavTabs::kPayroll, QString(),
         [this](QWidget *) { pushPage(new tinhluong::MyPayslipScreen); }},
        {QStringLiteral("Tính lương › Xem PDF"), NavTabs::kPayroll, QString(),
         [this, payslip, period](QWidget *) {
             // The PDF is made when the opener runs, not when the list is built, so a run that
             // does not reach this entry does not pay for it.
             pushPage(new tinhluong::PdfPreviewScreen(QStringLiteral("Phiếu Lương ") + payslip.record.staffName,
                                                      period.name, onePagePdf(), QStringLiteral("phieu_luong.pdf")));
         }},
        {QStringLiteral("Tính lương › Trả lời khiếu nại"), NavTabs::kPayroll, QStringLiteral("Gửi"),
         [payslip](QWidget *page) {
             // A manager's tile of an open dispute on the page (not shown), whose "Trả lời" opens the dialog.
             const Json dispute{{"id", "dispute-fit"},
                                {"record_id", payslip.record.id.toStdString()},
                                {"field", "deduction"},
                                {"status", "open"},
                                {"message", "Em đi làm đủ 26 ngày nhưng bị trừ 1.234.567 đ tiền đi muộn, nhờ anh chị "
                                            "xem lại bảng chấm công giúp em"},
                                {"created_at", QDateTime::currentDateTime().toString(Qt::ISODate).toStdString()}};
             // The reply dialog is started by a dispute tile, so one is built by hand from the
             // JSON above, with the current time as its creation time. No dispute row is needed in
             // the database.
             auto *tile = new tinhluong::DisputeTile(dispute, {}, page);
             // An explicit hide is needed: a child that was never hidden by a call is shown along
             // with its parent the next time the parent is shown, and the tile would then lie over
             // the page being checked.
             tile->hide();
             tile->_showReply();
             // Deletion waits for the event loop, so the tile is still whole while the call above
             // returns. Without it a hidden tile would stay on the page for as long as the page
             // lives.
             tile->deleteLater(); // the dialog lives on the navigator
         }},
        {QStringLiteral("Vận hành › Checklist"), NavTabs::kOps, QString(),
         [staffGroup](QWidget *page) { ops::ChecklistSheet::show(page, staffGroup); }},
        {QStringLiteral("Vận hành › Công việc mới"), NavTabs::kOps, QStringLiteral("Lưu công việc"),
         [saveNothing](QWidget *page) {
             platform::ui::SheetOptions options;
             options.scrollControlled = true;
             options.transparentBackground = true;
             // `std::nullopt` means there is no template to edit, which makes this the form for a
             // new task.
             platform::ui::showBottomSheet(page, new ops::TemplateFormSheet(std::nullopt, saveNothing), options);
         },
         [](QWidget *layer) {
             // The form's lists arrive after it opens. Checking before `listsLoaded()` would
             // measure a form that is still going to change its size.
             auto *form = layer->findChild<ops::TemplateFormSheet *>();
             return form && form->listsLoaded();
         }},
        {QStringLiteral("Vận hành › Sửa công việc"), NavTabs::kOps, QStringLiteral("Lưu công việc"),
         [saveNothing, templates](QWidget *page) {
             platform::ui::SheetOptions options;
             options.scrollControlled = true;
             options.transparentBackground = true;
             // Takes the first template by `sort_order`. The argument is a model and not an empty
             // optional, so the form opens for editing even if the list were empty, then with a
             // default template.
             platform::ui::showBottomSheet(page, new ops::TemplateFormSheet(templates.value(0), saveNothing), options);
         },
         [](QWidget *layer) {
             auto *form = layer->findChild<ops::TemplateFormSheet *>();
             return form && form->listsLoaded();
         }},
        {QStringLiteral("Vận hành › Bàn giao ca"), NavTabs::kOps, QString(),
         [logs](QWidget *page) {
             // `transparentBackground` is left at its default here, unlike for the task forms
             // above.
             platform::ui::SheetOptions options;
             options.scrollControlled = true;
             platform::ui::showBottomSheet(page, new ops::HandoverSheet(logs), options);
         }},
        {QStringLiteral("Vận hành › Ghi chú sự cố"), NavTabs::kOps, QStringLiteral("Hoàn thành"),
         [](QWidget *page) { ops::NoteDialog::ask(page); }},
    };
}

// The openers of the dashboard, settings, reports and printing, the longest of the four lists and
// the one that two tests share through `runGroup`'s filter. Its data is made up in memory apart
// from the café's own ids and names, so it runs no query itself.
QList<Opener> MoreSheetsFit::shellSettingsAndPrinting() {
    // A kitchen ticket with names long enough to wrap. One item has an extra text and the other
    // `std::nullopt`, and they end in different station keys, so the preview meets both forms.
    bill_printer::BillData ticket;
    ticket.shopName = cafe.storeName;
    ticket.code = QStringLiteral("Bep-12");
    ticket.tableLabel = QStringLiteral("Bàn dài gia đình mười hai người");
    ticket.zoneLabel = QStringLiteral("Sân vườn tầng trệt phía sau");
    ticket.staffName = cafe.ownerName;
    ticket.items = {{QStringLiteral("Combo tiệc cưới trọn gói năm trăm khách mời"), 2, 0,
                     QStringLiteral("Trang trí hoa hồng trắng"), QStringLiteral("bep_nong")},
                    {QStringLiteral("Cà phê muối kem phô mai Đà Lạt size lớn đặc biệt"), 12, 0, std::nullopt,
                     QStringLiteral("bep_bar")}};
    // A cancelled table with long names and a long reason. The figures agree: 1 × 1234567890 is
    // the line total and also the amount. Change them together; a quantity of 2 would need
    // 2469135780 in both.
    VoidLogRow voided;
    voided.id = QStringLiteral("void-1");
    voided.createdAt = QDateTime::currentDateTime().toString(Qt::ISODate);
    voided.voidType = QStringLiteral("void_table");
    voided.label = QStringLiteral("Bàn dài gia đình mười hai người · Sân vườn tầng trệt phía sau");
    voided.requestedBy = QStringLiteral("Lê Thị Thu Hương Ngọc Diễm Xuân");
    voided.approvedBy = QStringLiteral("Trần Hoàng Bảo Ngọc Quỳnh Anh");
    voided.reason = QStringLiteral("Khách đổi ý sau khi bếp đã làm xong, món đã chế biến phải huỷ bỏ");
    voided.amount = 1234567890;
    VoidItem item;
    item.name = QStringLiteral("Combo tiệc cưới trọn gói năm trăm khách mời");
    item.quantity = 1;
    item.unitPrice = 1234567890;
    item.lineTotal = 1234567890;
    item.deductedAsLoss = true;
    voided.items = {item};
    return {
        {QStringLiteral("Tổng quan › Hàng sắp hết"), NavTabs::kDashboard, QString(),
         [](QWidget *page) {
             // `findChild` looks at descendants only, so the page itself is tried first in case it
             // is the dashboard, and its children after that.
             auto *home = qobject_cast<dashboard::DashboardScreen *>(page);
             if (!home) home = page->findChild<dashboard::DashboardScreen *>();
             if (home) home->showLowStock();
         }},
        {QStringLiteral("Tổng quan › Chọn lối tắt"), NavTabs::kDashboard, QString(),
         [](QWidget *page) {
             // The slot picker belongs to the shell, which is an ancestor of the page, so the
             // parents are climbed until one is a `MainShell`. The `return` of a void call ends
             // the loop at that shell; if none is met, nothing opens.
             for (QWidget *p = page; p; p = p->parentWidget())
                 if (auto *shell = qobject_cast<MainShell *>(p)) return shell->_showSlotPicker(0);
         }},
        {QStringLiteral("Tổng quan › Tamu"), NavTabs::kDashboard, QString(),
         [](QWidget *page) {
             for (QWidget *p = page; p; p = p->parentWidget())
                 if (auto *shell = qobject_cast<MainShell *>(p)) return shell->_showTamuSheet();
         }},
        {QStringLiteral("Tổng quan › Bỏ module"), NavTabs::kDashboard, QString(),
         [](QWidget *page) {
             // Asks the section itself to remove the module, so the question appears without first
             // bringing the home page into an editing state.
             if (auto *modules = page->findChild<dashboard::ModuleSection *>())
                 modules->_removeModule(QStringLiteral("pos"));
         }},
        {QStringLiteral("Tổng quan › Chọn quán"), NavTabs::kDashboard, QString(),
         [this](QWidget *) {
             // The owner's café and a branch where they hold a long custom role (its badge).
             StorePickerArgs args;
             args.userId = cafe.owner;
             args.name = cafe.ownerName;
             // Two stores with different roles, so that the short "owner" and a role of several
             // words appear in one list. The branch exists only here: its id is plain text, not
             // one from the database.
             args.stores = {{cafe.store, cafe.storeName, QStringLiteral("VL-FIT1"), QStringLiteral("owner"), true},
                            {QStringLiteral("branch"), QStringLiteral("Cà Phê Sân Vườn Hoa Sữa – Chi nhánh Thủ Đức"),
                             QStringLiteral("VL-FIT2"), QStringLiteral("Pha chế trưởng ca tối cuối tuần"), false}};
             pushPage(new StorePickerScreen(args));
         }},
        {QStringLiteral("Tổng quan › Thêm module"), NavTabs::kDashboard, QString(),
         [this](QWidget *) {
             pushPage(new ModulePickerScreen({QStringLiteral("pos"), QStringLiteral("table")}));
         }},
        {QStringLiteral("Tổng quan › Đăng nhập"), NavTabs::kDashboard, QString(),
         [this](QWidget *) {
             pushPage(new AuthScreen(nullptr, {QStringLiteral("Phiên đăng nhập đã hết hạn, vui lòng đăng nhập lại để "
                                                              "tiếp tục bán hàng"),
                                               {}}));
         }},
        {QStringLiteral("Tổng quan › Thiết lập quán"), NavTabs::kDashboard, QString(),
         [this](QWidget *) { pushPage(new OnboardingScreen); }},
        {QStringLiteral("Tổng quan › Tạo quán mới"), NavTabs::kDashboard, QString(),
         [](QWidget *page) { showCreateStoreSheet(page); }},
        {QStringLiteral("Tổng quan › Tham gia quán"), NavTabs::kDashboard, QString(),
         [](QWidget *page) { showJoinStoreSheet(page); }},
        {QStringLiteral("Tổng quan › Chọn ngày"), NavTabs::kDashboard, QStringLiteral("Đồng ý"),
         [](QWidget *page) { platform::ui::showDatePicker(page, {.initialDate = QDate(2026, 12, 31)}); }},
        {QStringLiteral("Tổng quan › Chọn giờ"), NavTabs::kDashboard, QStringLiteral("Đồng ý"),
         [](QWidget *page) { platform::ui::showTimePicker(page, {.initialTime = QTime(23, 59)}); }},
        {QStringLiteral("Tổng quan › Chọn khoảng ngày"), NavTabs::kDashboard, QString(),
         [](QWidget *page) {
             // Fixed dates keep the calendar the same whatever the day of the run. The range
             // crosses a month's end: three days of November and 31 of December, 34 in all, so the
             // picker has to mark it in two months.
             platform::ui::showDateRangePicker(
                 page, {.initialRange = platform::ui::DateRange{QDate(2026, 11, 28), QDate(2026, 12, 31)}});
         }},
        {QStringLiteral("Cài đặt › Tên quán"), NavTabs::kSettings, QString(),
         [this](QWidget *page) {
             platform::ui::SheetOptions o;
             o.scrollControlled = true;
             o.transparentBackground = true;
             // Starts from the café's present name, so the field is filled and not blank.
             platform::ui::showBottomSheet(page, new settings::EditShopSheet(cafe.storeName), o);
         }},
        {QStringLiteral("Cài đặt › Đặt mã PIN"), NavTabs::kSettings, QString(),
         [](QWidget *page) {
             platform::ui::SheetOptions o;
             o.scrollControlled = true;
             o.transparentBackground = true;
             // The PIN screen is a full page used as a sheet, and the only sheet in this list that
             // sets its height factor.
             o.heightFactor = 0.92;
             platform::ui::showBottomSheet(page, new PinLockScreen(PinMode::set), o);
         }},
        {QStringLiteral("Cài đặt › Đổi mã PIN"), NavTabs::kSettings, QString(),
         [](QWidget *page) { tapTile(page, QStringLiteral("changePinTile")); }},
        {QStringLiteral("Cài đặt › Sửa email khôi phục"), NavTabs::kSettings, QStringLiteral("Lưu"),
         [](QWidget *page) { tapTile(page, QStringLiteral("recoveryEmailTile")); }},
        {QStringLiteral("Cài đặt › PIN nhanh"), NavTabs::kSettings, QString(),
         [](QWidget *page) { tapTile(page, QStringLiteral("quickPinTile")); }},
        {QStringLiteral("Cài đặt › Quên mã PIN"), NavTabs::kSettings, QString(),
         [this](QWidget *) { pushPage(new ForgotPinScreen); }},
        {QStringLiteral("Cài đặt › Cập nhật bắt buộc"), NavTabs::kSettings, QString(),
         [](QWidget *page) {
             // Calls the dialog directly with notes and versions written here, so it appears
             // whether or not an update exists. The two line breaks make three lines of notes.
             UpdateCheckerService::_showUpdateDialog(
                 page,
                 QStringLiteral("• Sửa lỗi in hoá đơn khi mất kết nối máy in quầy\n• Bếp hiển thị món huỷ rõ hơn\n"
                                "• Báo cáo doanh thu theo khu vực bàn"),
                 QStringLiteral("1.23.456"), QStringLiteral("http://127.0.0.1/velico.zip"), true,
                 QStringLiteral("1.24.0"));
         }},
        {QStringLiteral("Báo cáo › Chi tiết huỷ"), NavTabs::kReports, QString(),
         [voided](QWidget *page) { VoidAuditTab::showDetails(page, voided); }},
        {QStringLiteral("Máy in › Cấu hình trạm in"), NavTabs::kSettings, QString(),
         [this](QWidget *) { pushPage(new bill_printer::PrinterSettingsScreen); }},
        {QStringLiteral("Máy in › Thiết kế hoá đơn"), NavTabs::kSettings, QString(),
         [this](QWidget *) { pushPage(new bill_printer::BillDesignerV2); }},
        {QStringLiteral("Máy in › Thêm block"), NavTabs::kSettings, QString(),
         [this](QWidget *) {
             // The sheet for adding a block is reached from the designer's own button, so the
             // designer is pushed first. It is then a layer too, and the condition rules it out by
             // its name; without that the designer itself would be checked in place of the sheet.
             pushPage(new bill_printer::BillDesignerV2);
             clickNamed(QStringLiteral("addBlock"));
         },
         [](QWidget *layer) { return layer->objectName() != QStringLiteral("billDesigner"); }},
        {QStringLiteral("Máy in › Cài đặt block"), NavTabs::kSettings, QString(),
         [this](QWidget *) {
             pushPage(new bill_printer::BillDesignerV2);
             // The number in the name is the block's index, so this opens the settings of the
             // first block. A designer without blocks has no such button, and `clickNamed` then
             // reports it.
             clickNamed(QStringLiteral("blockSettings_0"));
         },
         [](QWidget *layer) { return layer->objectName() != QStringLiteral("billDesigner"); }},
        {QStringLiteral("Máy in › Lịch sử thiết kế"), NavTabs::kSettings, QString(),
         [this](QWidget *) {
             pushPage(new bill_printer::BillDesignerV2);
             // Same route as the two entries above: the button is looked for on the designer, and
             // the layer that counts is the one not named `billDesigner`.
             clickNamed(QStringLiteral("designerHistory"));
         },
         [](QWidget *layer) { return layer->objectName() != QStringLiteral("billDesigner"); }},
        {QStringLiteral("Máy in › Thiết kế bếp nóng"), NavTabs::kSettings, QString(),
         [this](QWidget *) { pushPage(new bill_printer::KitchenTicketDesigner(QStringLiteral("bepNong"))); }},
        {QStringLiteral("Máy in › Mẫu dựng sẵn"), NavTabs::kSettings, QString(),
         [this](QWidget *) { pushPage(new bill_printer::TemplateGalleryScreen); }},
        {QStringLiteral("Máy in › Xem phiếu bếp"), NavTabs::kSettings, QString(),
         [ticket](QWidget *page) { bill_printer::showBillPreview(page, ticket); },
         [](QWidget *layer) {
             // Here the layer itself is the preview, hence a cast and not a search among children.
             // An error counts as finished as well as a ready preview, so a ticket that cannot be
             // rendered ends the wait and the screen is checked with its message.
             auto *preview = qobject_cast<bill_printer::BillPreviewScreen *>(layer);
             return preview && (preview->isReady() || !preview->error().isEmpty());
         }},
    };
}

} // namespace sheetfit

using sheetfit::MoreSheetsFit;

// Passes no `printing` argument, so the filter is skipped and the whole list runs. Each test gets
// a new fixture and with it a shell of its own.
TEST_F(MoreSheetsFit, CounterAndTableSheetsReadWhole) { runGroup(&MoreSheetsFit::counterAndTables); }

// Takes the list whole, including the entries that push a page before opening their sheet.
TEST_F(MoreSheetsFit, StockAndRecipeSheetsAndPagesReadWhole) { runGroup(&MoreSheetsFit::stockAndRecipes); }

// The dispute, checklist and form entries use data made in the builder, so this group needs its
// payroll period, record and ops rows to be present before it starts.
TEST_F(MoreSheetsFit, StaffPayrollTimeClockAndOpsSheetsReadWhole) { runGroup(&MoreSheetsFit::peopleAndOps); }

// In the windows of laptops maximised under a taskbar (and dialogs at 800×600, sheets and dialogs in the low
// windows): actions in view, no outer scroll bar.
TEST_F(MoreSheetsFit, SheetsAndDialogsKeepTheirActionsInViewAtTheLaptopsSizes) {
    // Set before the shell is opened and before any opener runs, so the whole test works under the
    // same setting.
    laptops = true;
    MainShell *shell = openOwnersShell();
    ASSERT_TRUE(shell);
    // Joins the four lists and runs them in one shell. `runGroup` is not used because it takes a
    // single builder; as nothing is filtered here, the printing entries are included.
    runOpeners(shell, counterAndTables() + stockAndRecipes() + peopleAndOps() + shellSettingsAndPrinting());
    expectNoFailures();
}

// `false` keeps what does not start with the printing prefix. Together with the test below it
// covers the list once, so an entry added to the builder lands in exactly one of the two by its
// name.
TEST_F(MoreSheetsFit, HomeSettingsAndReportsSheetsAndPagesReadWhole) {
    runGroup(&MoreSheetsFit::shellSettingsAndPrinting, false);
}

// The other half of the same list, split off so that the designers, the gallery and the previews
// run as a test of their own.
TEST_F(MoreSheetsFit, PrintingSheetsAndPagesReadWhole) { runGroup(&MoreSheetsFit::shellSettingsAndPrinting, true); }
