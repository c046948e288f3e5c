// The table-session sheet offscreen over a fixed list of lines: from a 500-px window up to 1920 px it fits its
// window: the header's "Chuyển" and "Huỷ bàn", every line's buttons and amount, and "TỔNG CỘNG" with its whole
// total, with a long table name and long dish names.
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/NavigatorWindow.h"
#include "support/Screenshot.h"
#include "support/TextFit.h"

#include "modules/ban/providers/BanProviders.h"
#include "core/providers/SharedCells.h"
#include "modules/ban/screens/session/AddItemsSheet.h"
#include "modules/ban/screens/session/TableSessionSheet.h"
#include "platform/async/Stream.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>

#include <gtest/gtest.h>

using namespace app::ban;
using platform::state::Ref;
using platform::state::StreamProvider;
using testsupport::waitUntil;

namespace {

BanSessionItemModel line(int n, const QString &name, double price, double qty, const QString &status,
                         const QString &by = {}) {
    BanSessionItemModel item;
    item.id = QStringLiteral("item-%1").arg(n);
    item.sessionId = QStringLiteral("session-1");
    item.productId = QStringLiteral("product-%1").arg(n);
    item.productName = name;
    item.unitPrice = price;
    item.quantity = qty;
    item.kitchenStatus = status;
    item.addedAt = 1000 + n;
    if (!by.isEmpty()) item.addedBy = by;
    return item;
}

QList<BanSessionItemModel> busyTable() {
    return {
        line(1, QString::fromUtf8("Lẩu hải sản chua cay đặc biệt"), 1250000, 2, ItemStatus::kSent,
             QString::fromUtf8("Nguyễn Thị Phương Thảo")),
        line(2, QString::fromUtf8("Cà phê sữa đá"), 29000, 12, ItemStatus::kUnsent, QString::fromUtf8("Lan")),
        line(3, QString::fromUtf8("Bò lúc lắc khoai tây chiên"), 189000, 3, ItemStatus::kCooking),
        line(4, QString::fromUtf8("Nước ép cam"), 45000, 1, ItemStatus::kDone),
        line(5, QString::fromUtf8("Trà đào cam sả"), 55000, 100, ItemStatus::kUnsent),
    };
}

// Six lines, the first two with notes: an unsent one (its note in the field, quick notes under it) and a sent one
// (its note read-only), so the two tallest lines come first.
QList<BanSessionItemModel> sixLines() {
    QList<BanSessionItemModel> items{
        line(1, QString::fromUtf8("Cà phê sữa đá"), 29000, 2, ItemStatus::kUnsent, QString::fromUtf8("Lan")),
        line(2, QString::fromUtf8("Lẩu hải sản chua cay đặc biệt"), 1250000, 1, ItemStatus::kSent,
             QString::fromUtf8("Nguyễn Thị Phương Thảo")),
        line(3, QString::fromUtf8("Trà đào cam sả"), 55000, 3, ItemStatus::kUnsent),
        line(4, QString::fromUtf8("Bò lúc lắc khoai tây chiên"), 189000, 1, ItemStatus::kCooking),
        line(5, QString::fromUtf8("Nước ép cam"), 45000, 1, ItemStatus::kDone),
        line(6, QString::fromUtf8("Bánh flan"), 25000, 4, ItemStatus::kUnsent),
    };
    items[0].note = QString::fromUtf8("Ít đường, không đá");
    items[1].note = QString::fromUtf8("Nấu riêng một nồi nhỏ cho bé, không cay, thêm rau muống và nấm kim châm");
    return items;
}

class SessionSheetFit : public ::testing::Test {
protected:
    SessionSheetFit() {
        env.container().overrideWith(sessionItemsProvider(QStringLiteral("session-1")),
                                     StreamProvider<QList<BanSessionItemModel>>([this](Ref) {
                                         return platform::Stream<QList<BanSessionItemModel>>::single(items);
                                     }));
        window.show();
        page = new QWidget;
        window.nav->push(page);
    }

    template <typename T>
    T *shown() const {
        for (T *w : window.findChildren<T *>())
            if (w->isVisible()) return w;
        return nullptr;
    }

