// The record page: card and breakdown, extra items through the add sheet, the lock after approval, the shift
// sheet, and a change without a store.
#include "ScreensLive.h"

#include "core/theme/AppColors.h"
#include "modules/tinhluong/screens/AddItemSheet.h"
#include "modules/tinhluong/screens/RecordDetailScreen.h"
#include "modules/tinhluong/screens/ShiftDetailSheet.h"

#include "support/RelayedClient.h"

#include <QLineEdit>
#include <QPushButton>

using namespace payrollscreens;
using namespace app::tinhluong;

namespace {

// Opens and saves the add sheet for the tests below. Widgets are looked up by object name in the
// current window, so one sheet has to be gone before the next is opened.
class RecordScreensLive : public ScreensLive {
protected:
    // Taps the page's add button and waits for the sheet to come up. The result can be null, so
    // callers check it before use.
    AddItemSheet *openAddSheet() {
        tap(visible<QPushButton>(QStringLiteral("recordAddItem")));
        return await<AddItemSheet>(QStringLiteral("addItemSheet"));
    }
    // Adds an item through the sheet as a person types it.
    void addThroughSheet(const QString &type, const QString &label, const QString &amount, const QString &note = {}) {
        // An ASSERT here leaves this helper but not the test that called it. The test goes on and
        // then fails at its own wait for the new net.
        AddItemSheet *sheet = openAddSheet();
        ASSERT_TRUE(sheet);
        // The type is the tail of a button's object name: "bonus" taps itemType_bonus.
        tap(visible<QPushButton>(QStringLiteral("itemType_") + type));
        // keyClicks() sends characters as Latin-1 and would lose Vietnamese letters such as "ư",
        // so the label goes in whole through insert(). The amount is plain digits and is typed key
        // by key, which runs the field's regrouping as it grows.
        visible<QLineEdit>(QStringLiteral("itemLabel"))->insert(label);
        QTest::keyClicks(visible<QLineEdit>(QStringLiteral("itemAmount")), amount);
        if (!note.isEmpty()) visible<QLineEdit>(QStringLiteral("itemNote"))->insert(note);
        tap(visible<QPushButton>(QStringLiteral("itemSave")));
        // The closed sheet is the sign that the save went through. The page may still be reading
        // the record again, so callers wait for the net themselves.
        ASSERT_TRUE(waitUntil([&] { return !visible<AddItemSheet>(QStringLiteral("addItemSheet")); }));
    }
};

} // namespace

