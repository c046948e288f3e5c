#pragma once
// The band under a form's fields that tells what a kept-id save came to when it is not plain success: its
// outcome is unknown, or the id was stored before with other values. Tests find it by its object name.
#include <QLabel>
#include <QString>

namespace app::widgets {

inline const char *const kSaveNoticeName = "saveNotice";

// A hidden, word-wrapped label on a light orange band, named "saveNotice".
QLabel *makeSaveNotice(QWidget *parent = nullptr);
void showSaveNotice(QLabel *notice, const QString &text);
void hideSaveNotice(QLabel *notice);

} // namespace app::widgets
