// The loyalty screen's sheets offscreen: top-up (packages, bonus, term, the operation kept while an outcome is
// unknown), the customer sheets (what an edit writes, refusals, hiding), the reward editor and the package editor.
#include "LoyaltyScreenFixture.h"

#include "modules/loyalty/screens/AddRewardSheet.h"
#include "modules/loyalty/screens/CustomerDetailSheet.h"
#include "modules/loyalty/screens/CustomerSheets.h"
#include "modules/loyalty/screens/PackageEditSheet.h"
#include "modules/loyalty/screens/PackagesTab.h"
#include "modules/loyalty/screens/TopUpSheet.h"
#include "modules/loyalty/widgets/LoyaltyWidgets.h"
#include "platform/async/Delay.h"
#include "platform/facades/Prefs.h"
#include "platform/ui/Dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace app;
using namespace app::loyalty;
using namespace loyaltyscreen;
using testsupport::Recorded;
using testsupport::Reply;
using testsupport::waitUntil;

namespace {

// Opens each sheet over a plain page instead of the whole loyalty screen, so that only the sheet
// and its writes are under test. The setup of data, server and window comes from ScreenTest.
class Sheets : public ScreenTest {
protected:
    // A page to open sheets over.
    QWidget *page() {
        // Made on the first call and reused after that, so a test that opens several sheets in
        // turn has them over the same page.
        if (!m_page) {
            m_page = new QWidget;
            window.nav->push(m_page);
        }
        return m_page;
    }
    // Returns a copy: a later change to data() does not reach a customer taken before it.
    LoyaltyCustomerModel lan() const { return data().customers[0]; }

private:
    QWidget *m_page = nullptr;
};

// What a person types (ASCII by key clicks, the rest at once).
void type(QLineEdit *field, const QString &text) {
    // Key clicks add to what is in the field, so the old text has to go first. An empty text
    // counts as ASCII and simply leaves the field cleared.
    field->clear();
    bool ascii = true;
    for (QChar ch : text) ascii = ascii && ch.unicode() < 128;
    if (ascii)
        QTest::keyClicks(field, text);
    else
        field->setText(text);
}

// A packages cell that is still loading.
const platform::state::FutureProvider<QList<TopupPackageModel>>
    pendingPackages([](platform::state::Ref) -> QCoro::Task<QList<TopupPackageModel>> {
        // The delay is there to outlast the test. A cell without a value yet is a different case
        // from one that has loaded an empty list.
        co_await platform::delay(600000);
        co_return QList<TopupPackageModel>{};
    });

} // namespace

