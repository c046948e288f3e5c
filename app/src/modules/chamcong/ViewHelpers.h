#pragma once
// Small helpers of the time clock's views.
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/KeyedRows.h"
#include "shared/widgets/ScrollAnchor.h"

#include <functional>

namespace app::chamcong {

// Draws a view once per change, also when drawing reads a cell that settles and asks for another drawing:
// the nested request only marks that the outer pass must draw again.
class Redraw {
public:
    void run(const std::function<void()> &draw);

private:
    bool m_running = false;
    bool m_again = false;
};

} // namespace app::chamcong
