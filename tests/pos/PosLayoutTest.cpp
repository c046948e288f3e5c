// The counter's texts at desktop and narrow windows with real data: the count badge of a product card, the cart
// lines' figures next to a note chip, and the item note sheet's chips above its field.
#include "PosScreenFixture.h"

#include "modules/pos/kitchen/PosNoteSheet.h"
#include "modules/pos/screens/CartPanel.h"
#include "modules/pos/screens/PosScreen.h"
#include "modules/pos/widgets/ProductGrid.h"
#include "modules/pos/widgets/ProductCard.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Motion.h"
#include "shared/widgets/ElidedLabel.h"
#include "shared/widgets/PaintedText.h"
#include "support/TextFit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>

using namespace app;
using namespace app::pos;
using namespace posscreen;
using testsupport::waitUntil;

namespace {

// The tests below ask the screen's isWide() which layout it took instead of deciding by these
// sizes, so a size can be added here without changing them.
const QSize kWindows[] = {{1280, 720}, {1024, 720}, {500, 720}};

// Gives for example "1280x720", used in the failure traces and the names of the screenshots.
QString sizeText(QSize s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); }

// The widget's box in `root`'s coordinates.
QRect boxIn(const QWidget *w, const QWidget *root) { return {w->mapTo(root, QPoint()), w->size()}; }

// A one-line label shows its whole text: its box holds the text's width and height.
void expectWholeText(const QLabel *label) {
    ASSERT_NE(label, nullptr);
    SCOPED_TRACE(label->text().toStdString());
    const QFontMetrics fm = label->fontMetrics();
    // Measured on the contents box, without margins, because a label can be wide enough as a whole
    // while its padding cuts the text.
    EXPECT_GE(label->contentsRect().width(), fm.horizontalAdvance(label->text()));
    EXPECT_GE(label->contentsRect().height(), fm.height());
    // The size hint adds the margins and frame that the two checks above leave out.
    EXPECT_GE(label->width(), label->sizeHint().width());
}

// Fixture that replaces the products with three chosen for their texts: a plain one, one with a
// long name and a ten digit price, and another plain one. p(0), p(1) and p(2) are these in order,
// so the expected sums below depend on the order and prices here.
class CounterLayout : public PosScreenTest {
protected:
    CounterLayout() {
        data().products = {
            posscreen::product("b0000000-0000-4000-8000-000000000001", QString::fromUtf8("Bánh mì thịt"), 25000,
                               QString::fromUtf8("Đồ ăn")),
            posscreen::product("b0000000-0000-4000-8000-000000000002",
                               QString::fromUtf8("Cà phê muối kem phô mai Cầu Đất size lớn đặc biệt"), 1234567890,
                               QString::fromUtf8("Đồ uống")),
            posscreen::product("b0000000-0000-4000-8000-000000000003", QString::fromUtf8("Trà đào cam sả"), 35000,
                               QString::fromUtf8("Đồ uống")),
        };
    }
    // Sizes the window before the screen is pushed, so the screen is laid out for that size from
    // the start, then waits until there is a card for each product. The wait is an EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    PosScreen *open(QSize size) {
        window.resize(size);
        auto *screen = new PosScreen;
        window.nav->push(screen);
        EXPECT_TRUE(waitUntil([&] { return screen->cards().size() == data().products.size(); }));
        return screen;
    }
    // Gives null when the product has no card at the moment.
    ProductCard *card(PosScreen *screen, int product) {
        for (ProductCard *c : screen->cards())
            if (c->product().id == p(product).id) return c;
        return nullptr;
    }
};

} // namespace

