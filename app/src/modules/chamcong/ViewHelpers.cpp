/*
 * Runs a drawing callback in a loop, so requests made while it draws collapse into one further
 * pass instead of recursing.
 */
#include "modules/chamcong/ViewHelpers.h"

#include <QLayout>
#include <QWidget>

namespace app::chamcong {

void Redraw::run(const std::function<void()> &draw) {
    if (m_running) {
        m_again = true;
        return;
    }
    m_running = true;
    do {
        // Cleared before drawing, so a request made during draw() survives until the loop's test.
        m_again = false;
        draw();
    } while (m_again);
    m_running = false;
}

} // namespace app::chamcong
