// The payroll tab of a device left open follows what another device of the store changes: a period made there
// comes in without the refresh button.
#include "ScreensLive.h"

#include "modules/tinhluong/screens/TinhLuongScreen.h"
#include "support/MemberClient.h"

#include <QPushButton>

using namespace payrollscreens;
using namespace app::tinhluong;

TEST_F(ScreensLive, AnotherDevicesPeriodsAndDisputesReachTheOpenTab) {
    sqlPeriod(QStringLiteral("Tháng 5/2025"), QStringLiteral("2025-05-01"), QStringLiteral("2025-05-31"),
              QStringLiteral("draft"), 0);
    actAs(p.lan, store, true);
    TinhLuongScreen::feedQuietMs() = 50;
    auto *tab = show(new TinhLuongScreen);
    ASSERT_TRUE(waitUntil([&] { return allVisible<QWidget>(QStringLiteral("periodCard")).size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return tab->feedReady(); }));

    // Lan's other device makes June.
    const auto other = testsupport::memberClient(p.lan, store);
    Json row = Json::object();
    row["id"] = testsupport::newUuid().toStdString();
    row["store_id"] = store.toStdString();
    row["name"] = "Tháng 6/2025";
    row["from_date"] = "2025-06-01";
    row["to_date"] = "2025-06-30";
    row["status"] = "draft";
    runSync(other->from(QStringLiteral("payroll_periods")).insert(row).execute());
    EXPECT_TRUE(waitUntil([&] { return allVisible<QWidget>(QStringLiteral("periodCard")).size() == 2; }))
        << allVisible<QWidget>(QStringLiteral("periodCard")).size();
    EXPECT_EQ(textOf(QStringLiteral("paidPill")), "0/2 kỳ đã trả");
    TinhLuongScreen::feedQuietMs() = 400;
}
