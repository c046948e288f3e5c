// The voucher screen (access, list, form rules, switch, delete) and the recent orders sheet offscreen.
#include "PosScreenFixture.h"

#include "modules/pos/PosText.h"
#include "modules/pos/screens/CouponFormSheet.h"
#include "modules/pos/screens/DiscountManagementScreen.h"
#include "modules/pos/screens/RecentOrdersSheet.h"
#include "platform/ui/Dialogs.h"
#include "shared/widgets/ToggleSwitch.h"

#include <QLabel>
#include <QRadioButton>

using namespace app;
using namespace app::pos;
using namespace posscreen;
using testsupport::waitUntil;

namespace {

// Both the voucher and the recent orders tests run on this fixture. A test puts rows in the fake
// back end, drives a real screen or sheet in the fixture's window, then checks the widgets and the
// requests that `sent` recorded. Loads and saves finish asynchronously, so a check on their result
// has to come after a `waitUntil`, `opened` or `closed`.
class Vouchers : public PosScreenTest {
protected:
    DiscountManagementScreen *open() {
        auto *screen = new DiscountManagementScreen;
        window.nav->push(screen);
        return screen;
    }
};

// Builds a voucher as the back end would return it. `end_date` is left out, not set to null, when
// no date is given. The value 12.5 has a fraction on purpose: the list test expects it to be shown
// as 12%.
Json couponRow(const char *id, const char *code, bool active, const char *endDate = nullptr) {
    Json c = {{"id", id},
              {"store_id", kStore.toStdString()},
              {"code", code},
              {"discount_type", "percent"},
              {"value", 12.5},
              {"min_order_amount", 50000},
              {"max_discount_amount", 20000},
              {"is_active", active},
              {"description", "Giờ vàng"},
              {"created_at", "2026-03-01T00:00:00+00:00"}};
    if (endDate) c["end_date"] = endDate;
    return c;
}

// A completed order row. A null customer or note leaves its key out, so the sheet also meets rows
// that lack those fields.
Json orderRow(const char *id, const char *number, const char *createdAt, double total, const char *method,
              const char *customer = nullptr, const char *note = nullptr) {
    Json o = {{"id", id},
              {"store_id", kStore.toStdString()},
              {"order_number", number},
              {"status", "completed"},
              {"created_at", createdAt},
              {"total_amount", total},
              {"payment_method", method}};
    if (customer) o["customer_name"] = customer;
    if (note) o["note"] = note;
    return o;
}

} // namespace

TEST(PosText, MoneyAndManagerRules) {
    // `_fmtV` groups thousands with commas and puts a plain space before the đ, while
    // `voucherMoney` groups with dots and uses a no-break space. The two are not interchangeable
    // in expected texts.
    EXPECT_EQ(_fmtV(45000), QStringLiteral("45,000 đ"));
    EXPECT_EQ(_fmtV(2500000), QStringLiteral("2,500,000 đ"));
    EXPECT_EQ(_fmtV(500), QStringLiteral("500 đ"));
    EXPECT_EQ(_fmtV(-1234), QStringLiteral("-1,234 đ"));
    EXPECT_EQ(voucherMoney(50000), QString::fromUtf8("50.000\u00A0đ"));
    // The owner flag alone is enough, whatever the role (cashier with the flag passes), but the
    // role text "owner" without the flag is not. The English role must match in lower case, so
    // "Manager" fails, while the Vietnamese one passes as "Quản Lý" here and as "quản lý" in the
    // list test.
    const struct {
        const char *role;
        bool owner, manager;
    } cases[] = {{"owner", false, false},    {"manager", false, true},  {"Quản Lý", false, true},
                 {"Manager", false, false}, {"cashier", false, false}, {"cashier", true, true}};
    for (const auto &c : cases) {
        SessionData s;
        s.role = QString::fromUtf8(c.role);
        s.isOwner = c.owner;
        EXPECT_EQ(isManager(s), c.manager) << c.role;
    }
    EXPECT_FALSE(isManager(std::nullopt));
}

