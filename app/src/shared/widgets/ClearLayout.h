#pragma once
class QLayout;

namespace app {

// Empties a layout for a redraw: its widgets are hidden, marked with the property "discarded" (tests skip them)
// and deleted later; nested layouts are emptied and deleted.
void clearLayout(QLayout *layout);

} // namespace app