TEST_F(RecordScreensLive, ItemsMoveTheNetAndLockAfterApproval) {
    const PayrollPeriodModel june = juneWithRecords();
    actAs(p.lan, store, true);
    const PayrollRecordModel binh = recordModel(june.id, p.binh);
    // The later sums start from this figure: 8 hours by the hour for 200,000, which is 25,000 an
    // hour.
    ASSERT_EQ(binh.netPay, 200000);
    auto *page = show(new RecordDetailScreen(binh, june));
    ASSERT_TRUE(await<QLabel>(QStringLiteral("itemsEmpty")));
    EXPECT_EQ(textOf(QStringLiteral("payslipNet")), "200.000đ");
    EXPECT_EQ(textOf(QStringLiteral("payslipMode")), "Theo giờ");
    EXPECT_EQ(textOf(QStringLiteral("payslipStatus")), "Chờ trả");
    EXPECT_EQ(textOf(QStringLiteral("grossRow")), "+200.000đ");
    EXPECT_EQ(textOf(QStringLiteral("statHours")), "8h");
    EXPECT_EQ(textOf(QStringLiteral("statAbsent")), "0 ngày"); // by the hour: absence deducts nothing
    shots(QStringLiteral("payroll_record_page"));

    // The amount field: letters dropped, twenty nines refused, a pasted grouping kept, clearing clears the preview.
    AddItemSheet *sheet = openAddSheet();
    ASSERT_TRUE(sheet);
    QLineEdit *amount = visible<QLineEdit>(QStringLiteral("itemAmount"));
    QTest::keyClicks(amount, QStringLiteral("1a5b0"));
    EXPECT_EQ(amount->text(), "150");
    QTest::keyClicks(amount, QStringLiteral("99999999999999999999"));
    // The field holds 150 and takes nines until the number has 19 digits: 150 and sixteen nines. A
    // seventeenth would go past the largest signed 64-bit number, about 9.22 quintillion, so the
    // last four change nothing.
    EXPECT_EQ(amount->text(), "1.509.999.999.999.999.999");
    // With the whole text selected, insert() replaces the old number instead of adding to it.
    amount->selectAll();
    amount->insert(QStringLiteral("1.500.000"));
    EXPECT_EQ(amount->text(), "1.500.000");
    EXPECT_EQ(sheet->preview(), "= 1.500.000đ");
    tap(visible<QPushButton>(QStringLiteral("itemType_deduction")));
    // The preview takes the colour of the chosen type, so picking the deduction must change its
    // style sheet without a change to the amount.
    EXPECT_TRUE(visible<QLabel>(QStringLiteral("itemAmountPreview"))
                    ->styleSheet()
                    .contains(app::AppColors::css(app::AppColors::payroll::deduction)));
    shots(QStringLiteral("payroll_add_item_sheet"));
    // Nothing without a name; nothing without an amount.
    tap(visible<QPushButton>(QStringLiteral("itemSave")));
    // The amount is valid here and the name is still empty. A save that had started would show in
    // isSaving().
    EXPECT_FALSE(sheet->isSaving());
    amount->selectAll();
    QTest::keyClick(amount, Qt::Key_Backspace);
    EXPECT_EQ(amount->text(), "");
    EXPECT_EQ(sheet->preview(), "");
    // The other half of the rule: now there is a name, and the amount has been cleared.
    visible<QLineEdit>(QStringLiteral("itemLabel"))->insert(QStringLiteral("Tạm ứng"));
    tap(visible<QPushButton>(QStringLiteral("itemSave")));
    EXPECT_FALSE(sheet->isSaving());
    window->nav->maybePop();
    // Waits until the sheet is gone, or the next lookup of addItemSheet could find this one and
    // type into it.
    ASSERT_TRUE(waitUntil([&] { return !visible<AddItemSheet>(QStringLiteral("addItemSheet")); }));

    // Bonus 200,000 and deduction 50,000: the card's net rises by 150,000.
    addThroughSheet(QStringLiteral("bonus"), QStringLiteral("Thưởng chuyên cần"), QStringLiteral("200000"),
                    QStringLiteral("   "));
    // 200,000 for the hours and 200,000 bonus.
    ASSERT_TRUE(waitUntil([&] { return textOf(QStringLiteral("payslipNet")) == QStringLiteral("400.000đ"); }));
    addThroughSheet(QStringLiteral("deduction"), QStringLiteral("Làm vỡ ly"), QStringLiteral("50000"),
                    QStringLiteral("Ly thuỷ tinh"));
    ASSERT_TRUE(waitUntil([&] { return textOf(QStringLiteral("payslipNet")) == QStringLiteral("350.000đ"); }));
    // The net on the card and the list of tiles are waited for separately, so the tiles are not
    // indexed before both are there.
    ASSERT_TRUE(waitUntil([&] { return allVisible<QFrame>(QStringLiteral("itemTile")).size() == 2; }));
    const QList<QFrame *> tiles = allVisible<QFrame>(QStringLiteral("itemTile"));
    EXPECT_EQ(tiles[0]->findChild<QLabel *>(QStringLiteral("itemAmountText"))->text(), "-50.000đ"); // newest first
    EXPECT_EQ(tiles[1]->findChild<QLabel *>(QStringLiteral("itemAmountText"))->text(), "+200.000đ");
    // The gross row follows the items too: 200,000 + 200,000 - 50,000.
    EXPECT_EQ(textOf(QStringLiteral("grossRow")), "+350.000đ");
    // The bonus was given a note of three blanks. That is not an empty string, so the helper did
    // type it, and NULL here proves that blanks are stored as no note.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM public.payroll_items WHERE label = 'Thưởng chuyên cần'"
                                   " AND record_id = $1 AND note IS NULL"),
                    {binh.id}),
              1);
    // The page's own record has to follow as well, not just the text on the card.
    EXPECT_EQ(page->record().netPay, 350000);
    shots(QStringLiteral("payroll_record_items"));

    // Deleting one reads the record again.
    tap(tiles[0]->findChild<QPushButton *>(QStringLiteral("itemDelete")));
    ASSERT_TRUE(waitUntil([&] { return textOf(QStringLiteral("payslipNet")) == QStringLiteral("400.000đ"); }));
    ASSERT_TRUE(waitUntil([&] { return allVisible<QFrame>(QStringLiteral("itemTile")).size() == 1; }));

    // Approved: no adding or deleting.
    runSync(repo.updatePeriodStatus(june.id, QStringLiteral("pending_review")));
    // The period passes through pending_review on its way to approved. The model returned by this
    // second step is the one handed to the new page, since june still holds the old status.
    const PayrollPeriodModel approved = runSync(repo.updatePeriodStatus(june.id, QStringLiteral("approved")));
    window.reset();
    show(new RecordDetailScreen(recordModel(june.id, p.binh), approved));
    // The remaining item must be on screen before the buttons are looked for. On a page that is
    // still loading, a missing delete button would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return allVisible<QFrame>(QStringLiteral("itemTile")).size() == 1; }));
    EXPECT_FALSE(visible<QPushButton>(QStringLiteral("recordAddItem")));
    EXPECT_FALSE(visible<QPushButton>(QStringLiteral("itemDelete")));
    // The lock covers changes to the items; the PDF can still be exported.
    EXPECT_TRUE(visible<QPushButton>(QStringLiteral("recordExportPdf")));
    shots(QStringLiteral("payroll_record_locked"));
}