TEST_F(Vouchers, OnlyManagersSeeTheListAndItsStates) {
    // The capital M matters: this spelling is not a manager role, so the screen opens locked.
    signIn(QStringLiteral("Manager"), false);
    DiscountManagementScreen *screen = open();
    EXPECT_TRUE(screen->isLocked());
    shot(QStringLiteral("voucher_lock"));

    data().coupons =
        Json::array({couponRow("c1", "GIOVANG", true, "2099-01-01T16:59:00+00:00"),
                     couponRow("c2", "TET", true, "2020-01-01T00:00:00+00:00"), couponRow("c3", "NGHI", false)});
    // Only the third voucher loses its cap, which is why its card must have no `couponCap` label
    // further down.
    data().coupons[2]["max_discount_amount"] = nullptr;
    // The session changes under a screen that is already open; it has to unlock without being
    // pushed again.
    signIn(QString::fromUtf8("quản lý"), false);
    EXPECT_FALSE(screen->isLocked());
    screen->_loadCoupons();
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
    // Cards flagged `discarded` can still be found among the screen's children, so they are
    // skipped; counting them would break the size check and shift the indexes used below.
    QList<QWidget *> cards;
    for (QWidget *c : screen->findChildren<QWidget *>(QStringLiteral("couponCard")))
        if (!c->property("discarded").toBool()) cards << c;
    ASSERT_EQ(cards.size(), 3);
    EXPECT_TRUE(cards[0]->property("live").toBool());
    EXPECT_FALSE(cards[1]->property("live").toBool()); // expired while switched on
    EXPECT_FALSE(cards[2]->property("live").toBool());
    // The fraction is dropped for display: 12.5 reads 12%.
    EXPECT_EQ(cards[0]->findChild<QLabel *>(QStringLiteral("couponDiscount"))->text(), QString::fromUtf8("Giảm 12%"));
    EXPECT_EQ(cards[0]->findChild<QLabel *>(QStringLiteral("couponCap"))->text(),
              QString::fromUtf8(" (Tối đa 20.000\u00A0đ)"));
    // The stored 16:59 UTC is shown as local time seven hours ahead, 23:59 on the same day. The
    // expected text therefore holds only where local time is UTC+7.
    EXPECT_EQ(cards[0]->findChild<QLabel *>(QStringLiteral("couponEnd"))->text(),
              QString::fromUtf8("Hạn dùng: 01/01/2099 23:59"));
    EXPECT_EQ(cards[2]->findChild<QLabel *>(QStringLiteral("couponCap")), nullptr);
    shot(QStringLiteral("voucher_list"));

    // The switch writes the whole voucher with the new state and reads the list again.
    tap(cards[0]->findChild<ToggleSwitch *>(QStringLiteral("couponSwitch")));
    // Load, write and reload make three requests. Checking only that the last one is a GET would
    // pass at once on the first load, before the switch has written anything.
    ASSERT_TRUE(waitUntil([&] {
        return !sent(QStringLiteral("/coupons")).isEmpty() && sent(QStringLiteral("/coupons")).last().method == "GET" &&
               sent(QStringLiteral("/coupons")).size() >= 3;
    }));
    const auto upserts = [&] {
        QList<testsupport::Recorded> out;
        for (const auto &r : sent(QStringLiteral("/coupons")))
            if (r.method == "POST") out << r;
        return out;
    };
    ASSERT_EQ(upserts().size(), 1);
    const Json written = upserts()[0].json();
    // The id goes along with the write, so the existing voucher is changed and no second one is
    // made.
    EXPECT_EQ(written["id"], "c1");
    EXPECT_EQ(written["is_active"], false);
    // Same instant as the row's "+00:00" text, now written with milliseconds and a Z.
    EXPECT_EQ(written["end_date"], "2099-01-01T16:59:00.000Z");

    // Deleting asks; tapping outside or "Hủy" deletes nothing.
    screen->_confirmDelete(CouponModel::fromMap(data().coupons[1]));
    auto *dialog = opened<platform::ui::AlertDialog>();
    EXPECT_EQ(dialog->messageLabel()->text(), QString::fromUtf8("Bạn có chắc chắn muốn xóa mã \"TET\" không?"));
    // The button is found by its label, so a change to the dialog's wording must be made here too,
    // or nothing is tapped and the wait below times out.
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->text() == QString::fromUtf8("Xóa")) tap(b);
    ASSERT_TRUE(waitUntil([&] {
        for (const auto &r : sent(QStringLiteral("/coupons")))
            if (r.method == "DELETE") return true;
        return false;
    }));
}

