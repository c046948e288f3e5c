/*
 * Grabs widgets or takes ready pictures and writes them as PNG files into one folder, which is
 * created when needed and which VELICO_SCREENSHOT_DIR can move away from the build folder.
 */
#include "support/Screenshot.h"
#include "support/BuildPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace testsupport {

namespace {
QString screenshotPath(const QString &name) {
    QString dir = qEnvironmentVariable("VELICO_SCREENSHOT_DIR");
    if (dir.isEmpty()) dir = testsupport::buildDir() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return QDir(dir).filePath(name + QStringLiteral(".png"));
}
} // namespace

QString saveScreenshot(QWidget *widget, const QString &name) {
    QCoreApplication::processEvents();
    const QString path = screenshotPath(name);
    widget->grab().save(path, "PNG");
    return path;
}

QString saveSettledScreenshot(QWidget *widget, const QString &name) {
    // Handling one event can post further ones, such as a layout request that then resizes
    // children, so one round may not be enough.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    return saveScreenshot(widget, name);
}

QString saveImage(const QImage &image, const QString &name) {
    const QString path = screenshotPath(name);
    image.save(path, "PNG");
    return path;
}

} // namespace testsupport
