#pragma once
// A frame drawn over a window (floating messages, banners) that places itself again whenever the window is
// resized. Subclasses say where it goes; they call place() once they are built.
//
// With window flags it is a window of its own, owned by `window` (deleted with it), kept over it as the window
// moves and hidden while the window is hidden or minimised: what must show above the window's modal dialogs.
#include <QFrame>

namespace platform::ui {

class AnchoredFrame : public QFrame {
public:
    explicit AnchoredFrame(QWidget *window, Qt::WindowFlags flags = {});

protected:
    virtual void place() = 0;
    // The height the frame needs at `width`.
    int heightAt(int width) const;
    // `area` (in the coordinates of the window it is anchored to) where the frame is placed: as it is for a frame
    // inside the window, on the screen for a frame that is a window of its own.
    void placeAt(const QRect &area);
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace platform::ui
