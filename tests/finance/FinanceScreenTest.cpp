// The cash book screen against a recording server: figures that fail keep the entry buttons, a save that failed
// is retried with the same record id, and a long list builds its cards as it is scrolled.
#include "core/providers/SessionProvider.h"
#include "modules/finance/screens/AddTransactionSheet.h"
#include "modules/finance/providers/FinanceProviders.h"
#include "modules/finance/screens/FinanceScreen.h"
#include "modules/finance/widgets/TransactionCard.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "platform/ui/Snack.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/HttpRecorder.h"
#include "support/NavigatorWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace app;
using testsupport::Recorded;
using testsupport::Reply;
using testsupport::waitUntil;

namespace {

class OfflineScreen : public ::testing::Test {
protected:
    void SetUp() override {
        env.fake().prefs["auth_store_id"] = "s1";
        SessionData s;
        s.userId = QStringLiteral("u1");
        s.storeId = QStringLiteral("s1");
        env.container().notifier(sessionProvider).setSession(s);
        window.show();
        screen = new FinanceScreen;
        window.nav->push(screen);
    }
    static bool isFiguresRead(const Recorded &r) {
        return r.path.endsWith(QStringLiteral("/rpc/finance_period_stats"));
    }
    static void tap(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

    testsupport::HttpRecorder server;
    testsupport::AppEnvironment env{{.backend = testsupport::Backend::at(server.url()), .instantMotion = true}};
    testsupport::NavigatorWindow window;
    FinanceScreen *screen = nullptr;
};

} // namespace

TEST_F(OfflineScreen, FailedFiguresShowTheErrorAndKeepTheEntryButtons) {
    server.onRequest = [](const Recorded &r) {
        if (isFiguresRead(r)) return Reply::json(Json{{"message", "Máy chủ bận"}}, 503);
        return Reply{};
    };
    auto *error = window.findChild<QLabel *>(QStringLiteral("statsError"));
    ASSERT_TRUE(waitUntil([&] { return error->isVisible(); }));
    EXPECT_TRUE(error->text().startsWith(QString::fromUtf8("Lỗi: Máy chủ bận"))) << error->text().toStdString();
    EXPECT_TRUE(window.findChild<QWidget *>(QStringLiteral("addIncome"))->isVisible());
    EXPECT_TRUE(window.findChild<QWidget *>(QStringLiteral("addExpense"))->isVisible());
    EXPECT_FALSE(window.findChild<QWidget *>(QStringLiteral("profitText"))->isVisible());
}

TEST_F(OfflineScreen, ARetriedSaveResendsTheSameRecord) {
    QList<Json> posted;
    server.onRequest = [&posted](const Recorded &r) {
        if (r.path.endsWith(QStringLiteral("/finance_categories"))) return Reply::json(Json{{"message", "Hỏng"}}, 500);
        if (r.method != "POST" || !r.path.endsWith(QStringLiteral("/finance_records"))) return Reply{};
        posted << r.json();
        return posted.size() == 1 ? Reply::json(Json{{"message", "Mất kết nối"}}, 503) : Reply{201, ""};
    };
    screen->openAddSheet(QStringLiteral("income"));
    AddTransactionSheet *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = window.findChild<AddTransactionSheet *>()) != nullptr; }));
    auto *categoriesError = sheet->findChild<QLabel *>(QStringLiteral("categoriesError"));
    ASSERT_TRUE(waitUntil([&] { return categoriesError->isVisible(); })); // saving goes on without a category
    EXPECT_TRUE(categoriesError->text().startsWith(QString::fromUtf8("Lỗi: Hỏng")));
    QTest::keyClicks(sheet->findChild<QLineEdit *>(QStringLiteral("amountField")), QStringLiteral("80000"));
    tap(sheet->findChild<cashbook::ChoicePill *>(QStringLiteral("fundBank")));
    tap(sheet->submitButton());
    ASSERT_TRUE(waitUntil(
        [&] { return platform::ui::Snack::currentText(&window).startsWith(QString::fromUtf8("Lỗi: Mất kết nối")); }));
    ASSERT_TRUE(waitUntil([&] { return !sheet->isBusy(); }));
    EXPECT_EQ(sheet->findChild<QLineEdit *>(QStringLiteral("amountField"))->text(), QStringLiteral("80,000"));
    EXPECT_EQ(sheet->fund(), QStringLiteral("bank"));
    EXPECT_TRUE(sheet->saveNotice()->isVisible()) << "a 503 leaves the outcome unknown";

    tap(sheet->submitButton());
    ASSERT_TRUE(waitUntil([&] { return posted.size() == 2 && window.nav->depth() == 1; }));
    const Json first = posted[0].is_array() ? posted[0][0] : posted[0];
    const Json second = posted[1].is_array() ? posted[1][0] : posted[1];
    EXPECT_EQ(first["id"], second["id"]);
    EXPECT_EQ(second["amount"], 80000);
    EXPECT_EQ(second["fund_type"], "bank");
    EXPECT_EQ(second["description"], nullptr);
}

namespace {
const platform::state::StreamProvider<QList<FinanceRecordModel>> longList([](platform::state::Ref) {
    QList<FinanceRecordModel> records;
    const QDateTime noon(QDate::currentDate(), QTime(12, 0)); // the 130 hours up to it span six local days
    for (int i = 0; i < 130; ++i)
        records.append({QStringLiteral("r%1").arg(i), i % 3 ? "income" : "expense", 1000.0 * i,
                        QStringLiteral("Ghi chú %1").arg(i), i % 2 == 0, noon.toUTC().addSecs(-3600 * i)});
    return platform::Stream<QList<FinanceRecordModel>>::single(records);
});
} // namespace

TEST(LongList, CardsAreBuiltAsTheListIsScrolled) {
    testsupport::AppEnvironment env{{.theme = true, .instantMotion = true}};
    env.container().overrideWith(financeRecordsProvider, longList);
    testsupport::NavigatorWindow window;
    window.show();
    auto *screen = new FinanceScreen;
    window.nav->push(screen);
    ASSERT_TRUE(waitUntil([&] { return screen->cards().size() == FinanceScreen::kBatch; }));
    auto *bar = window.findChild<QScrollArea *>(QStringLiteral("listScroll"))->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] {
        bar->setValue(bar->maximum());
        return screen->cards().size() == 130;
    }));
    EXPECT_EQ(screen->cards().last()->record().id, QStringLiteral("r129"));
    EXPECT_EQ(screen->dayHeaders().size(), 6);
}