    // Across, the widget lies wholly inside the window and inside every scroll area above it (the lists scroll
    // down, never sideways).
    static bool wholeAcross(QWidget *w, QWidget *window) {
        const QRect box(w->mapTo(window, QPoint(0, 0)), w->size());
        if (box.left() < 0 || box.right() > window->width() - 1) return false;
        for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
            auto *area = qobject_cast<QScrollArea *>(p);
            if (!area) continue;
            const QRect view(area->viewport()->mapTo(window, QPoint(0, 0)), area->viewport()->size());
            if (box.left() < view.left() || box.right() > view.right()) return false;
        }
        return true;
    }

    // The sheet of a table of twelve guests with a long name.
    TableSessionSheet *openSheet() {
        BanTableModel table;
        table.id = QStringLiteral("table-1");
        table.name = QString::fromUtf8("Bàn VIP sân thượng 12");
        BanSessionModel session;
        session.id = QStringLiteral("session-1");
        session.tableId = table.id;
        session.guestCount = 12;
        BanZoneModel zone;
        zone.name = QString::fromUtf8("Sân thượng");
        TableSessionSheet::open(page, table, session, zone, false);
        const qsizetype n = shownRows(items).size();
        if (!waitUntil([&] { return shown<TableSessionSheet>() && shown<TableSessionSheet>()->rows().size() == n; }))
            return nullptr;
        return shown<TableSessionSheet>();
    }

    QList<BanSessionItemModel> items = busyTable();
    testsupport::AppEnvironment env{{.theme = true, .instantMotion = true}};
    testsupport::NavigatorWindow window{{500, 720}};
    QWidget *page = nullptr;
};

TEST_F(SessionSheetFit, EveryWidthShowsTheHeaderTheLinesButtonsAndTheWholeTotal) {
    TableSessionSheet *sheet = openSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->totalText(), QString::fromUtf8("8.960.000 đ"));

    QList<int> widths;
    for (int w = 500; w <= 1920; w += 70) widths << w;
    widths << 1920;
    for (const int width : widths) {
        SCOPED_TRACE(width);
        window.resize(width, 720);
        QApplication::processEvents();
        if (width == 500 || width == 1060)
            testsupport::saveScreenshot(&window, QStringLiteral("tables_session_sheet_%1").arg(width));
        const QList<testsupport::FitProblem> problems = testsupport::textFitProblems(&window);
        EXPECT_TRUE(problems.isEmpty()) << testsupport::describe(problems).toStdString();
        for (const char *name : {"sessionTransfer", "sessionCancel"}) {
            auto *action = sheet->findChild<QAbstractButton *>(QString::fromLatin1(name));
            ASSERT_TRUE(action);
            EXPECT_TRUE(wholeAcross(action, &window)) << name;
        }
        const QList<QAbstractButton *> cancels = sheet->findChildren<QAbstractButton *>(QStringLiteral("sentCancel"));
        const QList<QAbstractButton *> deletes = sheet->findChildren<QAbstractButton *>(QStringLiteral("rowDelete"));
        EXPECT_EQ(cancels.size(), 3); // sent, cooking and finished lines
        EXPECT_EQ(deletes.size(), 2);
        for (QAbstractButton *b : cancels + deletes) EXPECT_TRUE(wholeAcross(b, &window)) << b->objectName().toStdString();
        auto *total = sheet->findChild<QLabel *>(QStringLiteral("sessionTotal"));
        ASSERT_TRUE(total);
        EXPECT_TRUE(wholeAcross(total, &window));
        EXPECT_GE(total->width(), total->sizeHint().width());
        // The footer's total and "Thanh toán" show whole in the window without scrolling: they stand under the
        // rows, which alone scroll.
        auto *pay = sheet->findChild<QAbstractButton *>(QStringLiteral("sessionPay"));
        ASSERT_TRUE(pay);
        for (QWidget *w : {static_cast<QWidget *>(total), static_cast<QWidget *>(pay)}) {
            EXPECT_TRUE(window.rect().contains(QRect(w->mapTo(&window, QPoint(0, 0)), w->size())));
            EXPECT_FALSE(testsupport::actionOutOfView(w, &window).has_value());
        }
        // Nothing is wider than the sheet: no part of it lies beyond the window's right edge.
        auto *content = sheet->findChild<QWidget *>(QStringLiteral("sessionContent"));
        ASSERT_TRUE(content);
        EXPECT_LE(content->mapTo(&window, QPoint(content->width(), 0)).x(), width);
    }
}