TEST_F(Sheets, TopUpAppliesTheLargestPackageReachedWithItsBonus) {
    (void)env.container().read(_packagesProvider);
    // The packages must be there before the sheet opens; otherwise this would be the case of the
    // next test, where no bonus applies.
    ASSERT_TRUE(waitUntil([&] { return env.loaded(_packagesProvider); }));
    openTopUp(page(), lan());
    auto *sheet = opened<TopUpSheet>();
    EXPECT_EQ(sheet->confirmButton()->text(), QString::fromUtf8("Chọn gói hoặc nhập số tiền"));
    EXPECT_FALSE(sheet->confirmButton()->isEnabled());

    // 150000 passes Gói Đồng (100000) but not Gói Bạc (200000), so 5 percent gives 7500; the
    // summary rounds this to +8k and the total of 157500 to 158k. Dots and commas only group
    // digits here. 99999 is one short of the first package: it reads as 100k but earns nothing,
    // and the summary has no bonus entry.
    const struct {
        const char *typed;
        double bonus;
        const char *line;
        QStringList summary;
    } cases[] = {
        {"150000", 7500, "Áp dụng: Gói Đồng (+5% bonus)", {"150k", "+8k", "158k"}},
        {"200.000", 20000, "Áp dụng: Gói Bạc (+10% bonus)", {"200k", "+20k", "220k"}},
        {"2,000,000", 600000, "Áp dụng: Gói Kim Cương (+30% bonus)", {"2M", "+600k", "2.6M"}},
        {"99999", 0, "Nạp từ 100k mới có bonus", {"100k", "100k"}},
    };
    for (const auto &c : cases) {
        type(sheet->amountField(), QString::fromUtf8(c.typed));
        EXPECT_EQ(sheet->bonusAmount(), c.bonus) << c.typed;
        EXPECT_EQ(sheet->packageLine(), QString::fromUtf8(c.line)) << c.typed;
        EXPECT_EQ(sheet->summaryValues(), c.summary) << c.typed;
        // The term belongs to the bonus, so it is offered only when there is one.
        EXPECT_EQ(sheet->isTermShown(), c.bonus > 0) << c.typed;
    }
    // Typed over a valid amount, to show that the old summary and the enabled button do not
    // linger.
    type(sheet->amountField(), QStringLiteral("abc"));
    EXPECT_FALSE(sheet->isSummaryShown());
    EXPECT_FALSE(sheet->confirmButton()->isEnabled());

    // A chip writes its package's smallest amount into the field as plain digits, and the button
    // then names that amount.
    tap(sheet->chips()[2]);
    EXPECT_EQ(sheet->amountField()->text(), QStringLiteral("500000"));
    EXPECT_EQ(sheet->highlightedChip(), QString::fromUtf8("Gói Vàng"));
    EXPECT_EQ(sheet->confirmButton()->text(), QString::fromUtf8("Xác nhận nạp 500k"));
    // Twelve is the term before anyone touches the box.
    EXPECT_EQ(sheet->term(), 12);
    sheet->termBox()->setCurrentIndex(3);
    EXPECT_EQ(sheet->term(), std::nullopt); // "Không hạn"
    shot(QStringLiteral("loyalty_topup_sheet"));
}

TEST_F(Sheets, TopUpWithoutLoadedPackagesHasNoBonus) {
    // Replaces the fixed packages that the constructor installed, for this test only, and must
    // come before the sheet is opened.
    env.container().overrideWith(_packagesProvider, pendingPackages);
    openTopUp(page(), lan()); // the packages cell is still loading
    auto *sheet = opened<TopUpSheet>();
    // With the default packages this amount would reach Gói Vàng and its 15 percent. The sheet
    // does not wait for the list: it says there are no packages and offers no chips.
    type(sheet->amountField(), QStringLiteral("500000"));
    EXPECT_EQ(sheet->packageLine(), QString::fromUtf8("Chưa có gói nào — nạp không có bonus"));
    EXPECT_TRUE(sheet->chips().isEmpty());
}

