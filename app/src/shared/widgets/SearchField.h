#pragma once
// The lists' search field: rounded, a search icon in front and a clear button (object name "clearSearch") that
// shows while there is text.
#include <QString>

class QLineEdit;
class QWidget;

namespace app {

QLineEdit *makeSearchField(QWidget *parent, const QString &objectName, const QString &placeholder);

} // namespace app