TEST_F(CounterLayout, TheCountBadgeShowsItsWholeText) {
    // The badge pops in as the cashier taps: the animation runs.
    platform::ui::Motion::setInstant(false);
    for (const QSize size : kWindows) {
        SCOPED_TRACE(sizeText(size).toStdString());
        // The cart outlives the screen of the previous size; without this the second turn would
        // count on from 12.
        cart().clearCart();
        PosScreen *screen = open(size);
        for (int tap = 0; tap < 12; ++tap) cart().addProduct(p(1));
        ProductCard *shown = card(screen, 1);
        // The text alone is not enough: while the pop animation runs the badge's box is still
        // changing. Its animation is a child of the label, so the badge is at rest when no such
        // child is left.
        ASSERT_TRUE(waitUntil([&] {
            const QLabel *pill = named<QLabel>(shown, QStringLiteral("cardCount"));
            return pill && pill->text() == QStringLiteral("x12") && !pill->findChild<QPropertyAnimation *>();
        }));
        QCoreApplication::processEvents();
        // Looked up afresh after the events have run, because the pointer found in the wait ended
        // with the lambda.
        const auto *pill = named<QLabel>(shown, QStringLiteral("cardCount"));
        expectWholeText(pill);
        const QWidget *minus = named(shown, QStringLiteral("cardMinus"));
        EXPECT_FALSE(boxIn(pill, shown).intersects(boxIn(minus, shown)));
        EXPECT_TRUE(shown->rect().contains(boxIn(pill, shown)));
        if (!screen->isWide()) { // the floating bar's total beside the long name
            const auto *total = named<QPushButton>(screen->cartBar(), QStringLiteral("cartBarTotal"));
            // 12 x 1,234,567,890 = 14,814,814,680, more than a 32 bit number can hold and the
            // widest figure in this test.
            EXPECT_EQ(total->text(), QString::fromUtf8("14.814.814.680 đ"));
            EXPECT_GE(total->width(), total->sizeHint().width());
            EXPECT_TRUE(screen->cartBar()->rect().contains(boxIn(total, screen->cartBar())));
            // The only line's long name wraps whole in the bar, which grows for it; the grid ends above the bar.
            const auto *what = named<QLabel>(screen->cartBar(), QStringLiteral("cartBarWhat"));
            EXPECT_EQ(what->text(), p(1).name);
            EXPECT_TRUE(what->wordWrap());
            // heightForWidth() tells how tall the wrapped name has to be at its present width; a
            // label lower than that would cut its last line.
            EXPECT_LE(what->heightForWidth(what->width()), what->height());
            EXPECT_TRUE(screen->cartBar()->rect().contains(boxIn(what, screen->cartBar())));
            const auto *scroll = screen->findChild<QScrollArea *>(QStringLiteral("gridScroll"));
            // The bar floats over the grid, so the grid's bottom margin must leave room for the
            // bar plus 12 px. Otherwise the last row of cards could not be scrolled clear of it.
            EXPECT_GE(scroll->widget()->layout()->contentsMargins().bottom(), screen->cartBar()->height() + 12);
            const auto problems = testsupport::textFitProblems(screen->cartBar());
            EXPECT_TRUE(problems.isEmpty()) << testsupport::describe(problems).toStdString();
        }
        shot(QStringLiteral("pos_count_badge_") + sizeText(size));
        // Each size gets a screen of its own, so the page goes before the next one is pushed.
        window.nav->pop();
    }
    platform::ui::Motion::setInstant(true);
}

// The customer's phone field has no label but its hint: the hint reads whole, on two lines where the cart panel is
// narrow (no "..." cut into it), at the desktop's and a small window's widths.
TEST_F(CounterLayout, ThePhoneFieldsHintReadsWhole) {
    const QString hint = QString::fromUtf8("SĐT khách hàng (tích điểm)...");
    for (const QSize size : {QSize(1280, 720), QSize(1024, 720), QSize(800, 600)}) {
        SCOPED_TRACE(sizeText(size).toStdString());
        PosScreen *screen = open(size);
        auto *phone = named<QLineEdit>(screen, QStringLiteral("customerPhone"));
        ASSERT_TRUE(phone && phone->isVisible());
        QCoreApplication::processEvents();
        // Recording is switched on and emptied before the grab, so the records read below come
        // from this one painting of the field.
        PaintedText::setRecording(true);
        PaintedText::clear();
        (void)phone->grab();
        bool whole = false;
        // One record must hold the hint both as wanted and as drawn, neither shortened nor
        // clipped. Other texts painted by the field do not disturb the result.
        for (const PaintedText::Record &r : PaintedText::records(phone))
            whole = whole || (r.wanted == hint && r.drawn == hint && !r.shortened && !r.clipped);
        PaintedText::setRecording(false);
        EXPECT_TRUE(whole) << "the field is " << phone->width() << " px wide";
        const auto problems = testsupport::textFitProblems(phone->parentWidget());
        EXPECT_TRUE(problems.isEmpty()) << testsupport::describe(problems).toStdString();
        shot(QStringLiteral("pos_phone_hint_") + sizeText(size));
        window.nav->pop();
    }
}

