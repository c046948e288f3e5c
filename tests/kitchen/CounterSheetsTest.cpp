// The counter's note sheets and the kitchen confirmation sheet offscreen: chips appended with ", ", the trimmed
// save, "Xóa" only for a note present at opening, the line fields starting with the cart line's note, and the
// notes handed to the send.
#include "support/AppEnvironment.h"
#include "support/Screenshot.h"

#include "modules/pos/kitchen/KitchenConfirmSheet.h"
#include "modules/pos/kitchen/PosNoteSheet.h"
#include "modules/pos/kitchen/TakeawaySend.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace app;
using namespace app::pos;

namespace {

// A line built without a note keeps std::nullopt, which is distinct from an empty note.
CartLine counterLine(QString id, QString name, double qty, double price, std::optional<QString> note = {}) {
    CartLine l;
    l.lineId = std::move(id);
    l.productName = std::move(name);
    l.quantity = qty;
    l.unitPrice = price;
    l.note = std::move(note);
    return l;
}

class CounterSheets : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so the environment is up before a body
    // creates its first widget and outlives the sheets, which are locals of the body.
    testsupport::AppEnvironment env{{.theme = true, .instantMotion = true}};
};

TEST_F(CounterSheets, ItemNoteChipsAndSave) {
    QStringList saved;
    // The empty third argument is the note at opening, hence no clear button. The callback writes
    // to saved by reference, so saved is declared before the sheet.
    PosNoteSheet sheet(true, QStringLiteral("Trà đào"), QString(), [&](QString t) { saved << t; });
    EXPECT_EQ(sheet.clearButton(), nullptr);
    EXPECT_EQ(PosNoteSheet::quickNotes().size(), 8);
    sheet.chip("Ít đá")->click();
    sheet.chip("Không cay")->click();
    EXPECT_EQ(sheet.field()->toPlainText(), "Ít đá, Không cay");
    // Appending leaves the typed text alone: the two trailing spaces stay in front of ", ".
    // Trimming happens only on the way out through save.
    sheet.field()->setPlainText("ít ngọt  ");
    sheet.chip("Ít đá")->click();
    EXPECT_EQ(sheet.field()->toPlainText(), "ít ngọt  , Ít đá");
    sheet.resize(420, 300);
    testsupport::saveScreenshot(&sheet, "counter_item_note_sheet");
    // A note of spaces is still handed over, as "". Comparing the whole list also shows that the
    // chip clicks and edits before it saved nothing.
    sheet.field()->setPlainText("   ");
    sheet.saveButton()->click();
    EXPECT_EQ(saved, QStringList{""});

    PosNoteSheet order(false, QStringLiteral("Áp dụng cho toàn bộ đơn"), QStringLiteral("giao trước 12h"),
                       [&](QString t) { saved << t; });
    // ASSERT rather than EXPECT, because the button is dereferenced below. With false as first
    // argument the sheet offers no quick chip, so chip() gives null.
    ASSERT_NE(order.clearButton(), nullptr);
    EXPECT_EQ(order.chip("Ít đá"), nullptr);
    order.clearButton()->click();
    EXPECT_EQ(saved.last(), "");
}

TEST_F(CounterSheets, ConfirmSheetStartsWithTheLineNotesAndHandsOverTrimmedNotes) {
    const QList<CartLine> lines{counterLine("l1", "Trà đào", 2, 45000, QStringLiteral("Ghi chú bếp: ít đá")),
                                counterLine("l2", "Phở", 1.5, 50000), counterLine("l3", "Bún", 1, 40000)};
    // Starts with a value so that the nullopt expected later can only come from the callback.
    std::optional<QString> general = QStringLiteral("unset");
    QHash<QString, QString> notes;
    int calls = 0;
    KitchenConfirmSheet sheet(lines, [&](std::optional<QString> g, QHash<QString, QString> n) {
        general = g;
        notes = n;
        ++calls;
    });
    EXPECT_EQ(sheet.lineField("l1")->text(), "Ghi chú bếp: ít đá");
    EXPECT_TRUE(sheet.lineField("l2")->text().isEmpty());
    EXPECT_TRUE(sheet.cardTexts()[0].contains("×2"));
    EXPECT_TRUE(sheet.cardTexts()[1].contains("×1"));
    // Three blank cases: l2 holds only spaces and must drop out of the hash, l3 must lose its
    // outer spaces, and the blank general note must arrive as nullopt instead of "".
    sheet.lineField("l2")->setText("   ");
    sheet.lineField("l3")->setText("  không hành ");
    sheet.generalField()->setText("  ");
    sheet.resize(420, 600);
    testsupport::saveScreenshot(&sheet, "counter_kitchen_confirm_sheet");
    sheet.press();
    sheet.press(); // a second tap sends nothing more
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(general, std::nullopt);
    EXPECT_EQ(notes, (QHash<QString, QString>{{"l1", "Ghi chú bếp: ít đá"}, {"l3", "không hành"}}));
    // The lines add up to 2 + 1.5 + 1 = 4.5, and the half is dropped, not rounded up.
    EXPECT_EQ(wholeQuantity(lines), 4);
    EXPECT_EQ(takeawaySentText(2, 3), "Đã gửi bếp đợt 2: Mang di — 3 món");
}

// A product's name goes into its card as written, markers and all: the quantity and amount beside it take the
// template's markers only.
TEST_F(CounterSheets, ConfirmSheetShowsANameWithMarkersAsWritten) {
    // With chained QString::arg calls, a %1 inside an already inserted name would be replaced by
    // the next value. The tags and the emoji must come through unchanged too.
    const QString name = QStringLiteral("Mì Ý %1 & %2 <b>bò</b> 🍝");
    KitchenConfirmSheet sheet({counterLine("l1", name, 2, 45000)}, [](auto, auto) {});
    ASSERT_EQ(sheet.cardTexts().size(), 1);
    EXPECT_TRUE(sheet.cardTexts()[0].startsWith(name + QStringLiteral("  ×2  "))) << sheet.cardTexts()[0].toStdString();
    // The name holds only %1 and %2, so a %3 here would be a template marker left unfilled.
    EXPECT_FALSE(sheet.cardTexts()[0].contains(QStringLiteral("%3")));
}

} // namespace
