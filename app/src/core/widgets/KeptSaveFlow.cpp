/*
 * Reports a kept-id save that was not plain success through a brief message and the form's notice
 * band; the band follows the id's state, which is read only after the failure has been settled
 * into it.
 */
#include "core/widgets/KeptSaveFlow.h"

#include "core/theme/AppColors.h"
#include "core/widgets/SaveNotice.h"
#include "platform/errors/AppError.h"
#include "platform/ui/Snack.h"

#include <QLabel>

namespace app::widgets {

rows::SaveOutcome showSaveFailure(QWidget *context, QLabel *notice, rows::KeptSaveId &kept, std::exception_ptr error) {
    const rows::SaveOutcome outcome = kept.settleFailure(error);
    if (context) platform::ui::Snack::error(context, QStringLiteral("Lỗi: ") + platform::errorText(error));
    if (kept.unknown())
        showSaveNotice(notice, rows::outcomeUnknownNotice());
    else
        hideSaveNotice(notice);
    return outcome;
}

void showStoredEarlier(QLabel *notice, const QString &text) {
    showSaveNotice(notice, text);
    // The label is also the message's context here, so a null label shows neither band nor
    // message.
    if (notice)
        platform::ui::Snack::show(notice, text, {.background = AppColors::color(AppColors::orange)});
}

} // namespace app::widgets