// Calls the entry rules directly, without opening the form. An order's note carries the code
// inside a bracketed tag, as in "[Voucher: SALE10]", and codes with a space or a bracket are
// refused.
TEST_F(Vouchers, TheFormRefusesWhatTheTagAndTheRulesCannotCarry) {
    // Each row breaks one rule, apart from the last two, which pass with an empty error. A value
    // of "0" counts as not filled in and gets that message, not the percent range one that 101
    // gets. A comma is accepted as the decimal mark and dots as thousands marks, and a lower-case
    // code passes because it is upper-cased when the voucher is built.
    const struct {
        const char *code, *type, *value, *minimum, *cap;
        QString error;
    } cases[] = {
        {"", "percent", "10", "0", "", QString::fromUtf8("Vui lòng nhập đầy đủ thông tin")},
        {"SALE", "percent", "", "0", "", QString::fromUtf8("Vui lòng nhập đầy đủ thông tin")},
        {"SALE", "percent", "0", "0", "", QString::fromUtf8("Vui lòng nhập đầy đủ thông tin")},
        {"SALE", "fixed", "-5000", "0", "", QString::fromUtf8("Mức giảm không hợp lệ")},
        {"SA LE", "percent", "10", "0", "",
         QString::fromUtf8("Mã voucher chỉ gồm chữ A–Z, số 0–9, dấu - và _ (viết liền, không dấu)")},
        {"GIẢM]", "percent", "10", "0", "",
         QString::fromUtf8("Mã voucher chỉ gồm chữ A–Z, số 0–9, dấu - và _ (viết liền, không dấu)")},
        {"SALE", "percent", "101", "0", "", QString::fromUtf8("Mức giảm phần trăm phải lớn hơn 0 và không quá 100")},
        {"SALE", "percent", "abc", "0", "", QString::fromUtf8("Mức giảm không hợp lệ")},
        {"SALE", "percent", "10", "-1", "", QString::fromUtf8("Đơn tối thiểu không hợp lệ")},
        {"SALE", "percent", "10", "0", "0", QString::fromUtf8("Mức giảm tối đa phải lớn hơn 0 hoặc để trống")},
        {"SALE", "fixed", "nan", "0", "", QString::fromUtf8("Mức giảm không hợp lệ")},
        {"sale-10_a", "percent", "12,5", "50.000", "20.000", QString()},
        {"SALE", "fixed", "25.000", "", "0", QString()}, // a hidden cap is not read
    };
    // The end date is left unset in every case, so a voucher without one is valid.
    for (const auto &c : cases) {
        CouponEntries e;
        e.code = QString::fromUtf8(c.code);
        e.type = QString::fromLatin1(c.type);
        e.value = QString::fromLatin1(c.value);
        e.minimum = QString::fromLatin1(c.minimum);
        e.cap = QString::fromLatin1(c.cap);
        EXPECT_EQ(couponEntriesError(e), c.error) << c.code << " " << c.value;
    }
    CouponEntries e;
    // The blanks and lower case are deliberate: building the voucher trims and upper-cases the
    // code to SALE10.
    e.code = QStringLiteral("  sale10 ");
    e.type = QStringLiteral("fixed");
    e.value = QStringLiteral("25.000");
    e.cap = QStringLiteral("9.000");
    e.endDate = QDateTime(QDate(2026, 12, 31), QTime(23, 59));
    const CouponModel c = couponFromEntries(e, kStore);
    EXPECT_EQ(c.code, QStringLiteral("SALE10"));
    EXPECT_EQ(c.value, 25000);
    EXPECT_EQ(c.maxDiscountAmount, std::nullopt); // fixed: never a cap
    // 23:59 local time becomes 16:59 UTC, again assuming a UTC+7 zone.
    EXPECT_EQ(c.toMap()["end_date"], "2026-12-31T16:59:00.000Z");
}

