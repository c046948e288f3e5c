#pragma once
#include <QMainWindow>

// The one main window: the engine's view is its content.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    QWidget *engineView() const { return m_view; }

private:
    QWidget *m_view;
};
