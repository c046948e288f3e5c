#pragma once
// A tab page of the staff screen: it tells the screen how far its list is scrolled (the header collapses).
#include <QWidget>

namespace app::staff {

class StaffPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

signals:
    void scrolled(int offset);
};

} // namespace app::staff
