/*
 * Makes and drives the band under a form that tells how a kept-id save ended. The label starts
 * hidden, and the other functions here change it only through showSaveNotice and hideSaveNotice,
 * which accept a null label. After a failure the id is settled first and then asked whether its
 * outcome is unknown, which decides if the band stays.
 */
#include "core/widgets/SaveNotice.h"

#include "core/theme/AppColors.h"
#include "platform/errors/AppError.h"
#include "platform/ui/Snack.h"

namespace app::widgets {

QLabel *makeSaveNotice(QWidget *parent) {
    auto *notice = new QLabel(parent);
    // The style sheet below selects the label by this name; if the two differ, the band loses its
    // colours and padding.
    notice->setObjectName(QLatin1String(kSaveNoticeName));
    notice->setWordWrap(true);
    // Markup characters in a text are shown as typed instead of being read as rich text.
    notice->setTextFormat(Qt::PlainText);
    notice->setStyleSheet(QStringLiteral("QLabel#saveNotice { color: %1; background: %2; border-radius: 8px;"
                                         " padding: 8px 10px; }")
                              .arg(AppColors::css(AppColors::orange), AppColors::css(AppColors::orangeTint)));
    notice->hide();
    return notice;
}

void showSaveNotice(QLabel *notice, const QString &text) {
    if (!notice) return;
    notice->setText(text);
    notice->show();
}

void hideSaveNotice(QLabel *notice) {
    if (!notice) return;
    notice->clear();
    notice->hide();
}

void noticeAfterFailure(QLabel *notice, const rows::KeptSaveId &id) {
    if (id.unknown())
        showSaveNotice(notice, rows::outcomeUnknownNotice());
    else
        hideSaveNotice(notice);
}

void showStoredNotice(QLabel *notice, QWidget *context, const QString &text) {
    showSaveNotice(notice, text);
    // Without a context only the passing message is left out; the band is already up.
    if (!context) return;
    platform::ui::SnackOptions options;
    options.background = AppColors::color(AppColors::warmOrange);
    platform::ui::Snack::show(context, text, options);
}

rows::SaveOutcome showSaveFailure(QWidget *context, QLabel *notice, rows::KeptSaveId &kept, std::exception_ptr error) {
    const rows::SaveOutcome outcome = kept.settleFailure(error);
    if (context) platform::ui::Snack::error(context, QStringLiteral("Lỗi: ") + platform::errorText(error));
    noticeAfterFailure(notice, kept);
    return outcome;
}

} // namespace app::widgets
