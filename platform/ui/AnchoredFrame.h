#pragma once
// A frame drawn over a window (floating messages, banners) that places itself again whenever the window is
// resized. Subclasses say where it goes; they call place() once they are built.
#include <QFrame>

namespace platform::ui {

class AnchoredFrame : public QFrame {
public:
    explicit AnchoredFrame(QWidget *window);

protected:
    virtual void place() = 0;
    // The height the frame needs at `width`.
    int heightAt(int width) const;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace platform::ui
