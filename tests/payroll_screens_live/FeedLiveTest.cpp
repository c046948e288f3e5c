// The payroll tab of a device left open follows what another device of the store changes: a period made there
// comes in without the refresh button, a payment made there reaches an open period page; a payment made here
// shows at once.
#include "ScreensLive.h"

#include "modules/tinhluong/screens/PeriodDetailScreen.h"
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

// A period page opened from the tab: the accountant's device pays Chi and the page follows; this device pays Bình,
// the last one, and the page shows the record's "Đã trả" and the period's at once, the feed held back meanwhile.
TEST_F(ScreensLive, PaymentsShowAtOnceHereAndReachAnOpenPeriodPageElsewhere) {
    const PayrollPeriodModel june = juneWithRecords();
    runSync(repo.updatePeriodStatus(june.id, QStringLiteral("pending_review")));
    runSync(repo.updatePeriodStatus(june.id, QStringLiteral("approved")));
    actAs(p.lan, store, true);
    TinhLuongScreen::feedQuietMs() = 50;
    auto *tab = show(new TinhLuongScreen);
    ASSERT_TRUE(waitUntil([&] { return allVisible<QWidget>(QStringLiteral("periodCard")).size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return tab->feedReady(); }));
    tapWhenShown(QStringLiteral("periodCard"), [](const QList<QWidget *> &cards) { return cards.size() == 1; });
    ASSERT_TRUE(await<PeriodDetailScreen>(QStringLiteral("periodDetailScreen")));
    ASSERT_TRUE(waitUntil([&] { return allVisible<QPushButton>(QStringLiteral("recordPay")).size() == 2; }));
    EXPECT_EQ(textOf(QStringLiteral("periodSummaryStatus")), "Đã duyệt");
    // A record card's "Trả" button or "Đã trả" chip.
    const auto cardOf = [&](const QString &user) -> QWidget * {
        const QString id = QString::fromStdString(recordOf(june.id, user).at("id").get<std::string>());
        for (QWidget *c : allVisible<QWidget>(QStringLiteral("recordCard")))
            if (c->property("recordId").toString() == id) return c;
        return nullptr;
    };
    const auto paidChip = [&](const QString &user) {
        QWidget *card = cardOf(user);
        QLabel *chip = card ? card->findChild<QLabel *>(QStringLiteral("recordPaid")) : nullptr;
        return chip && chip->isVisible() ? chip->text() : QStringLiteral("<none>");
    };

    // The accountant pays Chi on her device.
    TinhLuongRepository accountants(&device(p.thu, store));
    const QString chi = QString::fromStdString(recordOf(june.id, p.chi).at("id").get<std::string>());
    runSync(accountants.markRecordPaid(chi, QStringLiteral("transfer")));
    EXPECT_TRUE(waitUntil([&] { return paidChip(p.chi) == QStringLiteral("Đã trả"); }))
        << paidChip(p.chi).toStdString();
    EXPECT_EQ(allVisible<QPushButton>(QStringLiteral("recordPay")).size(), 1);
    EXPECT_EQ(textOf(QStringLiteral("periodSummaryStatus")), "Đã duyệt");

    // This device pays Bình, with the feed unable to bring it.
    TinhLuongScreen::feedQuietMs() = 3600 * 1000;
    QWidget *binh = cardOf(p.binh);
    ASSERT_TRUE(binh);
    tap(binh->findChild<QPushButton *>(QStringLiteral("recordPay")));
    ASSERT_TRUE(await<QWidget>(QStringLiteral("paySheet")));
    tap(visible<QPushButton>(QStringLiteral("pay_cash")));
    ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("Đã trả lương Bình ✅"); })) << snack().toStdString();
    EXPECT_TRUE(waitUntil([&] {
        return paidChip(p.binh) == QStringLiteral("Đã trả") &&
               textOf(QStringLiteral("periodSummaryStatus")) == QStringLiteral("Đã trả");
    })) << paidChip(p.binh).toStdString()
        << " / " << textOf(QStringLiteral("periodSummaryStatus")).toStdString();
    EXPECT_TRUE(allVisible<QPushButton>(QStringLiteral("recordPay")).isEmpty());
    shots(QStringLiteral("payroll_period_paid_here"));
}
