/*
 * Derives the layout choice and column count from the width of a widget's window; a null context
 * counts as width 0, hence mobile and two columns.
 */
#include "core/utils/Responsive.h"

#include <QWidget>

namespace app {

int Responsive::windowWidth(const QWidget *context) {
    if (!context) return 0;
    return context->window()->width();
}

bool Responsive::isMobile(const QWidget *context) { return !isTablet(context); }
bool Responsive::isTablet(const QWidget *context) { return isTabletWidth(windowWidth(context)); }
int Responsive::gridColumns(const QWidget *context) { return gridColumnsForWidth(windowWidth(context)); }

} // namespace app
