#include "MainWindow.h"
#include "WindowFit.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QScreen>
#include <QWindow>

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), m_view(new QWidget(this)) {
    setWindowTitle(QStringLiteral("Velico POS"));
    m_view->setObjectName(QStringLiteral("engineView"));
    setCentralWidget(m_view);
    resize(host::kPreferredWindowSize);

    auto *appMenu = menuBar()->addMenu(QStringLiteral("Ứng dụng"));
    auto *quit = appMenu->addAction(QStringLiteral("Thoát"));
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, this, &QWidget::close);
}

void MainWindow::fitToScreen() {
    QScreen *screen = this->screen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QRect place =
        host::fitWindow(available, host::kPreferredWindowSize, minimumSize().expandedTo(minimumSizeHint()), frame);
    setGeometry(place);
    qInfo().noquote() << QStringLiteral("[Host] Window %1x%2 at %3,%4, frame %5,%6 %7x%8, screen area %9x%10")
                             .arg(place.width())
                             .arg(place.height())
                             .arg(place.x())
                             .arg(place.y())
                             .arg(place.x() - frame.left())
                             .arg(place.y() - frame.top())
                             .arg(place.width() + frame.left() + frame.right())
                             .arg(place.height() + frame.top() + frame.bottom())
                             .arg(available.width())
                             .arg(available.height());
}

void MainWindow::showEvent(QShowEvent *event) {
    // Before the window is mapped, with the content's minimum known.
    if (!m_placed) {
        m_placed = true;
        fitToScreen();
    }
    QMainWindow::showEvent(event);
}

void MainWindow::moveEvent(QMoveEvent *event) {
    QMainWindow::moveEvent(event);
    // A window manager adds its frame (title bar) after the window is mapped: fit once more if the frame then
    // leaves the free area.
    if (!m_placed || m_frameChecked || !windowHandle() || windowHandle()->frameMargins().isNull()) return;
    m_frameChecked = true;
    if (screen() && !screen()->availableGeometry().contains(frameGeometry())) fitToScreen();
}

#include "moc_MainWindow.cpp"