TEST_F(Sheets, ConfirmingAgainAfterAnUnknownOutcomeSendsTheSameOperation) {
    server.onRequest = [this](const Recorded &r) {
        if (!r.path.endsWith(QStringLiteral("/rpc/wallet_top_up"))) return Reply{};
        // The request being answered is already in the list, so the first call sees a size of 1.
        // The answers are a refusal, then a failure that leaves the outcome open, then success.
        switch (sent(QStringLiteral("/rpc/wallet_top_up")).size()) {
        case 1: return Reply::json(Json{{"message", "Hết hạn số tiền nạp"}, {"code", "22023"}}, 400);
        case 2: return Reply::json(Json{{"message", "Mất kết nối"}}, 503);
        default: return Reply::json(Json{{"real_balance", 400000}, {"bonus_balance", 0}});
        }
    };
    openTopUp(page(), lan());
    auto *sheet = opened<TopUpSheet>();
    // An operation id exists only from the first confirm on, not from the opening of the sheet.
    EXPECT_TRUE(sheet->operationId().isEmpty());
    type(sheet->amountField(), QStringLiteral("100001"));
    tap(sheet->confirmButton());
    ASSERT_TRUE(waitUntil([&] { return snack().startsWith(QString::fromUtf8("Lỗi: ")); }));
    // The message may show before the sheet is ready again, and a click on a disabled button does
    // nothing, so the button is awaited before the next tap.
    ASSERT_TRUE(waitUntil([&] { return sheet->confirmButton()->isEnabled(); }));
    EXPECT_TRUE(sheet->operationId().isEmpty()) << "refused: nothing written, the next confirm is new";
    // The notice is only for an outcome that is not known; a clear refusal shows just the error.
    EXPECT_FALSE(sheet->saveNotice()->isVisible());

    tap(sheet->confirmButton());
    // The start of the text differs from the first error, so this cannot be satisfied by the
    // message still on screen from the refusal.
    ASSERT_TRUE(waitUntil([&] { return snack().startsWith(QString::fromUtf8("Lỗi: Mất kết nối")); }));
    ASSERT_TRUE(waitUntil([&] { return sheet->confirmButton()->isEnabled(); }));
    EXPECT_TRUE(sheet->saveNotice()->isVisible());
    // An edit after an unknown outcome keeps the operation: the server tells whether it was written.
    type(sheet->amountField(), QStringLiteral("100000"));
    tap(sheet->confirmButton());
    ASSERT_TRUE(closed<TopUpSheet>());
    EXPECT_EQ(snack(), QString::fromUtf8("✅ Đã nạp 100k cho Lê Anh"));
    const QList<Recorded> calls = sent(QStringLiteral("/rpc/wallet_top_up"));
    ASSERT_EQ(calls.size(), 3);
    // The refused attempt gave up its id, so the second call has a new one. The second ended
    // without an answer, so the third repeats its id.
    EXPECT_NE(calls[0].json()["p_op_id"], calls[1].json()["p_op_id"]);
    EXPECT_EQ(calls[1].json()["p_op_id"], calls[2].json()["p_op_id"]);
    // The repeated call carries the amount as edited, 100000 and not the earlier 100001, under the
    // kept id.
    EXPECT_EQ(calls[2].json()["p_amount"], 100000);
    EXPECT_EQ(calls[2].json()["p_months"], 12);
}

