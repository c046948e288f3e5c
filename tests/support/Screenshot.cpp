#include "support/Screenshot.h"
#include "support/BuildPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace testsupport {

QString saveScreenshot(QWidget *widget, const QString &name) {
    QString dir = qEnvironmentVariable("VELICO_SCREENSHOT_DIR");
    if (dir.isEmpty()) dir = testsupport::buildDir() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    QCoreApplication::processEvents();
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    widget->grab().save(path, "PNG");
    return path;
}

} // namespace testsupport
