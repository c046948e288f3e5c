// The quick-receive sheet offscreen, against a recording server: button and total texts, the supplier
// drop-down, a refusal that keeps the sheet open, and a retry that re-sends the same movement.
#include "core/repositories/KeptSave.h"
#include "modules/kho/providers/KhoProviders.h"
#include "modules/kho/screens/ReceiveStockSheet.h"
#include "platform/ui/Snack.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/HttpRecorder.h"
#include "support/NavigatorWindow.h"
#include "support/Screenshot.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace app;
using platform::state::FutureProvider;
using platform::state::Ref;
using testsupport::Recorded;
using testsupport::Reply;
using testsupport::waitUntil;

namespace {

// Returned with "Bình Minh" ahead of "An Phát", against the alphabet, so a picker that sorted its
// rows would fail the check on row 1. With the "no choice" row at 0, "An Phát" ends up at row 2.
const FutureProvider<QList<SupplierModel>> twoSuppliers(
    [](Ref) -> QCoro::Task<QList<SupplierModel>> {
        SupplierModel b{QStringLiteral("sup-b"), QString::fromUtf8("Bình Minh")};
        SupplierModel a{QStringLiteral("sup-a"), QStringLiteral("An Phát")};
        co_return QList<SupplierModel>{b, a};
    },
    {.name = "twoSuppliers"});

// Completes with an empty list rather than staying pending or failing, so a test can wait until
// loading is over and then check that the picker stays hidden.
const FutureProvider<QList<SupplierModel>>
    noSuppliers([](Ref) -> QCoro::Task<QList<SupplierModel>> { co_return QList<SupplierModel>{}; },
                {.name = "noSuppliers"});

class ReceiveSheet : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before any sheet is opened. The receipt must carry this value, and the retry test
        // reads it back as p_store_id.
        env.fake().prefs["auth_store_id"] = "s1";
        window.show();
        page = new QWidget;
        window.nav->push(page);
    }
    // The override has to be in place before the sheet is created, because the sheet reads
    // suppliersProvider. The function returns void since ASSERT_TRUE cannot be used in one that
    // returns a value. On success `sheet` points at the open sheet for child() and the tests.
    void open(const FutureProvider<QList<SupplierModel>> &suppliers, StockItem item) {
        env.container().overrideWith(suppliersProvider, suppliers);
        openTask(page, std::move(item), &result);
        ASSERT_TRUE(waitUntil([&] { return (sheet = window.findChild<ReceiveStockSheet *>()) != nullptr; }));
    }
    // Runs beside the test instead of blocking it: the coroutine is suspended while the sheet is
    // open and writes *out once the sheet has closed. Context and item are taken as parameters, so
    // they live in the coroutine frame. `out` points at the fixture's `result`, which has to
    // outlive the sheet.
    static QCoro::Task<> openTask(QWidget *context, StockItem item, std::optional<bool> *out) {
        const bool received = co_await ReceiveStockSheet::open(context, std::move(item));
        *out = received;
    }
    // Finds a widget by object name and type, and gives null when either does not match. The names
    // used in these tests are therefore a contract with the sheet: renaming a field there breaks
    // the tests here.
    template <typename T>
    T *child(const char *name) {
        return sheet->findChild<T *>(QString::fromLatin1(name));
    }
    // Clears first, because key clicks are inserted into the text already there. Each key is a
    // separate edit, so the sheet's reactions run on every partial text, as they do for a user. An
    // empty text leaves just the clear.
    void type(const char *field, const QString &text) {
        auto *edit = child<QLineEdit>(field);
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    QPushButton *button() { return child<QPushButton>("confirmButton"); }
    // Both numbers are fractional on purpose: 12.5 must show its decimal in the stock line, while
    // 15400.6 must come out rounded to 15401 in the cost field.
    static StockItem coffee() {
        StockItem i;
        i.id = QStringLiteral("0b0b0b0b-0000-4000-8000-000000000001");
        i.name = QString::fromUtf8("Cà phê hạt");
        i.unit = QStringLiteral("kg");
        i.stockQty = 12.5;
        i.costPrice = 15400.6;
        return i;
    }

    // Must stay above `env`, whose initializer calls server.url(). Members are built in
    // declaration order and destroyed in reverse, so the server also outlives the environment that
    // talks to it.
    testsupport::HttpRecorder server;
    testsupport::AppEnvironment env{
        {.backend = testsupport::Backend::at(server.url()), .theme = true, .instantMotion = true}};
    testsupport::NavigatorWindow window{{420, 860}};
    QWidget *page = nullptr;
    ReceiveStockSheet *sheet = nullptr;
    // Has three states: empty while the sheet is open, false once it closed without a receipt,
    // true once something was received. "Still open" is therefore tested with has_value(), not
    // with the value.
    std::optional<bool> result;
};

} // namespace

