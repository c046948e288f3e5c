#include "modules/chamcong/ViewHelpers.h"

#include <QLayout>
#include <QWidget>

namespace app::chamcong {

void clearLayout(QLayout *layout) {
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            clearLayout(inner);
        }
        delete item;
    }
}

void Redraw::run(const std::function<void()> &draw) {
    if (m_running) {
        m_again = true;
        return;
    }
    m_running = true;
    do {
        m_again = false;
        draw();
    } while (m_again);
    m_running = false;
}

} // namespace app::chamcong
