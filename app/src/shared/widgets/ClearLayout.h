#pragma once
// Empties a layout: its widgets are hidden at once and deleted later, nested layouts are emptied and deleted.
class QLayout;

namespace app {

void clearLayout(QLayout *layout);

} // namespace app