TEST_F(ReceiveSheet, ButtonAndTotalFollowWhatIsTypedAndKeepDecimals) {
    open(twoSuppliers, coffee());
    EXPECT_EQ(child<QLabel>("stockInfo")->text(), QString::fromUtf8("Tồn hiện tại: 12.5 kg"));
    EXPECT_EQ(child<QLineEdit>("unitCostField")->text(), QStringLiteral("15401"));
    // Nothing has been typed yet, so this pins the starting quantity of 1.
    EXPECT_EQ(button()->accessibleName(), QString::fromUtf8("Nhập 1 kg"));

    // Comma and point are both decimal separators in the quantity. Zero, empty, letters and a
    // negative number all fall back to the general label and disable the button, so no label ever
    // shows an unusable amount.
    struct Case {
        const char *quantity;
        const char *label;
        bool enabled;
    } cases[] = {{"2,5", "Nhập 2.5 kg", true}, {"2.5", "Nhập 2.5 kg", true}, {"0", "Nhập hàng", false},
                 {"", "Nhập hàng", false},     {"abc", "Nhập hàng", false},  {"-1", "Nhập hàng", false}};
    // The cases run on one sheet without a reset, so going from "2.5" to "0" also checks that the
    // old amount leaves the label and that the button is switched off again.
    for (const Case &c : cases) {
        type("quantityField", QString::fromUtf8(c.quantity));
        EXPECT_EQ(button()->accessibleName(), QString::fromUtf8(c.label)) << c.quantity;
        EXPECT_EQ(button()->isEnabled(), c.enabled) << c.quantity;
    }
    type("quantityField", QStringLiteral("abc"));
    EXPECT_TRUE(child<QLabel>("quantityError")->isVisible());
    EXPECT_EQ(child<QLabel>("quantityError")->text(), QString::fromUtf8("Số lượng không hợp lệ"));

    type("quantityField", QStringLiteral("2,5"));
    // In the cost field the point groups thousands, unlike in the quantity field: "500.000" is
    // 500000, and 2.5 × 500000 gives the 1,250,000 expected below.
    type("unitCostField", QStringLiteral("500.000"));
    auto *total = child<QLabel>("totalBox");
    EXPECT_TRUE(total->isVisible());
    EXPECT_EQ(total->text(), QString::fromUtf8("Tổng tiền: 1,250,000đ"));
    type("unitCostField", QStringLiteral("12a"));
    EXPECT_FALSE(button()->isEnabled()); // a cost that is not a number is never read as 0
    EXPECT_TRUE(child<QLabel>("unitCostError")->isVisible());
    EXPECT_FALSE(total->isVisible());
    type("unitCostField", QString());
    EXPECT_TRUE(button()->isEnabled()); // an empty cost is 0: a receipt without a price
    EXPECT_FALSE(total->isVisible());

    auto *picker = child<QComboBox>("supplierPicker");
    // The suppliers arrive asynchronously, hence the wait. The count of 3 is the two suppliers
    // plus the "no choice" row at the top.
    ASSERT_TRUE(waitUntil([&] { return picker->isVisible() && picker->count() == 3; }));
    EXPECT_EQ(picker->itemText(0), QString::fromUtf8("Không chọn"));
    EXPECT_EQ(picker->itemText(1), QString::fromUtf8("Bình Minh"));
    EXPECT_EQ(picker->placeholderText(), QString::fromUtf8("Chọn NCC (tuỳ chọn)"));
    type("unitCostField", QStringLiteral("500.000"));
    testsupport::saveScreenshot(&window, QStringLiteral("stock_receive_sheet"));
}

TEST_F(ReceiveSheet, NoSuppliersNoDropDown) {
    open(noSuppliers, coffee());
    // Waits for the load to finish first. Without this the checks below could pass just because
    // the suppliers had not arrived yet.
    ASSERT_TRUE(waitUntil([&] { return env.loaded(suppliersProvider); }));
    EXPECT_FALSE(child<QComboBox>("supplierPicker")->isVisible());
    EXPECT_FALSE(child<QLabel>("supplierLabel")->isVisible());
}

