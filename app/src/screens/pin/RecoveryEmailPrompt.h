#pragma once
// The dialog offered right after a PIN was set: "Đặt email khôi phục" with one e-mail field. It works on its
// own (the PIN screen is already closing): "Lưu email" stores "recovery_email" (trimmed, must contain "@")
// and shows "✅ Email khôi phục đã lưu"; "Bỏ qua" or a tap outside closes it.
#include <QString>
#include <qcoro/qcorotask.h>

class QWidget;

namespace app {

class RecoveryEmailPrompt {
public:
    // Opens the dialog over `context` (the window's root view); completes when it closes.
    static QCoro::Task<> open(QWidget *context);
    // Whether "Lưu email" accepts the text.
    static bool acceptable(const QString &text);
};

} // namespace app
