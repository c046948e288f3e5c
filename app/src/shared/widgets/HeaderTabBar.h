#pragma once
// The tab bar of a page's navy header: white labels (dimmed until selected) over a coloured underline.
#include <QColor>
#include <QString>

class QTabBar;
class QWidget;

namespace app {

QTabBar *headerTabBar(const QString &objectName, const QColor &underline, QWidget *parent = nullptr);

} // namespace app
