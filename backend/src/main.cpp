// velico_backend: the local back end. See backend/README.md for flags and the data folder.
#include <QCoreApplication>
#include <cstdio>
#include "app/BackendApp.h"
#include "app/SignalWatcher.h"
#include "config/Options.h"

int main(int argc, char **argv) {
    // Qt's own event loop: waking a thread costs one write, where the GLib loop costs several per request.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
    QCoreApplication qapp(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velico_backend"));

    backend::config::Options options;
    QString usage;
    if (!options.parse(QCoreApplication::arguments(), &usage)) {
        std::fprintf(stderr, "%s\n", qPrintable(usage));
        return 2;
    }

    backend::app::SignalWatcher signalWatcher;
    backend::app::BackendApp backendApp(options);
    bool stopping = false;
    QObject::connect(&signalWatcher, &backend::app::SignalWatcher::terminateRequested, &qapp, [&](int) {
        // The first signal drains (requests already received are answered); a second one stops at once.
        if (stopping) {
            QCoreApplication::quit();
            return;
        }
        stopping = true;
        qInfo().noquote() << "[Backend] stopping";
        backendApp.drain(30000, [] { QCoreApplication::quit(); });
    });

    try {
        backendApp.start();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "[Backend] start failed: %s\n", e.what());
        backendApp.shutdown();
        return 1;
    }
    if (options.initOnly) {
        std::fprintf(stdout, "[Backend] cluster ready in %s\n", qPrintable(options.dataDir));
        return 0;
    }

    std::fprintf(stdout, "[Backend] listening on http://127.0.0.1:%u\n", unsigned(backendApp.port()));
    std::fflush(stdout);
    const int rc = qapp.exec();
    backendApp.shutdown();
    return rc;
}
