// The report tabs' pure rules: voucher tags and groups, attendance sums, void rows, stock groups and the finance
// statement.
#include "ReportTestTime.h"
#include "modules/reports/rules/Attendance.h"
#include "modules/reports/rules/FinanceStatement.h"
#include "modules/reports/rules/StockReport.h"
#include "modules/reports/rules/VoidAudit.h"
#include "modules/reports/rules/VoucherReport.h"
#include "platform/errors/AppError.h"

#include <QGeoCoordinate>
#include <gtest/gtest.h>

using namespace app;

// Tests the calculations behind the report tabs on hand-made rows. In most of them JSON rows are
// parsed into models, summed into groups or totals, and then turned into the text a tab shows.
// Absent or null text falls back to a default, while a missing or unreadable time that a
// calculation needs raises an AppError. No state is shared between the tests, and the present time
// is an argument where it counts.
TEST(VoucherRules, TagsAreReadByTheirFirstClosedOccurrence) {
    // Codes are trimmed and put in upper case. No value means that the note has no closed tag; a
    // closed tag with nothing in it still counts as a tag and gives an empty code.
    const struct {
        const char *note;
        std::optional<QString> code;
    } cases[] = {
        {"Khách quen [Voucher: giam10 ]", QStringLiteral("GIAM10")},
        {"[Voucher: A1] rồi [Voucher: B2]", QStringLiteral("A1")},
        {"[Voucher: KHONGDONG", std::nullopt},
        {"[Voucher: ]", QString()},
        {"giảm giá tay", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases) EXPECT_EQ(voucherCode(QString::fromUtf8(c.note)), c.code) << c.note;
}

// "BIG " and "big" become one group of 30000 + 25000 = 55000, which puts it ahead of SMALL with
// 10000 although SMALL comes first in the input.
TEST(VoucherRules, OrdersGroupByCodeWithTheLargestDiscountFirstAndUsesNewestFirst) {
    const QList<Json> orders = {
        {{"id", "aaaaaaaa-1111"}, {"order_number", "VL-1"}, {"discount", 10000}, {"note", "[Voucher: small]"},
         {"created_at", "2025-03-01T02:00:00Z"}, {"staff_name", "Lan"}},
        {{"id", "bbbbbbbb-2222"}, {"order_number", nullptr}, {"discount", 30000}, {"note", "x [Voucher: BIG ]"},
         {"created_at", "2025-03-01T01:00:00Z"}, {"staff_name", nullptr}},
        {{"id", "cccccccc-3333"}, {"order_number", "VL-3"}, {"discount", 25000}, {"note", "[Voucher: big]"},
         {"created_at", "2025-03-02T01:00:00Z"}, {"staff_name", "Hoa"}},
        {{"id", "dddddddd-4444"}, {"order_number", "VL-4"}, {"discount", 5000}, {"note", "giảm tay"},
         {"created_at", "2025-03-02T01:00:00Z"}},
    };
    const VoucherReport r = groupVoucherOrders(orders);
    EXPECT_EQ(r.uses, 3);
    // The order without a tag is left out, so its 5000 is not part of the total.
    EXPECT_DOUBLE_EQ(r.totalDiscount, 65000);
    ASSERT_EQ(r.groups.size(), 2);
    EXPECT_EQ(r.groups[0].code, QStringLiteral("BIG"));
    EXPECT_EQ(r.groups[0].uses, 2);
    EXPECT_DOUBLE_EQ(r.groups[0].totalDiscount, 55000);
    // VL-3 is from 2 March and goes before the order of 1 March, the reverse of the input.
    EXPECT_EQ(r.groups[0].rows[0].orderNumber, QStringLiteral("VL-3"));
    // Without an order number the first eight characters of the id stand in, and a null staff name
    // becomes a general label.
    EXPECT_EQ(r.groups[0].rows[1].orderNumber, QStringLiteral("bbbbbbbb"));
    EXPECT_EQ(r.groups[0].rows[1].staffName, QStringLiteral("Thu ngân"));
    EXPECT_EQ(r.groups[1].code, QStringLiteral("SMALL"));

    // One unreadable time fails the whole report; the row is not dropped quietly, which would make
    // the totals too low.
    const QList<Json> broken = {{{"id", "e"}, {"discount", 1}, {"note", "[Voucher: X]"}, {"created_at", "hôm qua"}}};
    EXPECT_THROW(groupVoucherOrders(broken), platform::AppError);
}

TEST(ReportMoneyText, RoundsHalvesAwayFromZeroWithDotGroups) {
    // The half is rounded up to 1235 before the dot is placed.
    EXPECT_EQ(_fmtVnd(1234.5), QStringLiteral("1.235 đ"));
    EXPECT_EQ(_fmtVnd(-350000), QStringLiteral("-350.000 đ"));
    EXPECT_EQ(_fmtVnd(0), QStringLiteral("0 đ"));
}

TEST(AttendanceRules, HoursCountWholeMinutesAndNeverGoNegative) {
    const QDateTime in = reportLocal(2025, 3, 1, 8);
    // Seconds are cut off before dividing: 59 min 59 s counts as 59 / 60 of an hour. An end before
    // the start gives 0, so it cannot reduce a member's total.
    const struct {
        const char *what;
        QDateTime out;
        double hours;
    } cases[] = {
        {"59 min 59 s", in.addSecs(59 * 60 + 59), 59.0 / 60},
        {"8 h", in.addSecs(8 * 3600), 8},
        {"reversed", in.addSecs(-3600), 0},
        {"same instant", in, 0},
    };
    for (const auto &c : cases) EXPECT_DOUBLE_EQ(shiftHours(in, c.out), c.hours) << c.what;
}

// Uses one removed member and one member with both a finished and an open shift, so each counter
// has a shift that raises it and others that must not.
TEST(AttendanceRules, SumsPerMemberWithPositionsOpenShiftsAndRemovedMembers) {
    const AttendancePlace place{10.0, 106.0, 200};
    // A point exactly 200 m away (as measured the same way) is on site; a little farther is off site.
    const QGeoCoordinate store(10.0, 106.0);
    const QGeoCoordinate edge = store.atDistanceAndAzimuth(200, 90);
    // The projected point may lie a fraction off 200 m when measured back. Taking the measured
    // distance as the radius puts the point exactly on the edge, which shows that the edge counts
    // as on site.
    const double atRadius = QGeoCoordinate(edge.latitude(), edge.longitude()).distanceTo(store);
    const AttendancePlace exact{10.0, 106.0, atRadius};
    EXPECT_FALSE(isOffSite(edge.latitude(), edge.longitude(), exact));
    const QGeoCoordinate far = store.atDistanceAndAzimuth(250, 90);
    EXPECT_TRUE(isOffSite(far.latitude(), far.longitude(), place));
    // Without coordinates for the store there is nothing to measure against, so no shift is called
    // off site.
    EXPECT_FALSE(isOffSite(far.latitude(), far.longitude(), AttendancePlace{std::nullopt, std::nullopt, 200}));

    const QDateTime now = reportLocal(2025, 3, 1, 12);
    QHash<QString, StaffInfo> members;
    // Only u1 is a member; the shift of "gone" must still be counted.
    members.insert(QStringLiteral("u1"), StaffInfo{QStringLiteral("Lan"), QStringLiteral("waiter")});
    QList<AttendanceShift> shifts;
    shifts << AttendanceShift{QStringLiteral("u1"), reportLocal(2025, 3, 1, 8), reportLocal(2025, 3, 1, 10), true,
                          far.latitude(), far.longitude()};
    shifts << AttendanceShift{QStringLiteral("u1"), reportLocal(2025, 3, 1, 11), std::nullopt, false, std::nullopt,
                          std::nullopt};
    shifts << AttendanceShift{QStringLiteral("gone"), reportLocal(2025, 3, 1, 6), reportLocal(2025, 3, 1, 11), false,
                          10.0, 106.0};
    // The open shift is counted up to this time, from 11:00 to 12:00.
    const AttendanceSummary s = summariseAttendance(members, shifts, place, now);
    EXPECT_EQ(s.shifts, 3);
    EXPECT_DOUBLE_EQ(s.hours, 8); // 2 + 1 (open up to noon) + 5
    EXPECT_EQ(s.late, 1);
    EXPECT_EQ(s.offSite, 1);
    ASSERT_EQ(s.rows.size(), 2);
    // A user missing from the members is shown by id under an anonymous label, so their 5 hours
    // stay in the sum.
    EXPECT_EQ(s.rows[0].name, QStringLiteral("Ẩn danh (gone)"));
    EXPECT_EQ(s.rows[0].role, QStringLiteral("staff"));
    EXPECT_EQ(s.rows[1].name, QStringLiteral("Lan"));
    EXPECT_EQ(s.rows[1].shifts, 2);
    // A shift without coordinates is counted here and not as off site.
    EXPECT_EQ(s.rows[1].withoutPosition, 1);
    EXPECT_EQ(s.rows[1].offSite, 1);

    // Known roles are matched regardless of case, and an unknown one is shown as it was written.
    EXPECT_EQ(translateRole(QStringLiteral("MANAGER")), QStringLiteral("Quản lý"));
    EXPECT_EQ(translateRole(QStringLiteral("Pha chế")), QStringLiteral("Pha chế"));
    // A member whose role is null becomes a cashier, whereas a removed member is listed as staff.
    const QList<Json> memberRows = {{{"user_id", "u9"}, {"role", nullptr}, {"user_accounts", {{"display_name", nullptr}}}}};
    const auto info = staffInfoFromRows(memberRows);
    EXPECT_EQ(info.value(QStringLiteral("u9")).name, QStringLiteral("Nhân viên"));
    EXPECT_EQ(info.value(QStringLiteral("u9")).role, QStringLiteral("cashier"));
    // The check-in time has no default, because hours cannot be worked out without it.
    EXPECT_THROW(AttendanceShift::fromJson(Json{{"user_id", "u1"}}), platform::AppError);
}

TEST(VoidRules, RowsAndItemsTakeTheirDefaultsAndTableServiceSubtotals) {
    // An empty object must parse: each field has a fallback, and a missing type counts as a voided
    // item.
    const VoidLogRow bare = VoidLogRow::fromJson(Json::object());
    EXPECT_EQ(voidTag(voidKind(bare.voidType)), QStringLiteral("Huỷ món"));
    EXPECT_EQ(bare.requestedBy, QStringLiteral("N/A"));
    EXPECT_EQ(bare.reason, QStringLiteral("Không có lý do"));
    EXPECT_TRUE(bare.items.isEmpty());
    EXPECT_EQ(voidTag(voidKind(QStringLiteral("cancel_order"))), QStringLiteral("Huỷ hoá đơn"));
    EXPECT_EQ(voidTag(voidKind(QStringLiteral("cancel_table"))), QStringLiteral("Huỷ bàn"));

    // The items come in two spellings, product_name with quantity and subtotal, or name with qty
    // and price; the third is empty to show the defaults.
    const Json row = {{"void_type", "cancel_table"}, {"amount", 90000},
                      {"details_json", Json::array({{{"product_name", "Cà phê"}, {"quantity", 2}, {"subtotal", 50000},
                                                     {"deducted_as_loss", true}},
                                                    {{"name", "Trà"}, {"qty", 2.5}, {"price", 10000}},
                                                    Json::object()})}};
    const VoidLogRow r = VoidLogRow::fromJson(row);
    ASSERT_EQ(r.items.size(), 3);
    // No price is given, so it is worked out from the subtotal: 50000 / 2 = 25000.
    EXPECT_DOUBLE_EQ(r.items[0].unitPrice, 25000);
    EXPECT_DOUBLE_EQ(r.items[0].lineTotal, 50000);
    EXPECT_TRUE(r.items[0].deductedAsLoss);
    // Here the total is the derived value: 2.5 times 10000.
    EXPECT_DOUBLE_EQ(r.items[1].lineTotal, 25000);
    EXPECT_EQ(r.items[2].name, QStringLiteral("Không rõ tên"));
    EXPECT_DOUBLE_EQ(r.items[2].quantity, 1);
    EXPECT_DOUBLE_EQ(r.items[2].lineTotal, 0);

    // 17:30 UTC is 00:30 at UTC+7, so the date moves on to 2 March. Text that is not a time is
    // shown unchanged.
    EXPECT_EQ(voidTimeText(QStringLiteral("2025-03-01T17:30:00.123456+00:00")), QStringLiteral("00:30 - 02/03"));
    EXPECT_EQ(voidTimeText(QStringLiteral("không rõ")), QStringLiteral("không rõ"));
    EXPECT_EQ(voidBannerCaption(QStringLiteral("Tuần này")), QStringLiteral("Tổng thất thoát do huỷ tuần này"));
}

TEST(StockRules, AnswerKeepsFiveGroupsAndBarsFollowTheFirst) {
    Json top = Json::array();
    // The costs run 700, 600 and so on down to 100, which add up to the total of 2800. The fourth
    // name is blank to bring out the "?" label.
    for (int i = 0; i < 7; ++i) top.push_back({{"name", i == 3 ? "" : "SP" + std::to_string(i)}, {"quantity", i}, {"cost", 100 * (7 - i)}});
    const StockReport r = StockReport::fromJson({{"total", 2800}, {"count", 3}, {"top", top}});
    // The count is taken from the answer, not from the seven groups listed.
    EXPECT_EQ(r.count, 3);
    ASSERT_EQ(r.top.size(), 5);
    EXPECT_EQ(r.top[3].name, QStringLiteral("?"));
    EXPECT_DOUBLE_EQ(stockBarFraction(r, 0), 1.0);
    // Bars are measured against the first group: the fifth costs 300 and the first 700.
    EXPECT_DOUBLE_EQ(stockBarFraction(r, 4), 300.0 / 700.0);
    const double opacities[] = {0.8, 0.7, 0.6, 0.5, 0.4};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(stockBarOpacity(i, 5), opacities[i], 1e-9);
}

// Shares are parts of income: 1500000 / 2000000 is 75.0% and 500000 / 2000000 is 25.0%. With no
// income the margin is a plain 0%, so nothing is divided by zero.
TEST(FinanceStatementRules, RowsPercentsAndNoticesFollowTheFigures) {
    struct Case {
        const char *what;
        FinanceStats stats;
        QString card, margin, expenseShare, firstCategory, categoryShare, profitValue, profitShare;
    };
    FinanceStats normal;
    normal.income = 2000000;
    normal.expense = 500000;
    normal.profit = 1500000;
    normal.expenseByCategory = {{QStringLiteral("Nguyên liệu"), 500000}};
    FinanceStats lossOnly;
    lossOnly.expense = 350000;
    lossOnly.profit = -350000;
    lossOnly.expenseByCategory = {{QStringLiteral("Khác"), 350000}};
    const Case cases[] = {
        {"nothing", {}, "+ 0 Đ", "0%", "0%", "  1. Chi phí khác", "0%", "0 đ", "0%"},
        {"income and expense", normal, "+ 1.5 Tr Đ", "75.0%", "25.0%", "  1. Nguyên liệu", "25.0%", "1.500.000 đ",
         "75.0%"},
        {"expense without income", lossOnly, "- 350 K Đ", "0%", "0%", "  1. Khác", "0.0%", "-350.000 đ", "0%"},
    };
    for (const Case &c : cases) {
        const QList<StatementRow> rows = statementRows(c.stats);
        // Six rows hold for these cases because each has at most one category; with none, a
        // placeholder category fills the row.
        ASSERT_EQ(rows.size(), 6) << c.what;
        EXPECT_EQ(profitCardAmount(c.stats), c.card) << c.what;
        EXPECT_EQ(profitMargin(c.stats), c.margin) << c.what;
        EXPECT_EQ(rows[0].share, QStringLiteral("100%")) << c.what;
        EXPECT_EQ(rows[2].item, QStringLiteral("  2. Tiền thuế GTGT")) << c.what;
        EXPECT_EQ(rows[3].share, c.expenseShare) << c.what;
        EXPECT_EQ(rows[4].item, c.firstCategory) << c.what;
        EXPECT_EQ(rows[4].share, c.categoryShare) << c.what;
        EXPECT_EQ(rows[5].value, c.profitValue) << c.what;
        EXPECT_EQ(rows[5].share, c.profitShare) << c.what;
    }
    EXPECT_FALSE(profitIsPositive(lossOnly));

    FinanceStats grow;
    grow.income = 1125000;
    grow.prevIncome = 1000000;
    // Asserted first, because the next line dereferences the optional.
    ASSERT_TRUE(noticeGrowth(grow));
    EXPECT_EQ(growthNotice(*noticeGrowth(grow)), QStringLiteral("Thu nhập tăng 12.5% so với kỳ trước"));
    grow.income = 875000;
    // The fall is told by the word, so the figure is printed without a minus sign.
    EXPECT_EQ(growthNotice(*noticeGrowth(grow)), QStringLiteral("Thu nhập giảm 12.5% so với kỳ trước"));
    grow.income = grow.prevIncome;
    // Equal income gives no notice at all, not one that says 0%.
    EXPECT_FALSE(noticeGrowth(grow));
    // With no earlier income there is no base for a percentage, so even a rise from 0 to 500 stays
    // without a notice.
    grow.prevIncome = 0;
    grow.income = 500;
    EXPECT_FALSE(noticeGrowth(grow));
}
