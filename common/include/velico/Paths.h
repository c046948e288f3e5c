#pragma once
// Where this installation keeps its files. The host's plugins and the application use the same rules:
//
//   data folder       $VELICO_DATA_DIR when set, else QStandardPaths::AppDataLocation
//                     (preferences, log files)
//   documents folder  <data folder>/documents (payslips, exported files kept by the app)
//   temp folder       <data folder>/tmp when VELICO_DATA_DIR is set, else CacheLocation/tmp
//                     (picked photos, CSV exports, copies of sound resources)
//
// The variable is read on every call, so tests can point each case at a folder of its own.
// Every function creates its folder when it is missing.
#include <QDir>
#include <QStandardPaths>
#include <QString>

namespace velico::paths {

namespace detail {
inline QString ensured(const QString &path) {
    QDir().mkpath(path);
    return QDir::cleanPath(path);
}
} // namespace detail

inline bool dataDirOverridden() { return !qEnvironmentVariableIsEmpty("VELICO_DATA_DIR"); }

inline QString dataDir() {
    if (dataDirOverridden()) return detail::ensured(qEnvironmentVariable("VELICO_DATA_DIR"));
    return detail::ensured(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

inline QString documentsDir() { return detail::ensured(dataDir() + QStringLiteral("/documents")); }

inline QString tempDir() {
    if (dataDirOverridden()) return detail::ensured(dataDir() + QStringLiteral("/tmp"));
    return detail::ensured(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                           QStringLiteral("/tmp"));
}

// The local preferences store.
inline QString preferencesFile() { return dataDir() + QStringLiteral("/shared_preferences.json"); }

} // namespace velico::paths