// A refusal wrote nothing: the next confirmation takes a new movement id. A server error leaves the outcome
// unknown: the sheet says so and the next confirmation re-sends that id.
TEST_F(ReceiveSheet, ARefusalTakesANewMovementAndAnUnknownOutcomeKeepsIt) {
    QList<Json> calls;
    // Installed before the sheet opens. Requests to other paths get a default reply and are not
    // counted.
    server.onRequest = [&calls](const Recorded &r) {
        if (!r.path.endsWith(QStringLiteral("/rpc/receive_stock"))) return Reply{};
        // Recorded before the size is tested, so the size is the number of this call: the first
        // gets the refusal, the second the 503, any later one succeeds.
        calls << r.json();
        if (calls.size() == 1)
            return Reply::json(Json{{"code", "PT404"}, {"message", "Sản phẩm \"Cà phê hạt\" không có trong quán này"}},
                               404);
        if (calls.size() == 2) return Reply::json(Json{{"code", "XX000"}, {"message", "máy chủ bận"}}, 503);
        return Reply::json(Json{{"applied", true}});
    };
    open(twoSuppliers, coffee());
    auto *picker = child<QComboBox>("supplierPicker");
    ASSERT_TRUE(waitUntil([&] { return picker->count() == 3; }));
    picker->setCurrentIndex(2);
    // QComboBox emits activated for a user's choice but not for setCurrentIndex(), so the signal
    // is sent by hand to stand for picking "An Phát".
    emit picker->activated(2);
    type("quantityField", QStringLiteral("2,5"));
    type("unitCostField", QStringLiteral("20.000"));
    child<QPlainTextEdit>("noteField")->insertPlainText(QString::fromUtf8("Giao sáng"));

    QTest::mouseClick(button(), Qt::LeftButton);
    ASSERT_TRUE(
        waitUntil([&] { return platform::ui::Snack::currentText(&window).startsWith(QStringLiteral("Lỗi: ")); }));
    EXPECT_EQ(platform::ui::Snack::currentText(&window),
              QString::fromUtf8("Lỗi: Sản phẩm \"Cà phê hạt\" không có trong quán này"));
    // The message may appear before the save has fully ended, and the next click must find the
    // sheet idle.
    ASSERT_TRUE(waitUntil([&] { return !sheet->isBusy(); }));
    // The text stays exactly as typed, with its comma, and is not rewritten as "2.5".
    EXPECT_EQ(child<QLineEdit>("quantityField")->text(), QStringLiteral("2,5"));
    EXPECT_FALSE(result.has_value());
    auto *notice = child<QLabel>("saveNotice");
    // The notice is kept for an unknown outcome. A refusal is a known one, so the message alone is
    // enough.
    EXPECT_FALSE(notice->isVisible());
    testsupport::saveScreenshot(&window, QStringLiteral("stock_receive_sheet_error"));

    QTest::mouseClick(button(), Qt::LeftButton);
    // Both conditions are needed: the call is recorded before its answer is handled, and an idle
    // sheet by itself could still be the state from before the click.
    ASSERT_TRUE(waitUntil([&] { return calls.size() == 2 && !sheet->isBusy(); }));
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), app::rows::outcomeUnknownNotice());

    QTest::mouseClick(button(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    ASSERT_EQ(calls.size(), 3);
    // Call 1 was refused, so call 2 has a new id. Call 2 ended in a server error, so call 3
    // repeats its id, which lets the back end recognise a movement it may already hold.
    EXPECT_NE(calls[0]["p_movement_id"], calls[1]["p_movement_id"]);
    EXPECT_EQ(calls[1]["p_movement_id"], calls[2]["p_movement_id"]);
    // Quantity and cost travel as JSON numbers, not as the typed texts: "2,5" becomes 2.5 and
    // "20.000" becomes 20000.
    EXPECT_EQ(calls[2]["p_quantity"], 2.5);
    EXPECT_EQ(calls[2]["p_unit_cost"], 20000);
    EXPECT_EQ(calls[2]["p_supplier_name"], "An Phát");
    EXPECT_EQ(calls[2]["p_note"], "Giao sáng");
    EXPECT_EQ(calls[2]["p_store_id"], "s1");
    EXPECT_EQ(platform::ui::Snack::currentText(&window), QString::fromUtf8("✅ Đã nhập 2.5 kg — Cà phê hạt"));
    testsupport::saveScreenshot(&window, QStringLiteral("stock_receive_sheet_done"));
}

TEST_F(ReceiveSheet, TheCloseButtonClosesWithoutAResult) {
    open(noSuppliers, coffee());
    QTest::mouseClick(child<QWidget>("closeSheet"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    // Other requests may have been made while the sheet was open. What matters is that closing
    // called no rpc path, so nothing was received.
    EXPECT_TRUE(server.requests.isEmpty() ||
                std::none_of(server.requests.begin(), server.requests.end(),
                             [](const Recorded &r) { return r.path.contains(QStringLiteral("rpc")); }));
}
