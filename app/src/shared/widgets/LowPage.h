#pragma once
// A low page: one in a window of 800×600 or 1024×600 less a window manager's title bar and taskbar, and less the band
// for notices. Its header lays itself out compact there, so the list that is the page's work keeps room for its rows.
//
//   void resizeEvent(QResizeEvent *e) override { ...; setCompact(isLowPage(givenHeight(this))); }
class QScrollArea;
class QWidget;

namespace app {

inline constexpr int kLowPageBelow = 600; // a page (or panel) lower than this is low

inline bool isLowPage(int height) { return height < kLowPageBelow; }

// The scroll area that shows `page` as its widget (the shell's page host), or nullptr.
QScrollArea *pageHostOf(const QWidget *page);

// The height the window gives `page`: its host's view where a scroll area shows it (a page asking for more height
// than that is made taller and scrolls), else its own height.
int givenHeight(const QWidget *page);

// The width the window gives `page`: its host's view without a scroll bar where a scroll area shows it (so a layout
// chosen by it does not flip as the host's scroll bar comes and goes), else its own width.
int givenWidth(const QWidget *page);

} // namespace app
