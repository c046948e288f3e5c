#pragma once
// What a form with a kept save id shows when a save is not plain success (see KeptSave.h, SaveNotice.h).
//
//   catch (...) { widgets::showSaveFailure(sheet, m_notice, m_kept, std::current_exception()); }
//   if (result.outcome == rows::SaveOutcome::StoredDifferent) widgets::showStoredEarlier(m_notice, text);
#include "core/repositories/KeptSave.h"

#include <QString>
#include <exception>

class QLabel;
class QWidget;

namespace app::widgets {

// Settles `kept` from the failure, shows "Lỗi: " + its text in red over `context`, and the notice while an
// attempt's outcome is unknown (hidden otherwise). Answers the outcome.
rows::SaveOutcome showSaveFailure(QWidget *context, QLabel *notice, rows::KeptSaveId &kept, std::exception_ptr error);

// What the id stored before, with other values: the notice, and the same text in a warm orange message.
void showStoredEarlier(QLabel *notice, const QString &text);

} // namespace app::widgets
