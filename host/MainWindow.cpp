/*
 * Builds the main window around an empty widget that serves as the engine's view, with a menu for
 * quitting.
 */
#include "MainWindow.h"
#include "WindowFit.h"
#include "WindowPlacer.h"

#include <QAction>
#include <QMenuBar>

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), m_view(new QWidget(this)) {
    setWindowTitle(QStringLiteral("Velico POS"));
    m_view->setObjectName(QStringLiteral("engineView"));
    setCentralWidget(m_view);
    resize(host::kPreferredWindowSize);
    // Owned by this window as its QObject child; made before the first show, the event it fits the
    // window on.
    new host::WindowPlacer(this);

    auto *appMenu = menuBar()->addMenu(QStringLiteral("Ứng dụng"));
    auto *quit = appMenu->addAction(QStringLiteral("Thoát"));
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, this, &QWidget::close);
}

#include "moc_MainWindow.cpp"