// The sheet shows the stored e-mail and note (from the live list, newer than the detail sheet's copy) and writes
// them only when changed: as shown they stay, emptied they go.
TEST_F(Sheets, EditShowsTheStoredContactAndWritesOnlyWhatChanged) {
    const LoyaltyCustomerModel copy = lan(); // the detail sheet's copy: no e-mail, no note
    data().customers[0].email = QStringLiteral("lan@quan.vn");
    data().customers[0].note = QString::fromUtf8("Dị ứng tôm & \"cay\"");
    // The first read starts the cell, which then takes the e-mail and note set just above. The
    // sheet fills those two fields from this list, so it must have a value before the sheet opens.
    ASSERT_TRUE(waitUntil([&] { return env.container().read(_allCustomersProvider).hasValue(); }));
    // Each case names an edit and the exact body it should send. Name and phone are in each body,
    // changed or not; e-mail and note appear only when they were changed.
    struct Case {
        const char *name;
        std::function<void(EditCustomerSheet *)> edit;
        const char *written;
    } cases[] = {
        {"name and phone", [](EditCustomerSheet *s) {
             // The name is trimmed, and a phone of blanks only is sent as null, not as an empty
             // text.
             s->fields().name->setText(QString::fromUtf8("  Lê Anh Mới "));
             s->fields().phone->setText(QStringLiteral("  "));
         }, R"({"name":"Lê Anh Mới","phone":null})"},
        {"note emptied, e-mail changed", [](EditCustomerSheet *s) {
             // An emptied note must be sent as null to be removed. Leaving the key out, as in the
             // case above, means the stored note stays.
             s->fields().note->setText(QStringLiteral(" "));
             s->fields().email->setText(QStringLiteral("anh@quan.vn"));
         }, R"({"name":"Lê Anh","phone":"0918123456","email":"anh@quan.vn","note":null})"},
        {"a new note", [](EditCustomerSheet *s) { s->fields().note->setText(QString::fromUtf8("Khách quen")); },
         R"({"name":"Lê Anh","phone":"0918123456","note":"Khách quen"})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts the count anew, so that the single request expected below is the one from this
        // case.
        server.requests.clear();
        // The success message is the same in each case; one left from the case before would
        // satisfy the check below too early.
        platform::ui::Snack::hide(&window);
        // The same copy is good for each case: the recorder stores nothing, so the list still
        // holds the original contact when the next sheet opens.
        openEditCustomerSheet(page(), copy);
        auto *sheet = opened<EditCustomerSheet>();
        EXPECT_EQ(sheet->fields().name->text(), QString::fromUtf8("Lê Anh"));
        EXPECT_EQ(sheet->fields().phone->text(), QStringLiteral("0918123456"));
        EXPECT_EQ(sheet->fields().email->text(), QStringLiteral("lan@quan.vn"));
        EXPECT_EQ(sheet->fields().note->text(), QString::fromUtf8("Dị ứng tôm & \"cay\""));
        // Compares addresses to take the picture for the first case only; this needs c to be a
        // reference into the array.
        if (&c == &cases[0]) shot(QStringLiteral("loyalty_edit_customer"));
        c.edit(sheet);
        tap(sheet->saveButton());
        ASSERT_TRUE(closed<EditCustomerSheet>());
        EXPECT_EQ(snack(), QString::fromUtf8("✅ Đã cập nhật thông tin khách"));
        const QList<Recorded> patches = sent(QStringLiteral("/customers"));
        ASSERT_EQ(patches.size(), 1);
        Json body = patches[0].json();
        // The time of the update differs from run to run, so it is taken out before the exact
        // comparison.
        body.erase("updated_at");
        EXPECT_EQ(body, Json::parse(c.written));
    }
}

TEST_F(Sheets, EditRefusesABlankName) {
    openEditCustomerSheet(page(), lan());
    auto *sheet = opened<EditCustomerSheet>();
    sheet->fields().name->setText(QStringLiteral("   "));
    tap(sheet->saveButton());
    // Blanks only count as no name. The check happens in the tap itself, before anything is sent,
    // so neither this nor the next line has to wait.
    EXPECT_EQ(sheet->fields().name->errorText(), QString::fromUtf8("Vui lòng nhập tên"));
    EXPECT_TRUE(sent(QStringLiteral("/customers")).isEmpty());
}

TEST_F(Sheets, FailedSavesAndHidesKeepTheSheetWithTheError) {
    server.onRequest = [](const Recorded &r) {
        // Saving and hiding both write to the customers table, so one answer makes both fail.
        if (r.path.endsWith(QStringLiteral("/customers"))) return Reply::json(Json{{"message", "Mất kết nối"}}, 503);
        return Reply{};
    };
    openEditCustomerSheet(page(), lan());
    auto *sheet = opened<EditCustomerSheet>();
    tap(sheet->saveButton());
    ASSERT_TRUE(waitUntil([&] { return snack().startsWith(QString::fromUtf8("Lỗi: Mất kết nối")); }));
    // The sheet must be usable again before its delete button is tapped.
    ASSERT_TRUE(waitUntil([&] { return sheet->saveButton()->isEnabled(); }));

    tap(sheet->deleteButton());
    auto *dialog = opened<platform::ui::AlertDialog>();
    EXPECT_EQ(dialog->messageLabel()->text(),
              QString::fromUtf8("Thông tin \"Lê Anh\" sẽ bị ẩn khỏi danh sách. Lịch sử giao dịch vẫn được lưu."));
    // The failed save left the very message that the failed hide should bring. It is removed here,
    // or the wait below would end before the hide was answered.
    platform::ui::Snack::hide(&window);
    // The button is found by its text. If the label changed, nothing would be tapped and the wait
    // below would fail.
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->text() == QString::fromUtf8("Xoá")) tap(b);
    ASSERT_TRUE(waitUntil([&] { return snack().startsWith(QString::fromUtf8("Lỗi: Mất kết nối")); }));
    // A failed hide leaves the edit sheet open behind the question, so nothing typed is lost.
    EXPECT_NE(window.findChild<EditCustomerSheet *>(), nullptr);
    // Takes the last request because the failed save went to the same table. Hiding only sets the
    // flag and sends no other field; the row itself is not deleted.
    const Json hide = sent(QStringLiteral("/customers")).last().json();
    EXPECT_EQ(hide, Json::parse(R"({"is_deleted":true})"));
}

