#pragma once
// A window whose navigator fills it (with the band for notices above its routes, as the application's), for the
// screens a test opens:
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
    // `noticeBand` false: a window without the band (notices at its bottom edge, clear of controls).
    explicit NavigatorWindow(QSize size = {420, 860}, bool noticeBand = true);

    platform::ui::Navigator *const nav;
};

} // namespace testsupport