TEST_F(RecordScreensLive, TheShiftSheetListsTheMembersClosedShiftsOfThisStore) {
    const PayrollPeriodModel june = juneWithRecords(); // Bình: 2 June 08:00–16:00
    // 8 hours, 30 minutes and 59 seconds, shown below as 8.5h. This is also the row expected to
    // carry the late label.
    shift(p.binh, local(2025, 6, 10, 8), local(2025, 6, 10, 16, 30, 59), true, 12);
    shift(p.binh, local(2025, 6, 30, 22), local(2025, 6, 30, 23, 30));
    // It ends inside June but starts on 31 May: the clock-in decides which period a shift belongs
    // to.
    shift(p.binh, local(2025, 5, 31, 23), local(2025, 6, 1, 1));   // before the window
    shift(p.binh, local(2025, 7, 1, 0, 10), local(2025, 7, 1, 2)); // after it
    db().query(QStringLiteral("INSERT INTO public.staff_shifts (user_id, store_id, clock_in) VALUES ($1, $2, $3)"
                              " RETURNING id"),
               {p.binh, store, app::rows::isoUtc(local(2025, 6, 20, 8))}); // still open
    // A closed shift in the middle of June, left out just because it was worked at another store.
    db().query(QStringLiteral("INSERT INTO public.staff_shifts (user_id, store_id, clock_in, clock_out) VALUES"
                              " ($1, $2, $3, $4) RETURNING id"),
               {p.binh, p.storeB, app::rows::isoUtc(local(2025, 6, 15, 8)), app::rows::isoUtc(local(2025, 6, 15, 12))});
    actAs(p.lan, store, true);
    show(new RecordDetailScreen(recordModel(june.id, p.binh), june));
    tap(await<QWidget>(QStringLiteral("shiftSummaryGrid")));
    auto *sheet = await<ShiftDetailSheet>(QStringLiteral("shiftDetailSheet"));
    ASSERT_TRUE(sheet);
    // Rows added to the open sheet are shown on the next turn of the loop.
    ASSERT_TRUE(
        waitUntil([&] { return !sheet->isLoading() && !allVisible<QWidget>(QStringLiteral("shiftRow")).isEmpty(); }));
    const QList<QWidget *> rows = allVisible<QWidget>(QStringLiteral("shiftRow"));
    // Of seven shifts three remain: 2, 10 and 30 June. The two outside the window, the open one
    // and the one at the other store are left out.
    ASSERT_EQ(rows.size(), 3);
    // Reads a label that must exist in the row. The late label is optional, so it is looked up
    // directly below and tested for null.
    const auto label = [](QWidget *row, const char *name) { return row->findChild<QLabel *>(name)->text(); };
    EXPECT_EQ(label(rows[0], "shiftDay"), "30/06/2025"); // newest first
    EXPECT_EQ(label(rows[0], "shiftTimes"), "22:00 → 23:30");
    EXPECT_EQ(label(rows[1], "shiftHours"), "8.5h");
    EXPECT_TRUE(rows[1]->findChild<QLabel *>("shiftLate"));
    EXPECT_FALSE(rows[2]->findChild<QLabel *>("shiftLate"));
    EXPECT_EQ(label(rows[2], "shiftHours"), "8h");
    shots(QStringLiteral("payroll_shift_sheet"));
}

