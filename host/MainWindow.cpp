#include "MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), m_view(new QWidget(this)) {
    setWindowTitle(QStringLiteral("Velico POS"));
    m_view->setObjectName(QStringLiteral("engineView"));
    setCentralWidget(m_view);
    resize(1280, 800);

    auto *appMenu = menuBar()->addMenu(QStringLiteral("Ứng dụng"));
    auto *quit = appMenu->addAction(QStringLiteral("Thoát"));
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, this, &QWidget::close);
}

#include "moc_MainWindow.cpp"
