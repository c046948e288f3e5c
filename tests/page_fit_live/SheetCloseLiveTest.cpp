// The tall forms of the app — the voucher form, "Thêm sản phẩm mới" and the salary configuration — in the low windows
// a window manager leaves on a small screen (800×540, 1024×540): each shows an evident way out (a close control that
// covers nothing, or a strip of backdrop a finger tall) and closes by a touch on it, and by a drag of its handle.
#include "SheetFit.h"

#include "modules/kho/screens/ProductEditorSheet.h"
#include "modules/pos/screens/DiscountManagementScreen.h"
#include "modules/tinhluong/screens/SalaryConfigEditSheet.h"
#include "platform/ui/ModalLayer.h"

#include <QAbstractButton>
#include <QTest>
#include <QWindow>

using namespace app;
using namespace sheetfit;
using testsupport::waitUntil;

namespace {

// Least width and height, in pixels, that a close control must have: one of 40×40 just passes.
constexpr int kFinger = 40;
// Backdrop needed above a sheet that shows no close control, measured from the top of the route
// area. The touch goes to the middle of that strip, so at 48 px it lands 24 px above the sheet.
constexpr int kStrip = 48;

class SheetCloseLive : public SheetsFitBase {
protected:
    // Null when the top route is no modal layer, or is one of another name such as a dialog's. It
    // is looked up anew at each call and so follows the navigator; callers wait until it is
    // non-null before they use it.
    platform::ui::ModalLayer *sheetLayer() const {
        auto *layer = qobject_cast<platform::ui::ModalLayer *>(nav->currentRoute());
        return layer && layer->objectName() == QStringLiteral("bottomSheetLayer") ? layer : nullptr;
    }
    QAbstractButton *closeControl() const {
        // A hidden control counts as none, and the test then asks for the strip of backdrop
        // instead.
        auto *c = sheetLayer() ? sheetLayer()->findChild<QAbstractButton *>(QStringLiteral("sheetClose")) : nullptr;
        return c && c->isVisible() ? c : nullptr;
    }
    // A touch at `at` (window coordinates): the window finds what lies there.
    void tap(QPoint at) { QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at); }
    // The sheet's handle dragged down to the window's bottom edge.
    bool dragHandleAway() {
        // Needs an open sheet: the layer is not checked for null here.
        QWidget *bar = sheetLayer()->findChild<QWidget *>(QStringLiteral("sheetDragHandle"));
        if (!bar || !bar->isVisible()) return false;
        const QPoint start = bar->mapTo(window, bar->rect().center());
        // Distance from the handle's middle to 2 px above the window's lower edge. In a window 540
        // px high with the handle at y = 60 it is 478, and the moves below reach 119, 239, 358 and
        // 478 px down.
        const int by = window->height() - 2 - start.y();
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, start);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(window->windowHandle(), start + QPoint(0, by * step / 4));
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, start + QPoint(0, by));
        return true;
    }
};

} // namespace

