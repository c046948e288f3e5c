#include "main/AppEntry.h"

#include "core/services/SupabaseService.h"
#include "core/theme/AppTheme.h"
#include "main/VelicoPOSApp.h"
#include "main/VietnameseQtTexts.h"
#include "platform/services/PdfFontService.h"
#include "shared/widgets/PressGuard.h"
#include "platform/ui/WheelGuard.h"
#include "platform/state/State.h"

#include <QApplication>
#include <QVBoxLayout>

namespace app {

// Nothing here waits for the network: the fonts load in the background and the client is created without
// asking the back end.
int startApplication(QWidget *view, int, char **) {
    if (auto *application = qobject_cast<QApplication *>(QCoreApplication::instance())) AppTheme::apply(application);

    platform::PdfFontService::instance().preloadAll();

    // Dates, numbers and the toolkit's own texts in Vietnamese.
    QLocale::setDefault(VelicoPOSApp::appLocale());
    VietnameseQtTexts::install();
    // The wheel scrolls sheets; a drop-down or number field takes it only once clicked or tabbed into.
    platform::ui::WheelGuard::install();
    // A press on what came, moved or changed under the pointer since a press of the last double-click interval does
    // nothing.
    PressGuard::install();

    // Completes at once: creating the client needs no answer from the back end.
    SupabaseService::initialize();

    // The registry of shared state for the whole run.
    platform::state::ProviderContainer::instance();

    auto *layout = view->layout() ? view->layout() : new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *root = new VelicoPOSApp(view);
    layout->addWidget(root);
    if (QWidget *window = view->window()) window->setWindowTitle(VelicoPOSApp::title());
    return 0;
}

} // namespace app
