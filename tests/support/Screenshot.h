#pragma once
#include <QString>

class QWidget;

namespace testsupport {
// Saves a PNG of the widget as <build>/screenshots/<name>.png and returns the path.
QString saveScreenshot(QWidget *widget, const QString &name);
}
