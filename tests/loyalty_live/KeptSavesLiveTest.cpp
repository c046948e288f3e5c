// The loyalty sheets that create rows keep one id while a save's outcome is unknown: the first press lands but
// its answer is lost; the next press writes nothing twice and never shows values that were not stored.
#include "LoyaltyLiveFixture.h"

#include "core/repositories/KeptSave.h"
#include "modules/loyalty/screens/AddRewardSheet.h"
#include "modules/loyalty/screens/CustomerSheets.h"
#include "modules/loyalty/screens/PackageEditSheet.h"
#include "modules/loyalty/widgets/LoyaltyWidgets.h"
#include "support/NavigatorWindow.h"
#include "support/Screenshot.h"
#include "support/TcpProxy.h"
#include "support/WidgetProbe.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

using namespace loyaltylive;
using namespace app::loyalty;
using platform::backend::BackendClient;
using testsupport::waitUntil;

namespace {

// Drives the real sheets in a window while their requests pass through a proxy that can swallow
// the answers. SetUp puts a client aimed at the proxy in place of the shared one, and the tests'
// own SQL goes straight to the back end, so it sees what was stored even when the sheet does not.
// A test fills in a sheet, loses the first answer, presses save again and then compares the notice
// with the rows. A sheet that closes is the sign of a finished save.
class KeptSavesLive : public LoyaltyLive {
protected:
    // The options are built inside the initializer because the base constructor creates the app
    // environment from them.
    KeptSavesLive() : LoyaltyLive([] {
        testsupport::AppOptions o;
        o.instantMotion = true;
        return o;
    }()) {}
    void SetUp() override {
        // This has to run first: it creates the store whose id goes into the header of the relayed
        // client below.
        LoyaltyLive::SetUp();
        relayed = std::make_unique<BackendClient>(QUrl(proxy.url()), QString::fromLatin1(be->anonKey()));
        relayed->setAccessToken(QString::fromLatin1(people->lanToken));
        relayed->setHeader("x-store-id", store.toUtf8());
        BackendClient::setInstanceForTests(relayed.get());
        window.show();
        page = new QWidget;
        window.nav->push(page);
    }
    void TearDown() override {
        // The shared instance goes back to the environment's client before relayed is destroyed
        // with the fixture; otherwise it would point to a dead client.
        BackendClient::setInstanceForTests(env.client());
        LoyaltyLive::TearDown();
    }
    template <typename T>
    T *waitFor() {
        T *found = nullptr;
        if (!waitUntil([&] {
                // Sheets that exist but are hidden are passed over. If several are visible, the
                // last one found is returned; on a timeout the failure is recorded and the result
                // is null.
                for (T *w : window.findChildren<T *>())
                    if (w->isVisible()) found = w;
                return found != nullptr;
            }))
            ADD_FAILURE() << testsupport::noneShown<T>(&window);
        return found;
    }
    // Presses save with the answer lost: waits until the sheet shows the outcome is unknown.
    template <typename Sheet>
    void saveLosing(Sheet *sheet, const QByteArray &request) {
        auto *notice = sheet->template findChild<QLabel *>(QStringLiteral("saveNotice"));
        ASSERT_NE(notice, nullptr);
        // The proxy is armed before the press, so the very first request is the one that loses its
        // answer.
        proxy.loseAnswersTo(request);
        sheet->save();
        // Both conditions are needed: the button must have left its saving state and the notice
        // must be up, or the next press could come while the first is still running.
        ASSERT_TRUE(waitUntil([&] { return !sheet->saveButton()->isSaving() && notice->isVisible(); }));
        EXPECT_EQ(notice->text(), app::rows::outcomeUnknownNotice());
        // From here answers get through again, so the retry learns what the first press stored.
        proxy.keepAnswers();
    }
    QString noticeOf(QWidget *sheet) { return sheet->findChild<QLabel *>(QStringLiteral("saveNotice"))->text(); }

    // The proxy is declared before the client that uses its address, so it is also destroyed after
    // it.
    testsupport::TcpProxy proxy{be->port()};
    std::unique_ptr<BackendClient> relayed;
    testsupport::NavigatorWindow window{{420, 860}};
    QWidget *page = nullptr;
};

} // namespace