TEST_F(Sheets, AddCustomerTrimsAndSendsNoneForBlankFields) {
    openAddCustomer(page());
    auto *sheet = opened<AddCustomerSheet>();
    shot(QStringLiteral("loyalty_add_customer"));
    sheet->fields().name->setText(QString::fromUtf8(" Hoa "));
    sheet->fields().phone->setText(QStringLiteral("abc")); // not checked
    tap(sheet->saveButton());
    ASSERT_TRUE(closed<AddCustomerSheet>());
    const Json row = sent(QStringLiteral("/customers"))[0].json();
    // Accepts the insert as a single object or as a list of rows; either way the first row is
    // meant.
    const Json first = row.is_array() ? row[0] : row;
    EXPECT_EQ(first["name"], "Hoa");
    EXPECT_EQ(first["phone"], "abc");
    // A field left blank is sent as null, not as an empty text.
    EXPECT_EQ(first["email"], nullptr);
    EXPECT_EQ(first["store_id"], kStore.toStdString());
}

TEST_F(Sheets, RewardPresetsFillTheFormAndTheHeaderFollowsThePoints) {
    openAddReward(page());
    auto *sheet = opened<AddRewardSheet>();
    ASSERT_EQ(sheet->presetChips().size(), 5);
    EXPECT_EQ(sheet->previewText(), QString());
    // Index 2 is the third preset; it fills both name and points, and the header takes the points
    // from the field.
    tap(sheet->presetChips()[2]);
    EXPECT_EQ(sheet->nameField()->text(), QString::fromUtf8("🎁 Giảm 10%"));
    EXPECT_EQ(sheet->pointsField()->text(), QStringLiteral("100"));
    EXPECT_EQ(sheet->previewText(), QString::fromUtf8("100 điểm"));
    shot(QStringLiteral("loyalty_add_reward"));
    // The header shows points only for a number above zero; empty, zero, negative and unreadable
    // input clear it. The last value, "abc", stays in the field and is what the next save refuses.
    for (const char *typed : {"", "0", "-5", "abc"}) {
        sheet->pointsField()->setText(QString::fromLatin1(typed));
        EXPECT_EQ(sheet->previewText(), QString()) << typed;
    }
    tap(sheet->saveButton());
    EXPECT_EQ(sheet->pointsField()->errorText(), QString::fromUtf8("Nhập điểm > 0"));
    sheet->nameField()->setText(QStringLiteral("  "));
    // Here the comma is a decimal sign: 12,5 means 12.5. In the top-up amount it only groups
    // digits.
    sheet->pointsField()->setText(QStringLiteral("12,5"));
    tap(sheet->saveButton());
    EXPECT_EQ(sheet->nameField()->errorText(), QString::fromUtf8("Vui lòng nhập tên"));
    // The points are valid now, so their error from the last save must be gone even though this
    // save is refused for the name.
    EXPECT_EQ(sheet->pointsField()->errorText(), QString());
    EXPECT_TRUE(sent(QStringLiteral("/loyalty_rewards")).isEmpty());

    // Only the name is put right; the points from the refused save are still in the form.
    sheet->nameField()->setText(QString::fromUtf8("Bánh"));
    tap(sheet->saveButton());
    ASSERT_TRUE(closed<AddRewardSheet>());
    EXPECT_EQ(snack(), QString::fromUtf8("✅ Đã thêm phần thưởng \"Bánh\""));
    const Json row = sent(QStringLiteral("/loyalty_rewards"))[0].json();
    const Json first = row.is_array() ? row[0] : row;
    // The fraction is kept in the written row. No discount was entered, so that field goes out as
    // null.
    EXPECT_EQ(first["pts_required"], 12.5);
    EXPECT_EQ(first["discount_amount"], nullptr);
    EXPECT_EQ(first["is_active"], true);
}

