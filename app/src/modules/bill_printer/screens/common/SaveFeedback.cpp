/*
 * Turns the outcome of a save into one snack: a written store row gives the caller's success text,
 * anything else goes through the warning text, and a thrown failure has its own entry point.
 */
#include "modules/bill_printer/screens/common/SaveFeedback.h"

#include "core/theme/AppColors.h"
#include "platform/ui/Snack.h"

namespace app::bill_printer {

using platform::ui::Snack;

QString notStoredWarning(const SaveOutcome &outcome) {
    // The caller has already found `storeWritten` false; this function does not look at it and
    // words the outcome as a warning in either case.
    if (outcome.keptOnDevice)
        return QStringLiteral("⚠️ Chỉ lưu trên máy này, chưa lưu cho cửa hàng: ") + outcome.reason;
    return QStringLiteral("⚠️ Chưa lưu: ") + outcome.reason + QStringLiteral(". Vẫn dùng bản đã lưu trước đó.");
}

void showNotStored(QWidget *context, const SaveOutcome &outcome) {
    Snack::show(context, notStoredWarning(outcome), {.kind = platform::ui::SnackKind::Error});
}

void showSaveOutcome(QWidget *context, const SaveOutcome &outcome, const QString &success, QRgb color) {
    if (!outcome.storeWritten) {
        showNotStored(context, outcome);
        return;
    }
    Snack::show(context, success,
                {.durationMs = platform::ui::SnackDuration::Short, .background = AppColors::color(color)});
}

void showSaveError(QWidget *context, const QString &error) { Snack::error(context, QStringLiteral("Lỗi: ") + error); }

} // namespace app::bill_printer
