#pragma once
// Small pieces the payroll widgets share: headings, muted lines, chips and the colours of subjects and modes.
#include <QColor>
#include <QLabel>
#include <QString>

#include "shared/widgets/ClearLayout.h"

namespace app::tinhluong {

QLabel *payrollHeading(const QString &text, int pixelSize, QWidget *parent);
QLabel *payrollMuted(const QString &text, int pixelSize, QWidget *parent);
// A rounded label in `color` on a pale tint of it.
QLabel *payrollChip(const QString &text, const QColor &color, QWidget *parent);

QColor disputeFieldColor(const QString &field);
QColor salaryModeColor(const QString &mode);

} // namespace app::tinhluong
