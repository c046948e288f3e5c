#pragma once
// How the loyalty sheets open and finish their writes.
#include "core/repositories/KeptSave.h"
#include "core/widgets/SaveNotice.h"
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

// The same for a create under a kept id (core/repositories/KeptSave.h), owned by the sheet with its notice band.
// Written or stored before alike: as above. Stored before with other values: the stored row goes to `*stored`,
// the sheet stays open (the caller shows it). A failure: "Lỗi: …", and the notice while the outcome is unknown.
// Answers the outcome.
template <typename T>
QCoro::Task<rows::SaveOutcome> finishKeptWrite(QPointer<QWidget> sheet, QCoro::Task<T> write, rows::KeptSaveId *kept,
                                               QLabel *notice, Json *stored, QString done = {}) {
    rows::SaveOutcome outcome = rows::SaveOutcome::Written;
    try {
        co_await write;
    } catch (const rows::StoredDifferently &e) {
        outcome = rows::SaveOutcome::StoredDifferent;
        *stored = e.stored();
    } catch (...) {
        if (!sheet) co_return rows::failureOutcome(std::current_exception());
        co_return widgets::showSaveFailure(sheet, notice, *kept, std::current_exception());
    }
    if (!sheet) co_return outcome;
    kept->settle(outcome);
    widgets::hideSaveNotice(notice);
    if (outcome == rows::SaveOutcome::StoredDifferent) co_return outcome;
    if (!done.isEmpty()) platform::ui::Snack::success(sheet, done);
    platform::ui::closeSheet(sheet);
    co_return outcome;
}

} // namespace app::loyalty
