// The payroll report: the twelve latest periods, growth, paid and revenue pills, the chart, the staff ranking and
// the payslip sheet; a store without periods.
#include "ScreensLive.h"

#include "core/theme/AppColors.h"
#include "modules/tinhluong/providers/PayrollReportProviders.h"
#include "modules/tinhluong/screens/PayrollReportScreen.h"
#include "modules/tinhluong/widgets/PayrollBarChart.h"

#include <QComboBox>
#include <QPushButton>

using namespace payrollscreens;
using namespace app::tinhluong;

namespace {

// Adds finance rows to the shared fixture, which the report sets against the payroll total.
class ReportLive : public ScreensLive {
protected:
    // Writes one finance row straight to the table for the current store. Passing another type,
    // such as "expense", gives a row that the revenue must leave out.
    void income(const QDateTime &at, qint64 amount, const QString &type = QStringLiteral("income")) {
        db().query(QStringLiteral("INSERT INTO public.finance_records (store_id, type, amount, description,"
                                  " recorded_at) VALUES ($1, $2, $3, 'Bán hàng', $4) RETURNING id"),
                   {store, type, QString::number(amount), app::rows::isoUtc(at)});
    }
};

} // namespace

TEST_F(ReportLive, TwelveLatestPeriodsWithGrowthRevenueAndRanking) {
    // Thirteen months, Jan 2024 to Jan 2025, created in a shuffled order.
    QStringList ids;
    for (int i = 0; i < 13; ++i) {
        // i = 0 is January 2024; i = 12 gives year 2024 + 1 and month 1, January 2025. The ids
        // keep this order, so ids[11] is December 2024 and ids[12] the newest.
        const QDate from(2024 + (i / 12), (i % 12) + 1, 1);
        const QString status = i == 11   ? QStringLiteral("paid")
                               : i == 10 ? QStringLiteral("approved")
                                         : QStringLiteral("draft");
        // The last day is the first of the next month less one day, which also gets 29 February
        // 2024 right. The totals rise by 100,000 a month, from 1,000,000.
        ids << sqlPeriod(QStringLiteral("Tháng %1/%2").arg(from.month(), 2, 10, QLatin1Char('0')).arg(from.year()),
                         from.toString(Qt::ISODate), from.addMonths(1).addDays(-1).toString(Qt::ISODate), status,
                         1000000 + i * 100000);
    }
    // The newest (Jan 2025): three records of 6, 3 and 1 million; the one before (Dec 2024, paid) 8 million.
    sqlRecord(ids[12], p.chi, QStringLiteral("Chi"), 3000000);
    // The largest pay goes in after a smaller one, so the ranking below cannot simply be the order
    // of insertion.
    sqlRecord(ids[12], p.binh, QStringLiteral("Bình"), 6000000);
    sqlRecord(ids[12], p.quang, QStringLiteral("Quang"), 1000000);
    sqlRecord(ids[11], p.binh, QStringLiteral("Bình"), 8000000);
    // Only Chi gets a role, so the staff cards can be checked both with and without one.
    db().exec(QStringLiteral("UPDATE public.payroll_records SET role = 'Pha chế' WHERE user_id = '%1'").arg(p.chi));
    // Income at the newest period's edges: 23:30 on its last day counts, 00:30 the day after does not.
    income(local(2025, 1, 1, 0, 10), 30000000);
    income(local(2025, 1, 31, 23, 30), 20000000);
    income(local(2025, 2, 1, 0, 30), 99000000);
    income(local(2024, 12, 31, 23, 59), 77000000);
    income(local(2025, 1, 15, 12), 5000000, QStringLiteral("expense"));

    actAs(p.lan, store, true);
    auto *report = show(new PayrollReportScreen);
    // The data can be loaded before the pills are drawn, so the wait asks for both.
    ASSERT_TRUE(
        waitUntil([&] { return env.loaded(_reportProv) && visible<QLabel>(QStringLiteral("growthPillArrow")); }));
    const PayrollReportData data = env.container().read(_reportProv).value();
    // Thirteen periods exist; January 2024, the oldest, is cut off.
    ASSERT_EQ(data.periods.size(), 12);
    EXPECT_EQ(data.periods.first().name, "Tháng 01/2025");
    EXPECT_EQ(data.periods.last().name, "Tháng 02/2024");
    // 30 and 20 million. The 77 and 99 million fall just outside January, and the 5 million is an
    // expense.
    EXPECT_EQ(data.revenue, 50000000);
    EXPECT_EQ(textOf(QStringLiteral("reportNewest")), "10.000.000đ");
    // From 8 to 10 million: 2 / 8 = 25%.
    EXPECT_EQ(textOf(QStringLiteral("growthPillText")), "25.0% so kỳ trước");
    EXPECT_EQ(visible<QLabel>(QStringLiteral("growthPillArrow"))->property("icon").toString(), "arrow_up");
    // December is the paid period. November is approved with 2 million and must not count, or this
    // would read 10.0M.
    EXPECT_EQ(textOf(QStringLiteral("paidPillText")), "Đã trả 8.0M");
    // Payroll as a share of revenue: 10 / 50 million.
    EXPECT_EQ(textOf(QStringLiteral("revenuePillText")), "20.0% DT");

    auto *chart = visible<PayrollBarChart>(QStringLiteral("payrollBarChart"));
    ASSERT_TRUE(chart);
    ASSERT_EQ(chart->bars().size(), 12);
    EXPECT_EQ(chart->bars().first().name, "Tháng 02/2024"); // oldest at the left
    EXPECT_EQ(chart->bars().last().name, "Tháng 01/2025");
    // The highest total gets the full 120; December gets 8 / 10 of that, 96.
    EXPECT_DOUBLE_EQ(chart->barHeight(11), 120.0);
    EXPECT_DOUBLE_EQ(chart->barHeight(10), 96.0);
    const QList<QWidget *> cards = allVisible<QWidget>(QStringLiteral("reportPeriodCard"));
    ASSERT_EQ(cards.size(), 12);
    // Cards run newest first, against the order of the bars: 0 is January 2025, 1 December, 2
    // November.
    EXPECT_EQ(cards[0]->findChild<QLabel *>(QStringLiteral("reportPeriodLine"))->text(), "3 nhân viên · Nhấn để xem");
    EXPECT_EQ(cards[2]->findChild<QLabel *>(QStringLiteral("reportPeriodLine"))->text(), "0 nhân viên · Nhấn để xem");
    // November has no records and keeps the total it was created with: 1,000,000 + 10 × 100,000.
    EXPECT_EQ(cards[2]->findChild<QLabel *>(QStringLiteral("reportPeriodTotal"))->text(), "2.000.000đ");
    EXPECT_EQ(cards[1]->findChild<QLabel *>(QStringLiteral("reportPeriodStatus"))->text(), "Đã trả");
    shots(QStringLiteral("payroll_report_overview"));

    // The staff tab ranks the newest period.
    report->setTab(1);
    ASSERT_TRUE(waitUntil([&] { return allVisible<QWidget>(QStringLiteral("staffCard")).size() == 3; }));
    const QList<QWidget *> staff = allVisible<QWidget>(QStringLiteral("staffCard"));
    // 6, 3 and 1 million out of 10.
    const QStringList shares = {QStringLiteral("60.0% tổng"), QStringLiteral("30.0% tổng"),
                                QStringLiteral("10.0% tổng")};
    const QList<QRgb> ranks = {app::AppColors::payroll::rankGold, app::AppColors::payroll::rankSilver,
                               app::AppColors::payroll::rankBronze};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(staff[i]->findChild<QLabel *>(QStringLiteral("staffShare"))->text(), shares[i]);
        // name() gives the colour as #rrggbb without alpha, which is the form the property is
        // compared in.
        EXPECT_EQ(staff[i]->findChild<QLabel *>(QStringLiteral("staffRank"))->property("rankColor").toString(),
                  QColor(ranks[i]).name());
    }
    EXPECT_EQ(staff[1]->findChild<QLabel *>(QStringLiteral("staffLine"))->text(), "Pha chế  ·  8h làm");
    // Without a role the line falls back to the way the person is paid.
    EXPECT_EQ(staff[2]->findChild<QLabel *>(QStringLiteral("staffLine"))->text(), "Theo giờ  ·  8h làm");
    EXPECT_EQ(textOf(QStringLiteral("staffCount")), "3 người");
    shots(QStringLiteral("payroll_report_staff"));
    tap(staff[0]);
    ASSERT_TRUE(await<QWidget>(QStringLiteral("managerPayslipSheet")));
    EXPECT_EQ(textOf(QStringLiteral("managerPayslipName")), "Bình");
    EXPECT_EQ(textOf(QStringLiteral("managerNet")), "6.000.000đ");
    shots(QStringLiteral("payroll_report_payslip"));
    window->nav->maybePop();
    // Depth 1 means that the report is alone on the stack again, so the next taps do not land
    // under a sheet.
    ASSERT_TRUE(waitUntil([&] { return window->nav->depth() == 1; }));

    // A period card opens its staff.
    report->setTab(0);
    // Card 1 is December 2024, where Bình has the single record.
    tap(allVisible<QWidget>(QStringLiteral("reportPeriodCard")).value(1));
    EXPECT_EQ(report->currentTab(), 1);
    EXPECT_EQ(report->selectedPeriodId(), ids[11]);
    ASSERT_TRUE(waitUntil([&] { return allVisible<QWidget>(QStringLiteral("staffCard")).size() == 1; }));
    EXPECT_EQ(visible<QComboBox>(QStringLiteral("reportPeriodPicker"))->currentText(), "Tháng 12/2024");

    // A selected period that drops out of the twelve falls back to the newest.
    const QString feb = sqlPeriod(QStringLiteral("Tháng 02/2025"), QStringLiteral("2025-02-01"),
                                  QStringLiteral("2025-02-28"), QStringLiteral("draft"), 0);
    // February 2024 was the last of the twelve. With February 2025 added the list starts at March
    // 2024, so this selection is no longer in it.
    report->selectPeriod(ids[1], false);
    // The new period was written straight to the database, so the report has to read again to find
    // it.
    report->refresh();
    ASSERT_TRUE(waitUntil([&] { return env.loaded(_reportProv); }));
    EXPECT_EQ(report->selectedPeriodId(), feb);
    EXPECT_EQ(visible<QComboBox>(QStringLiteral("reportPeriodPicker"))->currentText(), "Tháng 02/2025");
}