TEST_F(CounterLayout, CartLineFiguresStayWholeBesideANoteChip) {
    for (const QSize size : kWindows) {
        SCOPED_TRACE(sizeText(size).toStdString());
        cart().clearCart();
        PosScreen *screen = open(size);
        cart().addProductWithNote(p(0), QString::fromUtf8("Ít đường"), 2);
        cart().addProductWithNote(p(1), QString::fromUtf8("Không đá, ít đường, thêm sauce riêng"), 1);
        cart().addProduct(p(2), 3);
        // Taken by index, so it must follow the three additions above: at this point the third
        // line is the one without a note.
        cart().markLinesSent({cartState().lines[2].lineId});
        // A name of one word wider than the room beside the figures stands above them.
        cart().addProduct(posscreen::product(QStringLiteral("b0000000-0000-4000-8000-000000000009"),
                                             QStringLiteral("Sinhtốbơdừasầuriêngđặcbiệtnhàlàm"), 55000));
        // The wide layout carries the cart beside the products. In the narrow one the cart button
        // opens it as a sheet, and the lambda below stores the sheet's panel in the same variable,
        // so the rest of the test serves both.
        CartPanel *panel = screen->embeddedCart();
        if (!screen->isWide()) {
            tap(screen->cartButton());
            ASSERT_TRUE(waitUntil(
                [&] { return (panel = window.findChild<CartPanel *>(QStringLiteral("cartSheet"))) != nullptr; }));
        }
        ASSERT_TRUE(waitUntil([&] { return panel->lineRows().size() == 4 && panel->isVisible(); }));
        QCoreApplication::processEvents();
        shot(QStringLiteral("pos_cart_lines_") + sizeText(size));
        const auto *scroll = panel->findChild<QScrollArea *>();
        const QRect view = boxIn(scroll->viewport(), panel);
        // A maximum of 0 means that the content is no wider than the view, so no figure is hidden
        // to the side.
        EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
        QStringList totals;
        for (CartLineRow *row : panel->lineRows()) {
            for (const char *name : {"lineTotal", "linePrice", "lineQty"}) {
                const auto *figure = named<QLabel>(row, QString::fromLatin1(name));
                expectWholeText(figure);
                // All boxes are mapped to the panel, the same root as `view`, so that their edges
                // can be compared.
                const QRect box = boxIn(figure, panel);
                EXPECT_GE(box.left(), view.left()) << name;
                EXPECT_LE(box.right(), view.right()) << name << " passes the panel's edge";
            }
            totals << named<QLabel>(row, QStringLiteral("lineTotal"))->text();
            // The name whole: wrapped between words, every line in its box.
            const auto *name = named<QLabel>(row, QStringLiteral("lineName"));
            ASSERT_NE(name, nullptr);
            EXPECT_FALSE(name->inherits("app::ElidedLabel"));
            EXPECT_TRUE(name->wordWrap());
            // For a wrapping label the minimum width is set by its longest unbreakable piece, so
            // this fails when a single word is wider than the label. The height check after it
            // covers the number of lines.
            EXPECT_LE(name->minimumSizeHint().width(), name->width()) << name->text().toStdString();
            EXPECT_LE(name->heightForWidth(name->width()), name->height()) << name->text().toStdString();
            const QRect box = boxIn(name, panel);
            EXPECT_LE(box.right(), view.right()) << name->text().toStdString();
            // A long name may grow downwards but must not run under the line's total.
            EXPECT_FALSE(box.intersects(boxIn(named<QLabel>(row, QStringLiteral("lineTotal")), panel)));
        }
        // The same name has room beside the figures in the sheet and none in the embedded cart, so
        // the answer follows the layout. The first row's short name stays beside the figures in
        // both.
        EXPECT_EQ(panel->lineRows().value(3)->isNameAbove(), screen->isWide()) << "beside the figures in a sheet";
        EXPECT_FALSE(panel->lineRows().value(0)->isNameAbove());
        // A short note keeps its whole chip (the figures move under the quantity box rather than cut it).
        EXPECT_EQ(named<ElidedLabel>(panel->lineRows().value(0), QStringLiteral("noteChipText"))->shownText(),
                  QString::fromUtf8("Ít đường"));
        // In the order the lines were added: 2 x 25,000, 1 x 1,234,567,890, 3 x 35,000 and 1 x
        // 55,000.
        EXPECT_EQ(totals, (QStringList{QString::fromUtf8("50.000 đ"), QString::fromUtf8("1.234.567.890 đ"),
                                       QString::fromUtf8("105.000 đ"), QString::fromUtf8("55.000 đ")}));
        const auto problems = testsupport::textFitProblems(panel);
        EXPECT_TRUE(problems.isEmpty()) << testsupport::describe(problems).toStdString();
        // The sheet lies over the screen, so it is closed before the screen under it is popped.
        if (!screen->isWide()) platform::ui::closeSheet(panel);
        window.nav->pop();
    }
}

