// With the back end out of reach the screens say so and offer a retry, never an empty list.
#include "ScreensLive.h"

#include "modules/tinhluong/providers/PayrollReportProviders.h"
#include "modules/tinhluong/screens/MyPayslipScreen.h"
#include "modules/tinhluong/screens/PayrollReportScreen.h"
#include "modules/tinhluong/screens/TinhLuongScreen.h"
#include "platform/backend/BackendClient.h"

#include <QPushButton>

using namespace payrollscreens;
using namespace app::tinhluong;

// Shows the payroll tab, the report and the member's payslips through a client whose back end does
// not answer, then puts a reachable client back and taps retry. The period is stored and the
// sign-in done before the client is swapped, so the retry has something to find. Each error state
// is checked together with the absence of figures or empty labels that would pass for a real
// answer.
TEST_F(ScreensLive, ABackEndOutOfReachShowsTheErrorAndARetry) {
    sqlPeriod(QStringLiteral("Tháng 6/2025"), QStringLiteral("2025-06-01"), QStringLiteral("2025-06-30"),
              QStringLiteral("draft"), 0);
    actAs(p.lan, store, true);
    // Installed by address here and again further down, so it has to live until the test ends.
    platform::backend::BackendClient offline(testsupport::Backend::silent().url, QStringLiteral("anon"));
    platform::backend::BackendClient::setInstanceForTests(&offline);

    auto *tab = show(new TinhLuongScreen);
    QLabel *error = await<QLabel>(QStringLiteral("periodsError"));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->text().startsWith(QStringLiteral("Lỗi: ")));
    EXPECT_FALSE(visible<QLabel>(QStringLiteral("periodsEmpty")));
    // An unread list shows a dash, whereas a list read as empty shows 0đ, as in the pay run test.
    EXPECT_EQ(textOf(QStringLiteral("newestPeriodTotal")), "—");
    EXPECT_FALSE(visible<QLabel>(QStringLiteral("paidPill")));
    shots(QStringLiteral("payroll_tab_offline"));

    // The report keeps its way back.
    tab->openReport();
    ASSERT_TRUE(await<QLabel>(QStringLiteral("reportError")));
    EXPECT_TRUE(visible<QPushButton>(QStringLiteral("reportBack")));
    EXPECT_TRUE(visible<QPushButton>(QStringLiteral("reportRetry")));
    shots(QStringLiteral("payroll_report_offline"));
    tap(visible<QPushButton>(QStringLiteral("reportBack")));
    ASSERT_TRUE(waitUntil([&] { return window->nav->depth() == 1; }));

    // Reachable again: the retry reads the list.
    actAs(p.lan, store);
    // The tab still on screen is used, so the retry button itself has to bring the list in.
    tap(visible<QPushButton>(QStringLiteral("periodsRetry")));
    ASSERT_TRUE(waitUntil([&] { return allVisible<QWidget>(QStringLiteral("periodCard")).size() == 1; }));
    EXPECT_EQ(textOf(QStringLiteral("paidPill")), "0/1 kỳ đã trả");

    // The member's payslips likewise.
    platform::backend::BackendClient::setInstanceForTests(&offline);
    window.reset();
    show(new MyPayslipScreen);
    ASSERT_TRUE(await<QLabel>(QStringLiteral("myPayslipError")));
    EXPECT_EQ(textOf(QStringLiteral("myPayslipError")), "Lỗi tải dữ liệu");
    // Only the presence of a detail text is checked, not its wording.
    EXPECT_FALSE(textOf(QStringLiteral("myPayslipDetail")).isEmpty());
    EXPECT_TRUE(visible<QPushButton>(QStringLiteral("myPayslipRetry")));
    shots(QStringLiteral("payroll_my_payslips_offline"));
    actAs(p.lan, store);
    tap(visible<QPushButton>(QStringLiteral("myPayslipRetry")));
    // Lan has no payslip, so the empty label, in place of the error, marks a successful read.
    ASSERT_TRUE(await<QLabel>(QStringLiteral("myPayslipEmpty")));
}
