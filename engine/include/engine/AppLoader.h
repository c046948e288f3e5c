#pragma once
// Loads the application library at run time and starts it in the window's content view.
#include "engine/Export.h"

#include <QString>

class QWidget;

namespace engine {

// Name of the routine the application library exports:
//   extern "C" int velico_app_start(QWidget *view, int argc, char **argv);
// It returns 0 when the application is running in the view.
inline constexpr const char *kAppEntryName = "velico_app_start";
using AppEntry = int (*)(QWidget *view, int argc, char **argv);

class ENGINE_EXPORT AppLoader {
public:
    // Looks for libApp.so in $VELICO_APP_LIBRARY, then beside the executable, then on the library path.
    // On failure returns false and fills `error`.
    static bool start(QWidget *view, int argc, char **argv, QString *error);
    static QString libraryPath();
};

} // namespace engine
