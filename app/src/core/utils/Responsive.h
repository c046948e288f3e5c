#pragma once
// The one width breakpoint of the layout: windows of 600 logical pixels or more are laid out as tablets.
class QWidget;

namespace app {

struct Responsive {
    static constexpr int kTabletMinWidth = 600;

    // By the width of the context's window (not of the enclosing layout). No context counts as mobile.
    static bool isMobile(const QWidget *context);
    static bool isTablet(const QWidget *context);
    static int gridColumns(const QWidget *context);

    static int windowWidth(const QWidget *context);
    static constexpr bool isTabletWidth(int logicalWidth) { return logicalWidth >= kTabletMinWidth; }
    static constexpr int gridColumnsForWidth(int logicalWidth) { return isTabletWidth(logicalWidth) ? 3 : 2; }
};

} // namespace app
