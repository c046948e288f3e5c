#pragma once
// The mouse wheel scrolls the page, not the value of a control the pointer happens to pass: a closed drop-down,
// spin box, date or time field or slider takes the wheel only while it holds the keyboard focus (a click on it,
// or Tab); otherwise the wheel goes on to what holds it (the sheet or list scrolls). One filter on the
// application, installed at start-up:
//
//   platform::ui::WheelGuard::install();
#include <QObject>

class QWidget;

namespace platform::ui {

class WheelGuard : public QObject {
public:
    // Installs one guard on the application (once; later calls do nothing).
    static void install();
    static bool isInstalled();
    // Whether the wheel over `widget` would change a value, so the guard decides who gets it.
    static bool guards(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};

} // namespace platform::ui
