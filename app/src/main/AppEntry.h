#pragma once
class QWidget;

namespace app {
// Builds the application inside the host's view. Returns 0 on success.
int startApplication(QWidget *view, int argc, char **argv);
}
