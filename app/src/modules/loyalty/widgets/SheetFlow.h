#pragma once
// How the loyalty sheets open and finish their writes.
#include "platform/errors/AppError.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Snack.h"

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

namespace app::loyalty {

// Shows `sheet` over `context` as a bottom sheet that may take the whole height; without a context it is deleted.
void openSheet(QWidget *context, QWidget *sheet, platform::ui::SheetOptions options = {.scrollControlled = true});

// Awaits a sheet's write (already running): on success it shows `done` (when given) and closes the sheet; on a
// failure it shows "Lỗi: " and the error and keeps the sheet. Answers whether the write succeeded.
template <typename T>
QCoro::Task<bool> finishWrite(QPointer<QWidget> sheet, QCoro::Task<T> write, QString done = {}) {
    try {
        co_await write;
    } catch (...) {
        const QString text = QStringLiteral("Lỗi: ") + platform::errorText(std::current_exception());
        if (sheet) platform::ui::Snack::error(sheet, text);
        co_return false;
    }
    if (sheet) {
        if (!done.isEmpty()) platform::ui::Snack::success(sheet, done);
        platform::ui::closeSheet(sheet);
    }
    co_return true;
}

} // namespace app::loyalty
