/*
 * Lets the base class handle each event first, then sets the minimum size to the size hint after
 * events that may have changed either.
 */
#include "modules/bill_printer/screens/WholeButton.h"

#include <QEvent>

namespace app::bill_printer {

bool WholeButton::event(QEvent *event) {
    const bool handled = QPushButton::event(event);
    switch (event->type()) {
    case QEvent::Polish:
    case QEvent::StyleChange:
    case QEvent::FontChange:
        setMinimumSize(sizeHint());
        break;
    default:
        break;
    }
    return handled;
}

} // namespace app::bill_printer