TEST_F(KeptSavesLive, ACustomerIsAddedOnceAndAnEditedRetryUpdatesTheStoredOne) {
    // Both rounds share one store and one first phone number; the different names keep their row
    // counts apart.
    for (const bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "edited" : "unchanged");
        const QString name = edited ? QStringLiteral("Chị Mai") : QStringLiteral("Anh Tùng");
        openAddCustomer(page);
        AddCustomerSheet *sheet = waitFor<AddCustomerSheet>();
        // Becomes null when the sheet is destroyed, which is how the test notices that it closed.
        QPointer<AddCustomerSheet> guard(sheet);
        sheet->fields().name->setText(name);
        sheet->fields().phone->setText(QStringLiteral("0901000001"));
        saveLosing(sheet, "POST /rest/v1/customers");
        EXPECT_EQ(count("customers", "store_id = $1 AND name = $2", {store, name}), 1); // it landed
        if (edited) {
            sheet->fields().phone->setText(QStringLiteral("0901000002"));
            sheet->save();
            // The notice is already visible from the lost answer, so the wait looks for words of
            // the new text instead of visibility.
            ASSERT_TRUE(waitUntil([&] { return !sheet->saveButton()->isSaving() && noticeOf(sheet).contains("trước đó"); }));
            EXPECT_EQ(noticeOf(sheet), QStringLiteral("Khách hàng đã được lưu trước đó với tên \"Chị Mai\", số điện thoại"
                                                      " 0901000001. Bấm Lưu lần nữa để cập nhật theo thông tin mới."));
            EXPECT_FALSE(guard.isNull());
            // The second press only reported the stored row: the phone still ends in 1 and the
            // sheet stays open.
            EXPECT_EQ(count("customers", "store_id = $1 AND name = $2 AND phone = '0901000001'", {store, name}), 1);
            testsupport::saveScreenshot(sheet->window(), QStringLiteral("customer_stored_earlier"));
        }
        // This is the second press in the unchanged round and the third in the edited one. Either
        // way it must close the sheet and leave one row, with the new phone if it was edited.
        sheet->save();
        ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
        EXPECT_EQ(count("customers", "store_id = $1 AND name = $2", {store, name}), 1);
        const QString phone = edited ? QStringLiteral("0901000002") : QStringLiteral("0901000001");
        EXPECT_EQ(count("customers", "store_id = $1 AND name = $2 AND phone = $3", {store, name, phone}), 1);
    }
}

TEST_F(KeptSavesLive, ARewardStoredWithOtherPointsIsShownAndTheNextPressAddsANewOne) {
    openAddReward(page);
    AddRewardSheet *sheet = waitFor<AddRewardSheet>();
    QPointer<AddRewardSheet> guard(sheet);
    sheet->nameField()->setText(QStringLiteral("Cà phê"));
    sheet->pointsField()->setText(QStringLiteral("50"));
    saveLosing(sheet, "POST /rest/v1/loyalty_rewards");
    sheet->pointsField()->setText(QStringLiteral("60"));
    sheet->save();
    ASSERT_TRUE(waitUntil([&] { return !sheet->saveButton()->isSaving() && noticeOf(sheet).contains("trước đó"); }));
    EXPECT_EQ(noticeOf(sheet), QStringLiteral("Phần thưởng đã được lưu trước đó với tên \"Cà phê\", 50 điểm."
                                              " Thêm lần nữa sẽ ghi một phần thưởng mới."));
    EXPECT_FALSE(guard.isNull());
    // Joining the points of all rows with this name checks count and value together: "50" means
    // one row, not yet touched by the 60 in the field.
    EXPECT_EQ(be->scalar(QStringLiteral("SELECT string_agg(pts_required::text, ',') FROM public.loyalty_rewards"
                                        " WHERE store_id = $1 AND name = 'Cà phê'"),
                         {store}),
              QStringLiteral("50"));
    // Unlike a customer, a reward is not updated by the next press: a second row is written and
    // the one with 50 points remains.
    sheet->save();
    ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
    EXPECT_EQ(be->scalar(QStringLiteral("SELECT string_agg(pts_required::text, ',' ORDER BY pts_required)"
                                        " FROM public.loyalty_rewards WHERE store_id = $1 AND name = 'Cà phê'"),
                         {store}),
              QStringLiteral("50,60"));
}

TEST_F(KeptSavesLive, ANewPackageRetriedAfterALostAnswerIsOnePackageWithTheLastValues) {
    openEditPackage(page, std::nullopt);
    PackageEditSheet *sheet = waitFor<PackageEditSheet>();
    QPointer<PackageEditSheet> guard(sheet);
    sheet->nameField()->setText(QStringLiteral("Gói Vàng"));
    sheet->amountField()->setText(QStringLiteral("500.000"));
    sheet->percentField()->setText(QStringLiteral("10"));
    proxy.loseAnswersTo("/rest/v1/topup_packages");
    sheet->save();
    ASSERT_TRUE(waitUntil([&] { return !sheet->saveButton()->isSaving(); }));
    // The sheet must survive the lost answer, since the retry has to come from the same sheet to
    // reuse its id.
    ASSERT_FALSE(guard.isNull());
    proxy.keepAnswers();
    sheet->percentField()->setText(QStringLiteral("12"));
    sheet->save();
    ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
    // Here the changed retry needs no extra press: "1/12" means one row that already holds the
    // second percentage. A duplicate would give 2/12, and an ignored edit 1/10.
    EXPECT_EQ(be->scalar(QStringLiteral("SELECT count(*) || '/' || max(bonus_pct)::text FROM public.topup_packages"
                                        " WHERE store_id = $1 AND name = 'Gói Vàng'"),
                         {store}),
              QStringLiteral("1/12"));
}
