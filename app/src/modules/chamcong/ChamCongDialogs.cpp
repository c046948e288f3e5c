/*
 * Builds two yes/no questions and shows them through one shared helper, ask(). Each builder
 * creates an AlertDialog, sets a coloured icon beside its title, adds one button carrying false
 * and one carrying true, and passes the dialog to ask(), whose awaited result becomes the caller's
 * answer.
 */
#include "modules/chamcong/ChamCongDialogs.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "platform/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace app::chamcong {

using platform::ui::AlertDialog;

// Replaces the bare title with a row of icon and title at the same place. A dialog without a
// QVBoxLayout or a title is left as it is.
void addTitleIcon(AlertDialog *dialog, const QString &iconName, QRgb color) {
    auto *outer = qobject_cast<QVBoxLayout *>(dialog->layout());
    QLabel *title = dialog->titleLabel();
    if (!outer || !title) return;
    // Read before removeWidget: once the title has left the layout, its position can no longer be
    // looked up.
    const int index = outer->indexOf(title);
    outer->removeWidget(title);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    auto *icon = new QLabel(dialog);
    icon->setObjectName(QStringLiteral("dialogTitleIcon"));
    icon->setPixmap(AppIcons::pixmap(iconName, AppColors::color(color), 26, dialog->devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addWidget(title, 1);
    outer->insertLayout(index, row);
}

namespace {

QCoro::Task<bool> ask(QWidget *context, AlertDialog *dialog) {
    platform::ui::DialogOptions options;
    options.barrierDismissible = true;
    const std::any answer = co_await platform::ui::showDialog(context, dialog, options);
    // A result that holds no bool, as after a dismissal, counts as false.
    co_return platform::ui::resultAs<bool>(answer).value_or(false);
}

} // namespace

QCoro::Task<bool> showFenceDialog(QWidget *context, QString message) {
    auto *dialog = new AlertDialog(QStringLiteral("Định vị lệch phạm vi"), message);
    dialog->setObjectName(QStringLiteral("fenceDialog"));
    addTitleIcon(dialog, QStringLiteral("warning"), AppColors::timeClock::warning);
    dialog->addAction(QStringLiteral("Hủy"), false, AlertDialog::Text, AppColors::color(AppColors::mutedGrey));
    dialog->addAction(QStringLiteral("Tiếp tục"), true, AlertDialog::Primary,
                      AppColors::color(AppColors::timeClock::warning));
    // Not a coroutine itself: the dialog is built during the call, and ask()'s task is handed on.
    return ask(context, dialog);
}

QCoro::Task<bool> showClockOutDialog(QWidget *context, QString message) {
    auto *dialog = new AlertDialog(QStringLiteral("Xác nhận ra ca"), message);
    dialog->setObjectName(QStringLiteral("clockOutDialog"));
    addTitleIcon(dialog, QStringLiteral("logout"), AppColors::timeClock::close);
    dialog->addAction(QStringLiteral("Huỷ"), false, AlertDialog::Text, AppColors::color(AppColors::mutedGrey));
    dialog->addAction(QStringLiteral("Ra ca"), true, AlertDialog::Primary, AppColors::color(AppColors::timeClock::close));
    return ask(context, dialog);
}

} // namespace app::chamcong
