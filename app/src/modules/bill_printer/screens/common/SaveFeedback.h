#pragma once
// The message after a save of a template or a setting: the success text only when the store's row was written,
// else the warning that it was not saved (or, without a store, that only this device has it). A failure that
// escaped the save is "Lỗi: " + its text.
//
//   showSaveOutcome(this, outcome, "✅ Đã lưu thiết kế phiếu bếp", AppColors::navy);
#include "modules/bill_printer/data/SaveOutcome.h"

#include <QColor>
#include <QString>

class QWidget;

namespace app::bill_printer {

// The warning of a save the store's row did not take. Nothing changed: "⚠️ Chưa lưu: " + the reason +
// ". Vẫn dùng bản đã lưu trước đó."; kept on this device, without a store: "⚠️ Chỉ lưu trên máy này,
// chưa lưu cho cửa hàng: " + the reason.
QString notStoredWarning(const SaveOutcome &outcome);
// That warning (red, 4 s).
void showNotStored(QWidget *context, const SaveOutcome &outcome);
// The success text on `color` for 2 s when the row was written, else the warning (red, 4 s).
void showSaveOutcome(QWidget *context, const SaveOutcome &outcome, const QString &success, QRgb color);
// "Lỗi: " + the error's text (red, 4 s).
void showSaveError(QWidget *context, const QString &error);

} // namespace app::bill_printer
