/*
 * Starts the coroutine that shows a bottom sheet and returns to the caller without awaiting it.
 */
#include "modules/loyalty/widgets/SheetFlow.h"

namespace app::loyalty {

namespace {

QCoro::Task<> showSheet(QPointer<QWidget> context, QWidget *sheet, platform::ui::SheetOptions options) {
    if (!context) {
        delete sheet;
        co_return;
    }
    co_await platform::ui::showBottomSheet(context, sheet, options);
}

} // namespace

void openSheet(QWidget *context, QWidget *sheet, platform::ui::SheetOptions options) {
    // QCoro lets the coroutine run on after its task object is dropped here.
    showSheet(QPointer<QWidget>(context), sheet, options);
}

} // namespace app::loyalty
