#pragma once
// Style sheets set only when they change: setting the same style sheet again polishes the widget and its
// children anew and repaints them, which a refresh that changes nothing must not do. And the one style of a clear
// scroll area.
#include <QString>
#include <QWidget>

namespace app {

inline void restyle(QWidget *widget, const QString &sheet) {
    if (widget->styleSheet() != sheet) widget->setStyleSheet(sheet);
}

// A scroll area's own background, its view's and its page's (transparent: what lies behind shows). Only those: a
// selector that also reaches the scroll bars makes the style draw them from the sheet, as outlined boxes.
inline QString clearScrollAreaStyle(const QString &background = QStringLiteral("transparent")) {
    return QStringLiteral("QScrollArea, QScrollArea > QWidget#qt_scrollarea_viewport,"
                          " QScrollArea > QWidget#qt_scrollarea_viewport > QWidget { background: %1; }")
        .arg(background);
}

} // namespace app