TEST_F(RecordScreensLive, WithoutAStoreTheSheetSaysSoAndKeepsTheEntries) {
    const PayrollPeriodModel june = juneWithRecords();
    actAs(p.lan, store, true);
    show(new RecordDetailScreen(recordModel(june.id, p.binh), june));
    AddItemSheet *sheet = openAddSheet();
    ASSERT_TRUE(sheet);
    visible<QLineEdit>(QStringLiteral("itemLabel"))->insert(QStringLiteral("Phụ cấp xăng"));
    QTest::keyClicks(visible<QLineEdit>(QStringLiteral("itemAmount")), QStringLiteral("30000"));
    // The store is taken away while the sheet is open and filled in, so the failure comes at the
    // save and not at opening.
    actAs(p.lan, std::nullopt);
    tap(visible<QPushButton>(QStringLiteral("itemSave")));
    ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("Lỗi: Chưa chọn quán"); }));
    EXPECT_TRUE(visible<AddItemSheet>(QStringLiteral("addItemSheet")));
    EXPECT_EQ(visible<QLineEdit>(QStringLiteral("itemAmount"))->text(), "30.000");
    // The button has to be usable again after the error, or the entries could not be saved a
    // second time.
    EXPECT_TRUE(visible<QPushButton>(QStringLiteral("itemSave"))->isEnabled());
    const QString binhRecord = recordModel(june.id, p.binh).id;
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM public.payroll_items WHERE record_id = $1"), {binhRecord}), 0);
    shots(QStringLiteral("payroll_add_item_no_store"));
    // The store back: the same entries save once.
    actAs(p.lan, store);
    tap(visible<QPushButton>(QStringLiteral("itemSave")));
    ASSERT_TRUE(waitUntil([&] { return !visible<AddItemSheet>(QStringLiteral("addItemSheet")); }));
    // 200,000 + 30,000. If the refused attempt had been stored as well, the net would be 260,000.
    ASSERT_TRUE(waitUntil([&] { return textOf(QStringLiteral("payslipNet")) == QStringLiteral("230.000đ"); }));
}

