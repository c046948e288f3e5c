#pragma once
#include <QMainWindow>

// The one main window: the engine's view is its content. It opens at its preferred size where the screen's free
// area holds it with the window manager's frame, else fitted to that area (see WindowPlacer.h).
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    QWidget *engineView() const { return m_view; }

private:
    QWidget *m_view;
};
