#pragma once
// The time clock's questions: the fence warning "Định vị lệch phạm vi" and "Xác nhận ra ca". Both may be
// dismissed by a tap outside, which answers no.
#include <QString>
#include <qcoro/qcorotask.h>

class QWidget;

namespace platform::ui {
class AlertDialog;
}

namespace app::chamcong {

// True only for "Tiếp tục".
QCoro::Task<bool> showFenceDialog(QWidget *context, QString message);
// True only for "Ra ca".
QCoro::Task<bool> showClockOutDialog(QWidget *context, QString message);

// Puts an icon of `iconName` in `color` before the dialog's title.
void addTitleIcon(platform::ui::AlertDialog *dialog, const QString &iconName, QRgb color);

} // namespace app::chamcong
