#pragma once
// The screen of the initial route "/": decides where the application starts from the session stored on this
// device, without asking the back end: "/auth" without a stored user, otherwise the session is installed and
// the application goes to "/home" (also when the session has no store). The branded animation comes later.
#include <QWidget>

namespace app {

class SplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(QWidget *parent = nullptr);
};

} // namespace app
