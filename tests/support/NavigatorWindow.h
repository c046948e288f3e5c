#pragma once
// A window whose navigator fills it, for the screens a test opens:
//
//   testsupport::NavigatorWindow window({420, 860});
//   window.nav->addRoute("/home", …);
//   window.nav->start("/home");
//   window.show();
#include "platform/ui/Navigator.h"

#include <QSize>
#include <QWidget>

namespace testsupport {

class NavigatorWindow : public QWidget {
public:
    explicit NavigatorWindow(QSize size = {420, 860});

    platform::ui::Navigator *const nav;
};

} // namespace testsupport
