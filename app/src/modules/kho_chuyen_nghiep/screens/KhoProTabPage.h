#pragma once
// A tab page of the recipes and production hub: it tells the hub how far its content is scrolled (the hub's
// header collapses as it scrolls).
#include <QWidget>

namespace app {

class KhoProTabPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

signals:
    void scrolled(int offset);
};

} // namespace app
