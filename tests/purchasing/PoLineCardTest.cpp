// A goods-received note line, offscreen with the application's theme: what the quantity field shows and the cost
// field's typing.
#include "modules/kho/screens/PoLineCard.h"
#include "support/AppEnvironment.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <gtest/gtest.h>

using namespace app;
using namespace app::kho;

namespace {

// The environment is declared first, so the application and theme exist before the card is built
// and are destroyed after it. The card and the test share one line object, which is how the tests
// read back what was typed.
class LineCard : public ::testing::Test {
protected:
    testsupport::AppEnvironment env{{.theme = true, .instantMotion = true}};

    std::shared_ptr<PoLine> line = std::make_shared<PoLine>(PoLine{});
    std::unique_ptr<PoLineCard> card;

    // The texts must be set before the card is built from them. Showing it and processing events
    // lets the layout settle, so that widths measured afterwards are real. A card from an earlier
    // call is deleted when the new one takes its place.
    PoLineCard *make(const QString &quantity, const QString &cost = QString()) {
        line->productName = QStringLiteral("Đường cát");
        line->unit = QStringLiteral("kg");
        line->quantityText = quantity;
        line->unitCostText = cost;
        card = std::make_unique<PoLineCard>(line);
        card->resize(360, card->sizeHint().height());
        card->show();
        QApplication::processEvents();
        return card.get();
    }
    QLineEdit *field(const char *name) const { return card->findChild<QLineEdit *>(QString::fromLatin1(name)); }
};

// The width the field leaves for its text, as its style lays it out.
int textRoom(QLineEdit *f) {
    // QLineEdit keeps its own option setup protected, so the option is filled in by hand here. A
    // contents rectangle 50 pixels wide leaves 46 for text.
    QStyleOptionFrame opt;
    opt.initFrom(f);
    opt.rect = f->contentsRect();
    opt.lineWidth = f->hasFrame() ? f->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, f) : 0;
    opt.features = QStyleOptionFrame::None;
    const QRect r = f->style()->subElementRect(QStyle::SE_LineEditContents, &opt, f);
    return r.width() - 2 * 2; // the field's own margin each side
}

} // namespace

TEST_F(LineCard, QuantityFieldShowsItsWholeText) {
    for (const char *text : {"10", "24", "2.75", "1000", "12.5"}) {
        make(QString::fromLatin1(text));
        QLineEdit *qty = field("quantityField");
        ASSERT_TRUE(qty);
        EXPECT_EQ(qty->text(), QString::fromLatin1(text));
        EXPECT_GE(textRoom(qty), qty->fontMetrics().horizontalAdvance(qty->text())) << text;
    }
    make(QStringLiteral("24"), QStringLiteral("25000"));
    testsupport::saveScreenshot(card.get(), QStringLiteral("purchasing_line_card"));
}

TEST_F(LineCard, CostFieldKeepsTheDigitsTyped) {
    make(QStringLiteral("1"), QStringLiteral("25000"));
    QLineEdit *cost = field("unitCostField");
    ASSERT_TRUE(cost);
    EXPECT_EQ(cost->text(), QStringLiteral("25,000"));
    // With everything selected, the first key replaces the old text, so the digits do not join the
    // 25,000.
    cost->selectAll();
    QTest::keyClicks(cost, QStringLiteral("30000"));
    EXPECT_EQ(line->unitCostText, QStringLiteral("30,000"));
    // Digits typed in the middle stay there, and so does the caret.
    cost->setCursorPosition(1);
    // The caret stands after the 3 of "30,000". Typing 1 gives "310,000", then 2 gives "3,120,000"
    // with the caret after "3,12", which is position 4 because the new comma counts too.
    QTest::keyClicks(cost, QStringLiteral("12"));
    EXPECT_EQ(line->unitCostText, QStringLiteral("3,120,000"));
    EXPECT_EQ(cost->cursorPosition(), 4);
    // The quantity is 1, so the subtotal equals the typed cost.
    EXPECT_DOUBLE_EQ(line->subtotal(), 3120000);
}
