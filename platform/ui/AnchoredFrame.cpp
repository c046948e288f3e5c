#include "platform/ui/AnchoredFrame.h"

#include <QEvent>

namespace platform::ui {

AnchoredFrame::AnchoredFrame(QWidget *window) : QFrame(window) { window->installEventFilter(this); }

int AnchoredFrame::heightAt(int width) const {
    return heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
}

bool AnchoredFrame::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return QFrame::eventFilter(watched, event);
}

} // namespace platform::ui