TEST_F(RecordScreensLive, ARetryAfterALostAnswerNeverAddsTheEditedItem) {
    const PayrollPeriodModel june = juneWithRecords();
    actAs(p.lan, store, true);
    const PayrollRecordModel binh = recordModel(june.id, p.binh);
    ASSERT_EQ(binh.netPay, 200000);
    // Stands between the app and the server, so that a call can reach the server while its answer
    // is lost. It is set up before the page is shown.
    testsupport::RelayedClient relayed(db().mintUserToken(p.lan), store);
    show(new RecordDetailScreen(binh, june));
    ASSERT_TRUE(await<QLabel>(QStringLiteral("itemsEmpty")));
    // Reads the table directly, so it sees what was stored even when the app got no answer.
    // Ordering by amount keeps the expected text independent of the order of saving.
    const auto items = [&] {
        return db().query(QStringLiteral("SELECT label, amount FROM public.payroll_items WHERE record_id = $1"
                                         " ORDER BY amount"),
                          {binh.id})
            .dump();
    };
    // Fills in a new sheet and saves it with the answer lost: the row is stored, but the sheet can
    // only say that the outcome is unknown. Answers are let through again before it returns, so
    // the next save is a normal one. It returns a pointer, so it uses EXPECT, as ASSERT needs a
    // void function.
    const auto lostSave = [&](const QString &label, const QString &amount) {
        AddItemSheet *sheet = openAddSheet();
        EXPECT_TRUE(sheet);
        visible<QLineEdit>(QStringLiteral("itemLabel"))->insert(label);
        QTest::keyClicks(visible<QLineEdit>(QStringLiteral("itemAmount")), amount);
        relayed.proxy.loseAnswersTo("/rpc/add_payroll_item");
        tap(visible<QPushButton>(QStringLiteral("itemSave")));
        EXPECT_TRUE(waitUntil([&] { return !sheet->isSaving() && sheet->saveNotice()->isVisible(); }));
        EXPECT_EQ(sheet->saveNotice()->text(), app::rows::outcomeUnknownNotice());
        relayed.proxy.keepAnswers();
        return sheet;
    };

    // Saved again unchanged: the item that landed, once.
    lostSave(QStringLiteral("Phụ cấp xăng"), QStringLiteral("100000"));
    EXPECT_EQ(items(), R"([{"label":"Phụ cấp xăng","amount":100000}])");
    tap(visible<QPushButton>(QStringLiteral("itemSave")));
    ASSERT_TRUE(waitUntil([&] { return !visible<AddItemSheet>(QStringLiteral("addItemSheet")); }));
    // 200,000 + 100,000. A second copy of the item would have made it 400,000.
    ASSERT_TRUE(waitUntil([&] { return textOf(QStringLiteral("payslipNet")) == QStringLiteral("300.000đ"); }));

    // Edited before saving again: the stored item is named and counted once; the sheet stays.
    AddItemSheet *sheet = lostSave(QStringLiteral("Chuyên cần"), QStringLiteral("500000"));
    QLineEdit *amount = visible<QLineEdit>(QStringLiteral("itemAmount"));
    // Only the amount changes. The label stays, yet the entries no longer match the row that was
    // stored with 500,000.
    amount->selectAll();
    amount->insert(QStringLiteral("300000"));
    tap(visible<QPushButton>(QStringLiteral("itemSave")));
    const QString stored = QStringLiteral("Khoản đã được lưu trước đó với nội dung \"Chuyên cần\", số tiền 500.000đ. "
                                          "Lưu lần nữa sẽ ghi thêm một khoản mới.");
    // The notice is already visible from the lost save, so the wait compares its text. It must
    // give the stored 500.000đ, not the 300,000 now typed.
    ASSERT_TRUE(waitUntil([&] { return !sheet->isSaving() && sheet->saveNotice()->text() == stored; }))
        << sheet->saveNotice()->text().toStdString();
    EXPECT_EQ(visible<AddItemSheet>(QStringLiteral("addItemSheet")), sheet);
    EXPECT_EQ(items(), R"([{"label":"Phụ cấp xăng","amount":100000},{"label":"Chuyên cần","amount":500000}])");
    // The page counts the stored item while the sheet is still open: 300,000 + 500,000.
    ASSERT_TRUE(waitUntil([&] { return textOf(QStringLiteral("payslipNet")) == QStringLiteral("800.000đ"); }));
    platform::ui::Snack::hide(window.get()); // the sheet under the message
    shot(QStringLiteral("payroll_item_stored_earlier"));

    // Saving again adds the typed item as a new one.
    tap(visible<QPushButton>(QStringLiteral("itemSave")));
    ASSERT_TRUE(waitUntil([&] { return !visible<AddItemSheet>(QStringLiteral("addItemSheet")); }));
    // 800,000 + 300,000: after the notice, the same tap adds a row of its own.
    ASSERT_TRUE(waitUntil([&] { return textOf(QStringLiteral("payslipNet")) == QStringLiteral("1.100.000đ"); }));
    EXPECT_EQ(items(), R"([{"label":"Phụ cấp xăng","amount":100000},{"label":"Chuyên cần","amount":300000},)"
                       R"({"label":"Chuyên cần","amount":500000}])");
    // The client is a local and goes away at the end of this body, before the fixture does. The
    // window is closed first so that the page does not outlive it.
    window.reset();
}
