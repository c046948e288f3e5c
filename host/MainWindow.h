#pragma once
#include <QMainWindow>

// The one main window: the engine's view is its content. It opens at its preferred size where the screen's free
// area holds it, else fitted to that area (see WindowFit.h).
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    QWidget *engineView() const { return m_view; }

protected:
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void fitToScreen();

    QWidget *m_view;
    bool m_placed = false;       // fitted at the first show
    bool m_frameChecked = false; // fitted again once the window manager's frame is known
};
