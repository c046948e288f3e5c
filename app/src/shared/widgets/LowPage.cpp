/*
 * Finds a page's scroll area two parents up, past the viewport, and measures the page by it, or by
 * itself when there is none.
 */
#include "shared/widgets/LowPage.h"

#include <QScrollArea>

namespace app {

QScrollArea *pageHostOf(const QWidget *page) {
    QWidget *viewport = page ? page->parentWidget() : nullptr;
    auto *host = viewport ? qobject_cast<QScrollArea *>(viewport->parentWidget()) : nullptr;
    // Being inside the viewport is not enough: the area must hold this very page as its widget.
    return host && host->widget() == page ? host : nullptr;
}

int givenHeight(const QWidget *page) {
    if (const QScrollArea *host = pageHostOf(page)) return host->viewport()->height();
    return page->height();
}

int givenWidth(const QWidget *page) {
    if (const QScrollArea *host = pageHostOf(page)) return host->maximumViewportSize().width();
    return page->width();
}

} // namespace app
