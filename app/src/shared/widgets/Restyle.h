#pragma once
// Style sheets set only when they change: setting the same style sheet again polishes the widget and its
// children anew and repaints them, which a refresh that changes nothing must not do.
#include <QString>
#include <QWidget>

namespace app {

inline void restyle(QWidget *widget, const QString &sheet) {
    if (widget->styleSheet() != sheet) widget->setStyleSheet(sheet);
}

} // namespace app
