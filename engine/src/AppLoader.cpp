/*
 * Finds the application library, loads it and hands the host's view to its entry function. The
 * start stops at the first step that fails, puts the reason in `error` when the caller gave one,
 * and returns false.
 */
#include "engine/AppLoader.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace engine {

QString AppLoader::libraryPath() {
    const QString env = qEnvironmentVariable("VELICO_APP_LIBRARY");
    if (!env.isEmpty()) return env;
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libApp.so"));
    if (QFileInfo::exists(beside)) return beside;
    // A bare name: QLibrary adds the platform's prefix and suffix and searches the system's
    // library paths.
    return QStringLiteral("App");
}

bool AppLoader::start(QWidget *view, int argc, char **argv, QString *error) {
    // The library stays loaded for the rest of the process.
    auto *lib = new QLibrary(libraryPath());
    if (!lib->load()) {
        if (error) *error = QStringLiteral("Không tải được thư viện ứng dụng: %1").arg(lib->errorString());
        delete lib;
        return false;
    }
    auto entry = reinterpret_cast<AppEntry>(lib->resolve(kAppEntryName));
    if (!entry) {
        if (error) *error = QStringLiteral("Thư viện %1 không có hàm %2").arg(lib->fileName(), QLatin1String(kAppEntryName));
        return false;
    }
    qInfo().noquote() << "[Engine] App loaded from" << lib->fileName();
    const int rc = entry(view, argc, argv);
    // Zero is the only result that counts as started; any other code ends up in the error text.
    if (rc != 0) {
        if (error) *error = QStringLiteral("Ứng dụng không khởi động được (mã %1)").arg(rc);
        return false;
    }
    return true;
}

} // namespace engine
