// The exported entry routine the engine calls after loading libApp.so.
#include "core/modules/ModuleRegistry.h"
#include "main/AppEntry.h"

#include <QtCore/qglobal.h>

extern "C" Q_DECL_EXPORT int velico_app_start(QWidget *view, int argc, char **argv) {
    app::registerAllModules();
    return app::startApplication(view, argc, argv);
}
