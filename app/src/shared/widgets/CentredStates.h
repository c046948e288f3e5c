#pragma once
// The centred states of a list or page: a progress ring while it loads, and a text (an error, an empty note).
#include <QString>

class QLabel;
class QWidget;

namespace app {

QWidget *centredProgress(QWidget *parent = nullptr);
QLabel *centredText(const QString &objectName, const QString &text, QWidget *parent = nullptr);

} // namespace app
