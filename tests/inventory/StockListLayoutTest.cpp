// The stock lists with the goods-received card switched on, at desktop and narrow windows: every card keeps the
// height its texts and buttons need, and a list longer than its window scrolls instead of squeezing its cards.
#include "InventoryWorld.h"

#include "modules/kho/screens/InventoryScreen.h"
#include "modules/kho/widgets/InventoryWidgets.h"
#include "modules/kho/widgets/StockList.h"
#include "shared/widgets/LazyCardList.h"
#include "shared/widgets/ToggleSwitch.h"

#include <QLabel>
#include <QLayout>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>

using namespace app;
using namespace inventorytest;
using testsupport::waitUntil;

namespace {

struct Case {
    int products;
    QSize window;
};

void PrintTo(const Case &c, std::ostream *out) {
    *out << c.products << " products at " << c.window.width() << "x" << c.window.height();
}

std::string caseName(const testing::TestParamInfo<Case> &info) {
    return std::to_string(info.param.products) + "products_" + std::to_string(info.param.window.width()) + "x" +
           std::to_string(info.param.window.height());
}

// Real shop data: long and short names, every status, values from nothing to more than a billion đồng.
QList<StockItem> shopItems(int count) {
    const QStringList names{QString::fromUtf8("Cà phê hạt Arabica Cầu Đất rang mộc đặc biệt"),
                            QString::fromUtf8("Trà sữa trân châu đường đen"), QString::fromUtf8("Bánh mì"),
                            QString::fromUtf8("Sữa tươi không đường Đà Lạt")};
    QList<StockItem> out;
    for (int i = 0; i < count; ++i) {
        StockItem item = stockItem(i + 1, names[i % names.size()] + QStringLiteral(" %1").arg(i + 1), 0, 0);
        switch (i % 4) {
        case 0: // not tracked ("Không theo dõi")
            item.stockQty = 1234567;
            item.costPrice = 1000;
            break;
        case 1: // out of stock ("Hết hàng")
            item.minStock = 5;
            break;
        case 2: // low
            item.stockQty = 3;
            item.minStock = 5;
            break;
        case 3:
            item.stockQty = 12.5;
            item.minStock = 2;
            item.productType = QStringLiteral("ingredient");
            break;
        }
        out << item;
    }
    return out;
}

class StockListLayout : public InventoryWorld, public testing::WithParamInterface<Case> {
protected:
    // Opens the page with the switch off and turns it on from the card, as a manager does.
    InventoryScreen *openWithReceipts() {
        window.resize(GetParam().window);
        auto *screen = new InventoryScreen;
        window.nav->push(screen);
        auto *first = qobject_cast<StockList *>(screen->page(0));
        QScrollBar *bar = first->list()->verticalScrollBar();
        EXPECT_TRUE(waitUntil([&] {
            bar->setValue(bar->maximum()); // the card stands after the last product
            return first->list()->footer() && first->list()->footer()->isVisible();
        }));
        QTest::mouseClick(qobject_cast<FeatureToggleCard *>(first->list()->footer())->toggle(), Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return screen->tabBar()->count() == 5; }));
        return screen;
    }

    // Scrolls through the list until every card is built, checking the cards in view at each step.
    void expectWholeCards(StockList *list, const QStringList &actions) {
        LazyCardList *cards = list->list();
        QScrollBar *bar = cards->verticalScrollBar();
        bar->setValue(0);
        // Each step builds at least one more card.
        for (qsizetype step = 0; step <= list->shown().size(); ++step) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            expectLaidOut(cards);
            for (StockCard *card : list->builtCards()) expectWhole(card, actions);
            if (list->builtCards().size() == list->shown().size() && bar->value() == bar->maximum()) break;
            bar->setValue(bar->maximum());
        }
        ASSERT_EQ(list->builtCards().size(), list->shown().size());
    }

    // The page is as tall as its cards and the list scrolls over what the window cannot show.
    static void expectLaidOut(LazyCardList *cards) {
        QWidget *page = cards->widget();
        // (Less the room the floating button's dock gives under the cards.)
        EXPECT_EQ(page->layout()->geometry(), page->contentsRect()) << "the cards are laid out for another size";
        EXPECT_GE(page->height(), page->minimumSizeHint().height());
        const int hidden = page->height() - cards->viewport()->height();
        EXPECT_EQ(cards->verticalScrollBar()->maximum(), std::max(0, hidden));
    }

    static void expectWhole(StockCard *card, const QStringList &actions) {
        SCOPED_TRACE(card->nameText().toStdString());
        // As tall as its lines at its width (a long name wraps).
        EXPECT_GE(card->height(), card->hasHeightForWidth() ? card->heightForWidth(card->width()) : card->sizeHint().height());
        const auto *name = card->findChild<QLabel *>(QStringLiteral("stockName"));
        EXPECT_GE(name->y(), 0);
        EXPECT_GE(name->height(), name->fontMetrics().height()) << "the name's top or foot is cut";
        EXPECT_GE(name->height() + 1, name->heightForWidth(name->width())) << "the name shows whole, over its lines";
        const auto *badge = card->findChild<QLabel *>(QStringLiteral("statusBadge"));
        EXPECT_GE(badge->width(), badge->sizeHint().width()) << badge->text().toStdString();
        EXPECT_GE(badge->height(), badge->sizeHint().height()) << badge->text().toStdString();
        EXPECT_TRUE(card->rect().contains(badge->geometry()));
        EXPECT_EQ(card->actionLabels(), actions);
        for (const QString &label : actions) {
            const StockActionButton *button = card->action(label);
            EXPECT_GE(button->height(), button->minimumHeight()) << "no room for the label " << label.toStdString();
            EXPECT_LE(button->geometry().bottom(), card->height());
        }
    }
};

