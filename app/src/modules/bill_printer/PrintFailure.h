#pragma once
// What the person on the device that asked for a print reads when it failed: the job, then each station that did not
// print with its printer's own reason, "Lỗi in phiếu bếp Bep-2 (Bàn 7): Bếp Nóng: Không kết nối được: …
// (192.168.1.20:9100)" for kitchen tickets and cup labels, "Lỗi in hoá đơn VL-20250309-001: Thu Ngân: …" for a
// receipt. The print server's failures read the same. What the print belongs to (a round, a sale) stays saved: the
// message says only what did not print, in a window of its own over the device's window (above its sheets, dialogs
// and their messages), until the session's store changes.
//
//   const QString text = printFailureText(outcome, job.code);   // empty when every station printed
//   showPrintFailure(window, text);
#include "modules/bill_printer/dispatch/PrintOutcome.h"

#include <QString>

class QWidget;

namespace app::bill_printer {

QString kitchenPrintFailure(const QString &job, const QString &error);
QString receiptPrintFailure(const QString &job, const QString &error);
// The stations of `outcome` that did not print: the receipt on one line, the kitchen tickets and labels on another.
QString printFailureText(const PrintOutcome &outcome, const QString &job);
// Shows `text` (nothing when it is empty) over the window of `context`.
void showPrintFailure(QWidget *context, const QString &text);

} // namespace app::bill_printer
