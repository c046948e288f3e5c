#pragma once
// A low page: one in a window of 800×600 or 1024×600 less a window manager's title bar and taskbar, and less the band
// for notices. Its header lays itself out compact there, so the list that is the page's work keeps room for its rows.
//
//   void resizeEvent(QResizeEvent *e) override { ...; setCompact(isLowPage(height())); }
namespace app {

inline constexpr int kLowPageBelow = 600; // a page (or panel) lower than this is low

inline bool isLowPage(int height) { return height < kLowPageBelow; }

} // namespace app