TEST_F(SheetCloseLive, TallFormsCloseByTouchInLowWindows) {
    MainShell *shell = openOwnersShell();
    ASSERT_TRUE(shell);
    const struct {
        QString name;
        int tab;
        std::function<void(QWidget *page)> open;
    } sheets[] = {
        {QStringLiteral("Khách hàng › Voucher"), NavTabs::kLoyalty,
         [&](QWidget *) {
             // After the first round the vouchers page is still the top route, since closing the
             // form takes away one route; it is pushed only when it is absent.
             auto *vouchers = qobject_cast<pos::DiscountManagementScreen *>(nav->currentRoute());
             if (!vouchers) {
                 nav->pushNamed(QStringLiteral("/discount_management"));
                 // A failed assertion leaves just this lambda; the loop stops at its
                 // HasFatalFailure check once the opener has returned.
                 ASSERT_TRUE(waitUntil([&] {
                     vouchers = qobject_cast<pos::DiscountManagementScreen *>(nav->currentRoute());
                     return vouchers && vouchers->isVisible();
                 })) << "the vouchers page never showed";
             }
             vouchers->_showCouponForm();
         }},
        {QStringLiteral("Kho › Thêm sản phẩm"), NavTabs::kInventory,
         [](QWidget *page) { ProductEditorSheet::open(page, std::nullopt); }},
        {QStringLiteral("Tính lương › Cấu hình lương mới"), NavTabs::kPayroll,
         [](QWidget *page) { tinhluong::SalaryConfigEditSheet::open(page, std::nullopt); }},
    };
    enum class Way { Touch, Handle };
    for (const auto &s : sheets) {
        env.container().set(navTabProvider, s.tab);
        ASSERT_TRUE(waitUntil([&] { return shell->page(s.tab) && shell->page(s.tab)->isVisible(); }));
        for (const WindowSize size : {WindowSize{800, 540}, WindowSize{1024, 540}}) {
            ASSERT_TRUE(resizeTo(size));
            for (const Way way : {Way::Touch, Way::Handle}) {
                const QString where = QStringLiteral("%1 at %2×%3, by %4")
                                          .arg(s.name)
                                          .arg(size.width)
                                          .arg(size.height)
                                          .arg(way == Way::Touch ? QStringLiteral("a touch") : QStringLiteral("its handle"));
                SCOPED_TRACE(where.toStdString());
                s.open(shell->page(s.tab));
                if (HasFatalFailure()) return;
                ASSERT_TRUE(waitUntil([&] {
                    settleLayouts();
                    return sheetLayer() && sheetLayer()->panel()->isVisible() && !loading(sheetLayer());
                })) << "the sheet never showed";
                // Taken with the sheet open, because the voucher opener may push its page as well:
                // shell, page and form make a depth of 3, so 2 must be left once the form closes.
                // A depth read before opening could be 1.
                const int under = nav->depth() - 1;
                const QRect room = nav->routeRect();
                QRect sheet;
                QAbstractButton *close = nullptr;
                // A way out a person sees: a close control, or a strip of backdrop a finger tall.
                ASSERT_TRUE(waitUntil([&] {
                    // Position and control are read afresh on each try, as the layout may still be
                    // changing.
                    settleLayouts();
                    sheet = QRect(sheetLayer()->panel()->mapTo(window, QPoint(0, 0)), sheetLayer()->panel()->size());
                    close = closeControl();
                    return close || sheet.top() - room.top() >= kStrip;
                })) << "no way out: the sheet's top lies " << sheet.top() - room.top() << " px below the band";
                if (way == Way::Touch) {
                    QPoint at((room.left() + room.right()) / 2, (room.top() + sheet.top()) / 2); // the backdrop
                    // A shown close control is preferred to the backdrop, even where the strip is
                    // tall enough: its middle replaces the point to touch.
                    if (close) {
                        EXPECT_GE(close->width(), kFinger);
                        EXPECT_GE(close->height(), kFinger);
                        // Of the layer's fit problems, just those whose detail names the close
                        // control count here.
                        for (const FitProblem &p : testsupport::textFitProblems(sheetLayer())) {
                            EXPECT_FALSE(p.detail.contains(QStringLiteral("sheetClose"))) << p.toString().toStdString();
                        }
                        at = close->mapTo(window, close->rect().center());
                    }
                    testsupport::saveScreenshot(window, QStringLiteral("sheet_close_%1_%2x%3")
                                                            .arg(pagefit::fileSafe(s.name))
                                                            .arg(size.width)
                                                            .arg(size.height));
                    tap(at);
                } else {
                    ASSERT_TRUE(dragHandleAway()) << "no handle";
                }
                // The depth must equal this value, so a touch that takes away the page under the
                // sheet in one go fails as well.
                ASSERT_TRUE(waitUntil([&] { return nav->depth() == under; })) << "still open";
            }
        }
        // The vouchers page still lies under the closed form; going back to depth 1 lets the next
        // tab's page show.
        closeAll(s.name);
    }
}