TEST_F(CounterLayout, TheNoteSheetsChipsStandWholeAboveTheField) {
    for (const QSize size : kWindows) {
        SCOPED_TRACE(sizeText(size).toStdString());
        window.resize(size);
        auto *page = new QWidget;
        window.nav->push(page);
        // The sheet opens with a note already filled in. The cart is not used: this test looks at
        // the sheet's layout alone.
        PosNoteSheet::openForLine(page, QStringLiteral("line-1"), QString::fromUtf8("Trà đào cam sả"),
                                  QString::fromUtf8("Ít đá"));
        auto *sheet = opened<PosNoteSheet>();
        ASSERT_TRUE(waitUntil([&] { return sheet->isVisible() && sheet->field()->isVisible(); }));
        QCoreApplication::processEvents();
        shot(QStringLiteral("pos_item_note_") + sizeText(size));
        const auto *strip = sheet->findChild<QScrollArea *>();
        // The visible part of the chip strip. A chip can have its full height and still be cut by
        // a strip that is too low, so both are checked.
        const QRect view = boxIn(strip->viewport(), sheet);
        EXPECT_LE(boxIn(strip, sheet).bottom(), boxIn(sheet->field(), sheet).top());
        for (const QString &text : PosNoteSheet::quickNotes()) {
            SCOPED_TRACE(text.toStdString());
            const QPushButton *chip = sheet->chip(text);
            const QRect box = boxIn(chip, sheet);
            // Just the top and bottom are compared with the view. The sides are left out, so a
            // chip beyond the strip's right edge does not fail the test.
            EXPECT_GE(box.top(), view.top());
            EXPECT_LE(box.bottom(), view.bottom()) << "the chip's foot is cut";
            EXPECT_GE(chip->height(), chip->sizeHint().height());
            EXPECT_GE(chip->width(), chip->sizeHint().width());
        }
        platform::ui::closeSheet(sheet);
        // Confirmed before the next size, so that opened() there cannot find this sheet again.
        ASSERT_TRUE(closed<PosNoteSheet>());
        window.nav->pop();
    }
}

