#pragma once
#include <QString>

class QImage;
class QWidget;

namespace testsupport {
// Saves a PNG of the widget as <build>/screenshots/<name>.png and returns the path.
QString saveScreenshot(QWidget *widget, const QString &name);
// The same once the events and layouts pending for it are done (new children of a shown widget show a moment later).
QString saveSettledScreenshot(QWidget *widget, const QString &name);
// The same for a picture (a rendered PDF page, say).
QString saveImage(const QImage &image, const QString &name);
} // namespace testsupport