// The lines as they stand in the sheet, top to bottom.
QList<QWidget *> shownLines(QWidget *sheet) {
    QList<QWidget *> cards;
    for (QWidget *card : sheet->findChildren<QWidget *>(QStringLiteral("sessionRow")))
        if (card->isVisible()) cards << card;
    std::sort(cards.begin(), cards.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    return cards;
}

QRect boxIn(const QWidget *w, const QWidget *root) { return {w->mapTo(root, QPoint()), w->size()}; }

// At every size from 500×600 up, and in the low windows a laptop's window manager leaves (800×540, 1024×540), the
// lines keep room for two of them whole, each with its note, under the header and above the total and the buttons,
// which stay in view. Where the width allows, the header and the first two lines show whole as the sheet opens.
TEST_F(SessionSheetFit, EverySizeShowsTwoWholeLinesWithTheirNotes) {
    items = sixLines();
    TableSessionSheet *sheet = openSheet();
    ASSERT_TRUE(sheet);
    auto *list = sheet->findChild<QScrollArea *>();
    ASSERT_TRUE(list);
    QList<QSize> sizes{{800, 540}, {1024, 540}, {1366, 540}, {1920, 540}};
    for (const int width : {500, 640, 800, 1024, 1366, 1920})
        for (const int height : {600, 680, 768, 800, 900, 1080}) sizes << QSize(width, height);
    for (const QSize size : sizes) {
        SCOPED_TRACE(QStringLiteral("%1×%2").arg(size.width()).arg(size.height()).toStdString());
        window.resize(size);
        QApplication::processEvents();
        list->verticalScrollBar()->setValue(0);
        QApplication::processEvents();
        if (size.height() == 540 || size == QSize(500, 600) || size == QSize(1024, 900))
            testsupport::saveScreenshot(
                &window, QStringLiteral("tables_session_sheet_%1x%2").arg(size.width()).arg(size.height()));
        const QList<testsupport::FitProblem> problems = testsupport::textFitProblems(&window);
        EXPECT_TRUE(problems.isEmpty()) << testsupport::describe(problems).toStdString();
        for (const char *name : {"sessionTotal", "sessionAddItems", "sendKitchenButton", "sessionPay"}) {
            auto *w = sheet->findChild<QWidget *>(QString::fromLatin1(name));
            ASSERT_TRUE(w);
            EXPECT_TRUE(window.rect().contains(boxIn(w, &window))) << name;
            EXPECT_FALSE(testsupport::actionOutOfView(w, &window).has_value()) << name;
        }

        const QList<QWidget *> cards = shownLines(sheet);
        ASSERT_EQ(cards.size(), 6);
        const QRect view = boxIn(list->viewport(), &window);
        // Any two neighbours fit the view together.
        for (int i = 0; i + 1 < int(cards.size()); ++i)
            EXPECT_LE(cards[i + 1]->geometry().bottom() - cards[i]->y() + 1, view.height())
                << "lines " << i + 1 << " and " << i + 2 << " in a view of " << view.height();
        // Scrolled to (at once, in a window 800 px wide or more), the first two lines show whole, each with its
        // note: the typed one in its field, the sent one under its line.
        if (size.width() < 800) {
            list->verticalScrollBar()->setValue(cards[0]->mapTo(list->widget(), QPoint()).y());
            QApplication::processEvents();
        }
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(view.contains(boxIn(cards[i], &window)))
                << "line " << i + 1 << " is not whole in view: " << cards[i]->height() << " px in a view of "
                << view.height();
        QLineEdit *field = sheet->noteField(QStringLiteral("item-1"));
        ASSERT_TRUE(field);
        EXPECT_EQ(field->text(), QString::fromUtf8("Ít đường, không đá"));
        EXPECT_GE(field->width(), field->fontMetrics().horizontalAdvance(field->placeholderText()));
        auto *sentNote = cards[1]->findChild<QLabel *>(QStringLiteral("rowNoteText"));
        ASSERT_TRUE(sentNote);
        EXPECT_GE(sentNote->height(), sentNote->heightForWidth(sentNote->width()));
        for (QWidget *note : {static_cast<QWidget *>(field), static_cast<QWidget *>(sentNote)})
            EXPECT_TRUE(view.contains(boxIn(note, &window)));
    }
}

} // namespace

