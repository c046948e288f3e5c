/*
 * Filters the events of the parent window to keep the frame in position: a resize calls the
 * subclass's place(), and a frame that is a window of its own also follows moves and is hidden
 * with its parent.
 */
#include "platform/ui/AnchoredFrame.h"

#include <QEvent>

namespace platform::ui {

AnchoredFrame::AnchoredFrame(QWidget *window, Qt::WindowFlags flags) : QFrame(window, flags) {
    window->installEventFilter(this);
}

int AnchoredFrame::heightAt(int width) const {
    // heightForWidth() is -1 for a frame without a height-for-width layout, so the size hint
    // stands in.
    return heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
}

void AnchoredFrame::placeAt(const QRect &area) {
    setGeometry(isWindow() ? area.translated(parentWidget()->mapToGlobal(QPoint(0, 0))) : area);
}

bool AnchoredFrame::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget()) {
        switch (event->type()) {
        case QEvent::Resize:
            place();
            break;
        case QEvent::Move:
            if (isWindow()) place();
            break;
        case QEvent::Hide:
            if (isWindow()) hide();
            break;
        case QEvent::WindowStateChange:
            if (isWindow() && parentWidget()->isMinimized()) hide();
            break;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace platform::ui
