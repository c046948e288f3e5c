#pragma once
// A painted widget that reports a left-button tap; subclasses draw it.
#include <QMouseEvent>
#include <QWidget>
#include <functional>

namespace app {

class TapArea : public QWidget {
public:
    explicit TapArea(QWidget *parent = nullptr) : QWidget(parent) { setCursor(Qt::PointingHandCursor); }
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent *e) override {
        if (e->button() == Qt::LeftButton && onTap) onTap();
    }
};

} // namespace app