namespace {

QList<app::ProductModel> manyProducts() {
    QList<app::ProductModel> out;
    for (int i = 0; i < 40; ++i) {
        app::ProductModel p;
        p.id = QStringLiteral("product-%1").arg(i, 2, 10, QLatin1Char('0'));
        p.name = QString::fromUtf8("Món số %1").arg(40 - i);
        p.category = i % 2 ? QString::fromUtf8("Đồ uống") : QString::fromUtf8("Đồ ăn");
        p.sellPrice = 25000 + 1000 * i;
        p.stockQty = 10;
        out << p;
    }
    return out;
}

class AddItemsScroll : public SessionSheetFit {
protected:
    AddItemsScroll() {
        env.container().overrideWith(app::allProductsProvider, StreamProvider<QList<app::ProductModel>>([](Ref) {
                                         return platform::Stream<QList<app::ProductModel>>::single(manyProducts());
                                     }));
    }
};

// The product list opens at its top, and its scroll bar says so: the thumb at the top of its groove, drawn as the
// mark that stands out (the platform's white thumb on a grey groove read as a thumb at the bottom).
TEST_F(AddItemsScroll, TheListOpensAtItsTopWithTheThumbThere) {
    for (const QSize size : {QSize(1024, 768), QSize(500, 720), QSize(1366, 768)}) {
        SCOPED_TRACE(QStringLiteral("%1×%2").arg(size.width()).arg(size.height()).toStdString());
        window.resize(size);
        AddItemsSheet::open(page, QStringLiteral("session-1"));
        ASSERT_TRUE(waitUntil([&] { return shown<AddItemsSheet>() && shown<AddItemsSheet>()->shownProducts().size() == 40; }));
        AddItemsSheet *sheet = shown<AddItemsSheet>();
        QApplication::processEvents();
        QWidget *first = nullptr;
        for (QWidget *row : sheet->findChildren<QWidget *>(QStringLiteral("productRow")))
            if (row->isVisible() && row->property("productId") == QStringLiteral("product-00")) first = row;
        ASSERT_TRUE(first);
        int bars = 0;
        for (QScrollArea *area : window.findChildren<QScrollArea *>()) {
            QScrollBar *bar = area->verticalScrollBar();
            if (!area->isVisible() || !sheet->isAncestorOf(area) || !bar->isVisible()) continue;
            ++bars;
            EXPECT_EQ(bar->value(), bar->minimum());
            EXPECT_EQ(area->widget()->y(), 0) << "the list does not show its top";
            QStyleOptionSlider option;
            option.initFrom(bar);
            option.orientation = Qt::Vertical;
            option.minimum = bar->minimum();
            option.maximum = bar->maximum();
            option.sliderPosition = bar->sliderPosition();
            option.sliderValue = bar->value();
            option.singleStep = bar->singleStep();
            option.pageStep = bar->pageStep();
            option.upsideDown = bar->invertedAppearance();
            const QRect groove = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, bar);
            const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
            EXPECT_LE(thumb.top() - groove.top(), 1) << "the thumb is not at the top";
            // And it looks so: the thumb is the darker mark, the groove below it as clear as the sheet.
            const QImage drawn = window.grab().toImage();
            const QPoint inThumb = bar->mapTo(&window, thumb.center());
            const QPoint inGroove = bar->mapTo(&window, QPoint(thumb.center().x(), (thumb.bottom() + groove.bottom()) / 2));
            EXPECT_LT(qGray(drawn.pixel(inThumb)) + 20, qGray(drawn.pixel(inGroove)))
                << "the thumb does not stand out: it reads as one at the other end";
        }
        EXPECT_GE(bars, 1) << "forty products and no scroll bar";
        // Outside the sheet, nothing scrolls it: the sheet's own panel shows no scroll bar.
        for (QScrollArea *area : window.findChildren<QScrollArea *>(QStringLiteral("bottomSheetScroll")))
            if (area->isVisible() && area->widget() == sheet) { EXPECT_FALSE(area->verticalScrollBar()->isVisible()); }
        if (size == QSize(1024, 768)) testsupport::saveScreenshot(&window, QStringLiteral("tables_add_items_top"));
        window.nav->pop();
        ASSERT_TRUE(waitUntil([&] { return !shown<AddItemsSheet>(); }));
    }
}

} // namespace