TEST_F(Vouchers, SavingTheFormCreatesAVoucherOnce) {
    DiscountManagementScreen *screen = open();
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
    EXPECT_NE(named<QLabel>(screen, QStringLiteral("noCoupons")), nullptr);
    tap(screen->addButton());
    auto *form = opened<CouponFormSheet>();
    form->codeField()->setText(QStringLiteral("giovang"));
    form->descriptionField()->setText(QString::fromUtf8("Giờ vàng"));
    form->valueField()->setText(QStringLiteral("15"));
    form->minimumField()->setText(QStringLiteral("100.000"));
    form->capField()->setText(QStringLiteral("30.000"));
    form->setEndDate(QDateTime(QDate(2026, 4, 30), QTime(22, 0)));
    EXPECT_EQ(form->endDateText(), QString::fromUtf8("Hạn dùng: 30/04/2026 22:00"));
    shot(QStringLiteral("voucher_form"));
    // Both calls run before the test waits for anything, so the second arrives while the first
    // save is still pending. If it were not ignored, two POSTs would be counted below.
    form->save();
    form->save(); // busy: ignored
    ASSERT_TRUE(closed<CouponFormSheet>());
    QList<testsupport::Recorded> posts;
    for (const auto &r : sent(QStringLiteral("/coupons")))
        if (r.method == "POST") posts << r;
    ASSERT_EQ(posts.size(), 1);
    const Json row = posts[0].json();
    EXPECT_EQ(row["code"], "GIOVANG");
    EXPECT_EQ(row["min_order_amount"], 100000);
    EXPECT_EQ(row["max_discount_amount"], 30000);
    // 22:00 local less seven hours is 15:00 UTC.
    EXPECT_EQ(row["end_date"], "2026-04-30T15:00:00.000Z");
    EXPECT_EQ(row["start_date"], nullptr);
    EXPECT_EQ(row["is_active"], true);
}

