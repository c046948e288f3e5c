// velico_pos: opens the main window, starts the engine in it with the native plugins, quits with the window.
#include "MainWindow.h"
#include "plugins/RegisterPlugins.h"

#include <engine/AppLoader.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velico_pos"));
    QApplication::setOrganizationName(QStringLiteral("Velico"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velico POS"));
    QApplication::setQuitOnLastWindowClosed(true);

    MainWindow window;
    registerNativePlugins();

    QString error;
    if (!engine::AppLoader::start(window.engineView(), argc, argv, &error)) {
        qCritical().noquote() << "[Host]" << error;
        QMessageBox::critical(nullptr, QStringLiteral("Velico POS"), error);
        return 1;
    }
    window.show();

    // For automated runs: close the window after the given time, as a user would.
    bool ok = false;
    const int closeAfter = qEnvironmentVariableIntValue("VELICO_CLOSE_AFTER_MS", &ok);
    if (ok && closeAfter >= 0) QTimer::singleShot(closeAfter, &window, &QWidget::close);

    return QApplication::exec();
}
