#include "support/NavigatorWindow.h"

#include <QVBoxLayout>

namespace testsupport {

NavigatorWindow::NavigatorWindow(QSize size) : nav(new platform::ui::Navigator(this)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(nav);
    resize(size);
}

} // namespace testsupport
