#pragma once
class QLayout;
class QWidget;

namespace app {

// Empties a layout for a redraw: its widgets are discarded; nested layouts are emptied and deleted.
void clearLayout(QLayout *layout);
// Takes a widget off the screen for good: hidden, marked with the property "discarded" (tests and scroll anchors
// skip it) and deleted later.
void discardWidget(QWidget *widget);

} // namespace app