TEST_F(Vouchers, RecentOrdersListTodayWithTheManagersTotal) {
    const QDate today = QDate::currentDate();
    // Turns a local time of today into the UTC text the back end stores, so the orders fall on the
    // current day whenever the test runs.
    const auto at = [&](int h, int m) {
        return QDateTime(today, QTime(h, m)).toUTC().toString(Qt::ISODate).toStdString();
    };
    // The rows are deliberately out of time order (8:00, 10:05, 9:30). The sheet shows the newest
    // first, so card 0 is VL-002 and card 1 is VL-003.
    orders->rows = {orderRow("c0000000-0000-4000-8000-000000000001", "VL-001", at(8, 0).c_str(), 45000, "cash"),
                    orderRow("c0000000-0000-4000-8000-000000000002", "VL-002", at(10, 5).c_str(), 999.9, "wallet",
                             "Lan Anh", "Mang đi | [Voucher: SALE10]"),
                    orderRow("c0000000-0000-4000-8000-000000000003", "VL-003", at(9, 30).c_str(), 120000, "transfer")};
    // The two items name their fields differently, `product_name` and `quantity` against `name`
    // and `qty`, and both forms must be read. The quantity 2.5 is shown as 2.
    data().orderItems = Json::parse(
        R"([{"id":"i1","order_id":"c0000000-0000-4000-8000-000000000002","product_name":"Trà đào","quantity":2.5,"subtotal":62500},
                                        {"id":"i2","order_id":"c0000000-0000-4000-8000-000000000002","name":"Bánh","qty":1,"subtotal":15000}])");
    auto *page = new QWidget;
    window.nav->push(page);
    RecentOrdersSheet::open(page);
    auto *sheet = opened<RecentOrdersSheet>();
    ASSERT_TRUE(waitUntil([&] { return sheet->cards().size() == 3; }));
    EXPECT_EQ(sheet->countText(), QString::fromUtf8("3 đơn"));
    // 45000 + 999.9 + 120000 = 165999.9, and the fraction is cut off, not rounded up to 166,000.
    // The single order of 999.9 likewise reads 999.
    EXPECT_EQ(sheet->totalText(), QStringLiteral("165,999 đ"));
    EXPECT_EQ(sheet->cards()[0]->timeText(), QStringLiteral("10:05"));
    EXPECT_EQ(sheet->cards()[0]->findChild<QLabel *>(QStringLiteral("orderTotal"))->text(), QStringLiteral("999 đ"));
    EXPECT_TRUE(sheet->cards()[0]
                    ->findChild<QLabel *>(QStringLiteral("orderMeta"))
                    ->text()
                    .contains(QString::fromUtf8("👛 Ví")));
    EXPECT_TRUE(sheet->cards()[1]
                    ->findChild<QLabel *>(QStringLiteral("orderMeta"))
                    ->text()
                    .contains(QString::fromUtf8("🏦 Chuyển khoản")));

    sheet->toggle(QStringLiteral("c0000000-0000-4000-8000-000000000002"));
    PosOrderCard *open = sheet->cards()[0];
    // The items arrive after the card is expanded. The card is fetched again on each poll, so the
    // wait does not depend on one card object staying alive.
    ASSERT_TRUE(waitUntil([&] { return sheet->cards()[0]->itemTexts().size() == 2; }));
    EXPECT_EQ(sheet->cards()[0]->itemTexts(), (QList<QString>{"2 Trà đào 62,500 đ", "1 Bánh 15,000 đ"}));
    EXPECT_EQ(sheet->cards()[0]->findChild<QLabel *>(QStringLiteral("orderNote"))->text(),
              QString::fromUtf8("Mang đi | [Voucher: SALE10]"));
    (void)open;
    shot(QStringLiteral("pos_recent_orders"));
    // Only one order is expanded at a time: toggling another moves the expansion to it, and
    // toggling that one again leaves none.
    sheet->toggle(QStringLiteral("c0000000-0000-4000-8000-000000000003"));
    EXPECT_EQ(sheet->expanded(), QStringLiteral("c0000000-0000-4000-8000-000000000003"));
    sheet->toggle(QStringLiteral("c0000000-0000-4000-8000-000000000003"));
    EXPECT_EQ(sheet->expanded(), std::nullopt);

    // A cashier sees the count but not the total.
    signIn(QStringLiteral("cashier"), false);
    // The sheet is still open from before the sign-in, so it has to drop the total when the
    // session changes, not only when it is built.
    EXPECT_EQ(sheet->totalText(), QString());
    EXPECT_EQ(sheet->countText(), QString::fromUtf8("3 đơn"));
}

TEST_F(Vouchers, NoOrdersYet) {
    auto *page = new QWidget;
    window.nav->push(page);
    RecentOrdersSheet::open(page);
    auto *sheet = opened<RecentOrdersSheet>();
    // The empty label appears only once the load has finished, so the two checks below see the
    // final state: blank texts, not "0 đơn" or a zero total.
    ASSERT_TRUE(waitUntil([&] { return named<QLabel>(sheet, QStringLiteral("noOrders")) != nullptr; }));
    EXPECT_EQ(sheet->countText(), QString());
    EXPECT_EQ(sheet->totalText(), QString());
}
