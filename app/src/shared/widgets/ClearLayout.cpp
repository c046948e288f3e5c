/*
 * Takes a layout apart item by item, going into nested layouts, and leaves the outermost one empty
 * for reuse.
 */
#include "shared/widgets/ClearLayout.h"

#include <QLayout>
#include <QWidget>

namespace app {

void clearLayout(QLayout *layout) {
    if (!layout) return;
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            discardWidget(w);
        } else if (QLayout *inner = item->layout()) {
            clearLayout(inner);
        }
        // takeAt gives up ownership of the item; for a nested layout the item is that layout
        // itself.
        delete item;
    }
}

void discardWidget(QWidget *widget) {
    widget->setProperty("discarded", true);
    widget->hide();
    // Deferred, so a widget can be discarded from within its own signal handler.
    widget->deleteLater();
}

} // namespace app
