#include "support/NavigatorWindow.h"

#include "core/theme/AppColors.h"

#include <QVBoxLayout>

namespace testsupport {

NavigatorWindow::NavigatorWindow(QSize size, bool noticeBand) : nav(new platform::ui::Navigator(this)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(nav);
    // As the application's window: notices stand in a band above the routes.
    if (noticeBand) nav->keepNoticeBand(app::AppColors::color(app::AppColors::noticeBand));
    resize(size);
}

} // namespace testsupport