TEST_F(Sheets, RewardSaveWithoutAStoreShowsTheErrorAndStays) {
    // The session still holds its store id, so the error below shows that saving goes by the
    // stored preference. Prefs is reset too, so that it does not answer with the value it had
    // before.
    env.fake().prefs.erase("auth_store_id");
    platform::Prefs::resetForTests();
    openAddReward(page());
    auto *sheet = opened<AddRewardSheet>();
    tap(sheet->presetChips()[0]);
    tap(sheet->saveButton());
    ASSERT_TRUE(waitUntil([&] { return snack() == QString::fromUtf8("Lỗi: Chưa chọn quán"); }));
    // The button comes back enabled and with its usual label, so the save can be tried again.
    ASSERT_TRUE(waitUntil([&] { return sheet->saveButton()->isEnabled(); }));
    EXPECT_EQ(sheet->saveButton()->text(), QString::fromUtf8("Thêm phần thưởng"));
}

TEST_F(Sheets, PackageEditorReadsTypedNumbersAndKeepsIdAndOrder) {
    TopupPackageModel gold = defaultPackages()[2];
    // A fraction on purpose: rounding the percent for display would change the package on the next
    // save.
    gold.bonusPct = 12.5;
    openEditPackage(page(), gold);
    auto *sheet = opened<PackageEditSheet>();
    EXPECT_EQ(sheet->percentField()->text(), QStringLiteral("12.5")); // the stored percent, exactly
    EXPECT_EQ(sheet->amountField()->text(), QStringLiteral("500000"));
    shot(QStringLiteral("loyalty_edit_package"));

    // Each row breaks one field and keeps the other two valid, so the message can only come from
    // that field. The rows cover a blank name, an amount that is no number, an amount of zero and
    // an empty percent.
    const struct {
        const char *name, *amount, *percent, *error;
    } refusals[] = {{"  ", "500000", "15", "Vui lòng nhập tên gói"},
                    {"Vàng", "abc", "15", "Số tiền nạp phải là số lớn hơn 0"},
                    {"Vàng", "0", "15", "Số tiền nạp phải là số lớn hơn 0"},
                    {"Vàng", "500000", "", "% bonus phải là số lớn hơn 0"}};
    for (const auto &r : refusals) {
        // All three fields are typed anew each time, since the sheet stays open and would keep the
        // bad value of the row before.
        type(sheet->nameField(), QString::fromUtf8(r.name));
        type(sheet->amountField(), QString::fromLatin1(r.amount));
        type(sheet->percentField(), QString::fromLatin1(r.percent));
        tap(sheet->saveButton());
        EXPECT_EQ(sheet->errorText(), QString::fromUtf8(r.error)) << r.amount;
    }
    // None of the refused saves got as far as a request.
    EXPECT_TRUE(sent(QStringLiteral("/topup_packages")).isEmpty());

    type(sheet->nameField(), QString::fromUtf8("Vàng+"));
    // In the amount a dot groups digits, so this is 600000; in the percent below the comma is a
    // decimal sign, giving 12.5.
    type(sheet->amountField(), QStringLiteral("600.000"));
    type(sheet->percentField(), QStringLiteral("12,5"));
    tap(sheet->saveButton());
    ASSERT_TRUE(closed<PackageEditSheet>());
    const Json row = sent(QStringLiteral("/topup_packages"))[0].json();
    const Json first = row.is_array() ? row[0] : row;
    // Id and place in the list are not on the form. They are carried over from the package that
    // was opened, so the write changes that package instead of adding another.
    EXPECT_EQ(first["id"], gold.id.toStdString());
    EXPECT_EQ(first["sort_order"], 2);
    EXPECT_EQ(first["min_amount"], 600000);
    EXPECT_EQ(first["bonus_pct"], 12.5);
    EXPECT_EQ(first["is_active"], true);
}