namespace {

// What the product list shows, as a test plays it: the products, a read that never answers, or a failure.
enum class Feed { List, Loading, Failed };
// One value shared by the provider below and the tests. It keeps its last setting from one test to
// the next, so a test sets it before its screen opens.
Feed &feed() {
    static Feed f = Feed::List;
    return f;
}
// Stands in for the application's product provider. The feed is read when the provider is built,
// so changing feed() shows nothing until the provider is invalidated.
const platform::state::StreamProvider<QList<ProductModel>> playedProducts([](platform::state::Ref ref) {
    // The list read before is given up on a rebuild, so that loading and failure show as such and
    // not as the old products.
    ref.dropPreviousValue();
    using S = platform::Stream<QList<ProductModel>>;
    switch (feed()) {
    case Feed::Loading:
        // The sink is neither filled nor closed, so the screen stays in its loading state for as
        // long as the test needs.
        return S([](platform::StreamSink<QList<ProductModel>>) {});
    case Feed::Failed:
        return S([](platform::StreamSink<QList<ProductModel>> sink) {
            sink.addError(std::make_exception_ptr(platform::AppError(QStringLiteral("Mất kết nối"))));
        });
    case Feed::List:
        break;
    }
    // Reached for Feed::List: the fixture's products as they are at the moment of the build.
    return S::single(data().products);
});

// The ring is recognised by its class name, and it has to be visible, since a hidden ring may stay
// in the widget tree.
bool loadingShown(QWidget *screen) {
    for (QWidget *w : screen->findChildren<QWidget *>())
        if (w->inherits("app::BusyRing") && w->isVisible()) return true;
    return false;
}

// Layouts asked for by what just changed are done.
void settleLayouts() {
    // Setting one layout can ask for another in a parent or child, so a single round may stop
    // halfway. Four rounds let such requests run through a few levels.
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

} // namespace

TEST_F(CounterLayout, TheCategoryChipsKeepTheirRowWhateverTheListShows) {
    // Set before the first screen opens, so that the screen listens to the played list from the
    // beginning.
    env.container().overrideWith(app::allProductsProvider, playedProducts);
    const QStringList labels = {QString::fromUtf8("Tất cả"), QString::fromUtf8("Đồ ăn"), QString::fromUtf8("Đồ uống")};
    for (const QSize size : kWindows) {
        SCOPED_TRACE(sizeText(size).toStdString());
        // The turn before ends with the loading feed; without going back to the list, open() would
        // wait for cards that do not come.
        feed() = Feed::List;
        env.container().invalidate(app::allProductsProvider);
        PosScreen *screen = open(size);
        QWidget *row = screen->chipRow();
        settleLayouts();
        // Measured with the list showing; the states that follow are held against this height.
        const int height = row->height();
        ASSERT_EQ(screen->chipLabels(), labels);
        // Checks the same row widget in the state named by `when`: still visible, as high as
        // before, with the same three labels and no text cut. The layouts are settled first, so a
        // late change of height is caught as well.
        const auto expectWholeRow = [&](const char *when) {
            SCOPED_TRACE(when);
            settleLayouts();
            EXPECT_TRUE(row->isVisible());
            EXPECT_EQ(row->height(), height);
            EXPECT_EQ(screen->chipLabels(), labels);
            const auto problems = testsupport::textFitProblems(row);
            EXPECT_TRUE(problems.isEmpty()) << testsupport::describe(problems).toStdString();
            for (auto *pill : row->findChildren<QWidget *>(QStringLiteral("categoryFilter"))) {
                // Pills that were replaced but not yet deleted would be measured with an outdated
                // size.
                if (pill->property("discarded").toBool()) continue;
                EXPECT_GE(pill->height(), pill->sizeHint().height()) << pill->property("text").toString().toStdString();
            }
        };

        // The text matches no product, which empties the grid while the list itself stays loaded.
        // The categories must therefore remain.
        screen->searchField()->setText(QStringLiteral("khong co mon nay"));
        ASSERT_FALSE(screen->emptyText().isEmpty());
        expectWholeRow("no match");
        shot(QStringLiteral("pos_no_match_") + sizeText(size));
        // Cleared so that the failure and loading states below are not mixed with a search.
        screen->searchField()->clear();

        // Looked up while the list is still fine: the label exists from the start and the failure
        // just makes it visible.
        auto *failure = screen->findChild<QLabel *>(QStringLiteral("productsFailure"));
        feed() = Feed::Failed;
        env.container().invalidate(app::allProductsProvider);
        ASSERT_TRUE(waitUntil([&] { return failure->isVisible(); }));
        expectWholeRow("failed");

        feed() = Feed::Loading;
        env.container().invalidate(app::allProductsProvider);
        ASSERT_TRUE(waitUntil([&] { return loadingShown(screen); }));
        expectWholeRow("loading");
        window.nav->pop();
    }
}

TEST_F(CounterLayout, TheChipRowStandsAtItsHeightBeforeTheFirstList) {
    env.container().overrideWith(app::allProductsProvider, playedProducts);
    // Set before the screen is made, so that it has not seen a list yet. With no products known
    // the row can offer just the chip for everything.
    feed() = Feed::Loading;
    window.resize(kWindows[0]);
    auto *screen = new PosScreen;
    window.nav->push(screen);
    ASSERT_TRUE(waitUntil([&] { return loadingShown(screen); }));
    settleLayouts();
    QWidget *row = screen->chipRow();
    EXPECT_TRUE(row->isVisible());
    EXPECT_EQ(screen->chipLabels(), QStringList{QString::fromUtf8("Tất cả")});
    // The height with one chip. It must hold when the list comes, or the grid below would jump.
    const int height = row->height();

    feed() = Feed::List;
    env.container().invalidate(app::allProductsProvider);
    ASSERT_TRUE(waitUntil([&] { return screen->cards().size() == data().products.size(); }));
    settleLayouts();
    // The chip for everything and the two categories that the three products share.
    EXPECT_EQ(screen->chipLabels().size(), 3);
    EXPECT_EQ(row->height(), height);
}
// The product grid grows taller as it gets wider: at every height of the window it settles with one width, whether
// its list needs the scroll bar or not (a bar that came and went narrowed and widened it without end).
TEST_F(CounterLayout, TheGridSettlesAtEveryHeight) {
    // Nine more products make twelve, enough for the list to need scrolling at the lower windows.
    for (int i = 0; i < 9; ++i)
        data().products << posscreen::product(QStringLiteral("c0000000-0000-4000-8000-00000000001%1").arg(i),
                                              QStringLiteral("Món %1").arg(i), 20000, QString::fromUtf8("Đồ ăn"));
    PosScreen *screen = open({600, 720});
    // Small steps of 7 px, from 400 to 1394, pass through the heights where the list just fits or
    // just does not, which is where the scroll bar could come and go.
    for (int height = 400; height <= 1400; height += 7) {
        SCOPED_TRACE(height);
        window.resize(600, height);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // The width after one round of events is compared with the width after a second one in
        // which nothing was resized. A difference means that the layout is still moving by itself.
        const int width = screen->grid()->width();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(screen->grid()->width(), width);
    }
}
