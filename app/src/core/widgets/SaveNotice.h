#pragma once
// The band under a form's fields that tells what a kept-id save came to when it is not plain success: its
// outcome is unknown, or the id was stored before with other values. Tests find it by its object name.
#include "core/repositories/KeptSave.h"

#include <QLabel>
#include <QString>
#include <exception>

namespace app::widgets {

inline const char *const kSaveNoticeName = "saveNotice";

// A hidden, word-wrapped label on a light orange band, named "saveNotice".
QLabel *makeSaveNotice(QWidget *parent = nullptr);
void showSaveNotice(QLabel *notice, const QString &text);
void hideSaveNotice(QLabel *notice);
// After a failed attempt: the "outcome unknown" notice while `id` is unknown, else none.
void noticeAfterFailure(QLabel *notice, const rows::KeptSaveId &id);
// What an id already held: the notice with `text`, and the same words in a warm-orange message over `context`.
void showStoredNotice(QLabel *notice, QWidget *context, const QString &text);
// Settles `kept` from the failure, shows "Lỗi: " + its text in red over `context`, and the notice while an
// attempt's outcome is unknown (noticeAfterFailure). Answers the outcome.
rows::SaveOutcome showSaveFailure(QWidget *context, QLabel *notice, rows::KeptSaveId &kept, std::exception_ptr error);

} // namespace app::widgets
