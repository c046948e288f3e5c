// The table-session sheet offscreen over a fixed list of lines: from a 500-px window up to 1920 px it fits its
// window: the header's "Chuyển" and "Huỷ bàn", every line's buttons and amount, and "TỔNG CỘNG" with its whole
// total, with a long table name and long dish names.
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/NavigatorWindow.h"
#include "support/Screenshot.h"
#include "support/TextFit.h"

#include "modules/ban/providers/BanProviders.h"
#include "modules/ban/screens/session/TableSessionSheet.h"
#include "platform/async/Stream.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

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

class SessionSheetFit : public ::testing::Test {
protected:
    SessionSheetFit() {
        env.container().overrideWith(sessionItemsProvider(QStringLiteral("session-1")),
                                     StreamProvider<QList<BanSessionItemModel>>([](Ref) {
                                         return platform::Stream<QList<BanSessionItemModel>>::single(busyTable());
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

    testsupport::AppEnvironment env{{.theme = true, .instantMotion = true}};
    testsupport::NavigatorWindow window{{500, 720}};
    QWidget *page = nullptr;
};

TEST_F(SessionSheetFit, EveryWidthShowsTheHeaderTheLinesButtonsAndTheWholeTotal) {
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
    ASSERT_TRUE(waitUntil([&] { return shown<TableSessionSheet>() && shown<TableSessionSheet>()->rows().size() == 5; }));
    TableSessionSheet *sheet = shown<TableSessionSheet>();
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
        // Scrolled to, the footer's total shows whole in the window.
        QScrollArea *list = nullptr;
        for (QWidget *p = total->parentWidget(); p && !list; p = p->parentWidget()) list = qobject_cast<QScrollArea *>(p);
        ASSERT_TRUE(list);
        list->ensureWidgetVisible(total, 0, 0);
        QApplication::processEvents();
        EXPECT_TRUE(window.rect().contains(QRect(total->mapTo(&window, QPoint(0, 0)), total->size())));
        // Nothing is wider than the sheet: no part of it lies beyond the window's right edge.
        auto *content = sheet->findChild<QWidget *>(QStringLiteral("sessionContent"));
        ASSERT_TRUE(content);
        EXPECT_LE(content->mapTo(&window, QPoint(content->width(), 0)).x(), width);
    }
}

} // namespace