TEST_F(Sheets, PackageSaveWithoutAStoreShowsTheErrorAndStays) {
    // As for rewards, only the preference is removed and the session keeps its store.
    env.fake().prefs.erase("auth_store_id");
    platform::Prefs::resetForTests();
    // No package is passed, so this is the editor for a new one. The fields are filled with valid
    // values, to get past the form's own checks to the missing store.
    openEditPackage(page(), std::nullopt);
    auto *sheet = opened<PackageEditSheet>();
    type(sheet->nameField(), QStringLiteral("Mới"));
    type(sheet->amountField(), QStringLiteral("100000"));
    type(sheet->percentField(), QStringLiteral("5"));
    tap(sheet->saveButton());
    ASSERT_TRUE(waitUntil([&] { return snack() == QString::fromUtf8("Lỗi: Chưa chọn quán"); }));
    // The sheet stays open, so what was typed can still be saved once a store is chosen.
    EXPECT_NE(window.findChild<PackageEditSheet *>(), nullptr);
}

TEST_F(Sheets, AFailedPackageDeleteKeepsTheDialog) {
    server.onRequest = [](const Recorded &r) {
        // Deleting a package is sent as a PATCH, so only that method fails; other requests get the
        // default reply.
        if (r.method == "PATCH" && r.path.endsWith(QStringLiteral("/topup_packages")))
            return Reply::json(Json{{"message", "Mất kết nối"}}, 503);
        return Reply{};
    };
    auto *tab = new PackagesTab;
    window.nav->push(tab);
    // The rows come from an asynchronous cell, and there are no delete buttons to tap until they
    // are in.
    ASSERT_TRUE(waitUntil([&] { return tab->rowCount() == 5; }));
    // Index 1 is Gói Bạc, the name the question has to show.
    tap(tab->deleteButtons()[1]);
    auto *dialog = opened<platform::ui::AlertDialog>();
    EXPECT_EQ(dialog->messageLabel()->text(), QString::fromUtf8("Xác nhận xoá gói \"Gói Bạc\"?"));
    shot(QStringLiteral("loyalty_delete_package"));
    tap(dialog->findChild<QPushButton *>(QStringLiteral("confirmDelete")));
    ASSERT_TRUE(waitUntil([&] { return snack().startsWith(QString::fromUtf8("Lỗi: Mất kết nối")); }));
    // The question stays after the failure, so the delete can be confirmed again.
    EXPECT_NE(window.findChild<platform::ui::AlertDialog *>(), nullptr);
    // A package is switched off, not removed: the only field sent is is_active.
    EXPECT_EQ(sent(QStringLiteral("/topup_packages")).last().json(), Json::parse(R"({"is_active":false})"));
}

TEST_F(Sheets, TheDetailSheetLeadsToAFirstTopUp) {
    // The customer with no balance of either kind, the one who gets no row in the wallet tab; the
    // detail sheet is the way to a first top-up.
    const LoyaltyCustomerModel noWallet = data().customers[3];
    openCustomerDetail(page(), noWallet);
    auto *detail = opened<CustomerDetailSheet>();
    tap(detail->topUpButton());
    auto *sheet = opened<TopUpSheet>();
    // An untouched wallet reads as a plain 0, not as an empty text.
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("balanceText"))->text(),
              QString::fromUtf8("Số dư hiện tại: 0"));
}