TEST_F(ReportLive, AStoreWithoutPeriodsAndAStoreSwitch) {
    actAs(p.lan, store, true);
    show(new PayrollReportScreen);
    ASSERT_TRUE(await<QLabel>(QStringLiteral("reportEmpty")));
    ASSERT_TRUE(await<QLabel>(QStringLiteral("paidPillText")));
    EXPECT_EQ(textOf(QStringLiteral("reportNewest")), "0đ");
    // With no earlier period to compare with, the pill has words in place of a percentage.
    EXPECT_EQ(textOf(QStringLiteral("growthPillText")), "Kỳ đầu tiên");
    EXPECT_EQ(textOf(QStringLiteral("paidPillText")), "Đã trả 0");
    // There is no income to divide by, so the revenue pill is left out altogether.
    EXPECT_FALSE(visible<QLabel>(QStringLiteral("revenuePillText")));
    EXPECT_TRUE(visible<QPushButton>(QStringLiteral("reportBack")));
    shots(QStringLiteral("payroll_report_empty"));

    // One period with a total of 0 before it: growth 0.0%, up.
    sqlPeriod(QStringLiteral("Tháng 1/2025"), QStringLiteral("2025-01-01"), QStringLiteral("2025-01-31"),
              QStringLiteral("draft"), 0);
    sqlPeriod(QStringLiteral("Tháng 2/2025"), QStringLiteral("2025-02-01"), QStringLiteral("2025-02-28"),
              QStringLiteral("draft"), 500000);
    tap(visible<QPushButton>(QStringLiteral("reportRefresh")));
    ASSERT_TRUE(waitUntil([&] {
        // Growth from 0 to 500,000 has no percentage, as it would divide by zero; the report gives
        // 0.0% and still points up.
        return textOf(QStringLiteral("growthPillText")) == QStringLiteral("0.0% so kỳ trước") &&
               visible<QLabel>(QStringLiteral("growthPillArrow"));
    }));
    EXPECT_EQ(visible<QLabel>(QStringLiteral("growthPillArrow"))->property("icon").toString(), "arrow_up");

    // Another store of Lan's: the report is read again for it.
    const QString other = newStore();
    env.fake().prefs["auth_store_id"] = other.toStdString();
    actAs(p.lan, other);
    // Changes a copy of the session and hands it to the notifier, which is how the open report
    // learns of the new store. A session must already exist here.
    app::SessionData s = *env.container().read(app::sessionProvider);
    s.storeId = other;
    env.container().notifier(app::sessionProvider).setSession(s);
    // The first store has two periods by now, so the empty label can appear only once the report
    // has been read for the other store.
    ASSERT_TRUE(waitUntil([&] { return visible<QLabel>(QStringLiteral("reportEmpty")) != nullptr; }));
    EXPECT_EQ(textOf(QStringLiteral("reportNewest")), "0đ");
}