const QStringList kAllActions{QString::fromUtf8("Nhập"), QString::fromUtf8("Điều chỉnh"), QString::fromUtf8("Lịch sử"),
                              QStringLiteral("Topping"), QString::fromUtf8("Sửa")};

} // namespace

TEST_P(StockListLayout, CardsKeepTheirHeightAndTheListScrolls) {
    feed().items = shopItems(GetParam().products);
    InventoryScreen *screen = openWithReceipts();
    auto *all = qobject_cast<StockList *>(screen->page(0));
    ASSERT_TRUE(waitUntil([&] { return all->state() == QLatin1String("list") && !all->builtCards().isEmpty(); }));
    testsupport::saveSettledScreenshot(
        &window, QStringLiteral("stock_list_%1_%2").arg(GetParam().products).arg(GetParam().window.width()));
    expectWholeCards(all, kAllActions);
    EXPECT_GT(all->list()->verticalScrollBar()->maximum(), 0);
    QWidget *footer = all->list()->footer();
    EXPECT_TRUE(footer->isVisible()); // the switch card after the last one
    // Scrolled to the end, the round button of the recent movements floats below the switch card.
    const QRect button(screen->recentButton()->mapTo(&window, QPoint()), screen->recentButton()->size());
    EXPECT_FALSE(QRect(footer->mapTo(&window, QPoint()), footer->size()).intersects(button));
    testsupport::saveSettledScreenshot(
        &window, QStringLiteral("stock_list_end_%1_%2").arg(GetParam().products).arg(GetParam().window.width()));

    // The goods and ingredient tabs draw the same cards.
    screen->selectTab(1);
    expectWholeCards(qobject_cast<StockList *>(screen->page(1)),
                     kAllActions.mid(0, 4) + QStringList{QString::fromUtf8("Tùy chọn"), QString::fromUtf8("Sửa")});
    screen->selectTab(2);
    expectWholeCards(qobject_cast<StockList *>(screen->page(2)),
                     kAllActions.mid(0, 3) + QStringList{QString::fromUtf8("Sửa")});
}

INSTANTIATE_TEST_SUITE_P(Windows, StockListLayout,
                         testing::Values(Case{4, {1280, 720}}, Case{4, {1024, 720}}, Case{4, {500, 720}},
                                         Case{30, {1280, 720}}, Case{30, {1024, 720}}, Case{30, {500, 720}}),
                         caseName);
