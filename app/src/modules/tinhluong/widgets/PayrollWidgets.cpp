/*
 * Builds the small styled labels of the payroll pages and maps payroll codes to colours. Each
 * label function returns a new QLabel under the given parent and sets its look through a style
 * sheet. The colour functions match codes exactly and end in a fallback, so an unknown code still
 * gets a colour. Nothing here keeps state between calls.
 */
#include "modules/tinhluong/widgets/PayrollWidgets.h"

#include "core/theme/AppColors.h"

#include <QLayout>

namespace app::tinhluong {

QLabel *payrollHeading(const QString &text, int pixelSize, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: 700;")
                             .arg(AppColors::css(AppColors::deepNavy))
                             .arg(pixelSize));
    return label;
}

QLabel *payrollMuted(const QString &text, int pixelSize, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(
        QStringLiteral("color: %1; font-size: %2px;").arg(AppColors::css(AppColors::mutedGrey)).arg(pixelSize));
    return label;
}

QLabel *payrollChip(const QString &text, const QColor &color, QWidget *parent) {
    auto *chip = new QLabel(text, parent);
    QColor tint = color;
    // An alpha of 31 out of 255 is about 12 %, so the background is a pale wash of the text
    // colour.
    tint.setAlpha(31);
    chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 9px; padding: 2px 8px;"
                                       " font-size: 12px; font-weight: 700; }")
                            .arg(AppColors::css(color), AppColors::css(tint)));
    // Keeps a layout from stretching the pill beyond the size its text needs.
    chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return chip;
}

// The match is case-sensitive: "Overtime" or an empty string ends at subjectOther.
QColor disputeFieldColor(const QString &field) {
    using namespace AppColors::payroll;
    if (field == QLatin1String("total_hours")) return AppColors::color(subjectHours);
    if (field == QLatin1String("overtime")) return AppColors::color(subjectOvertime);
    if (field == QLatin1String("deduction")) return AppColors::color(subjectDeduction);
    return AppColors::color(subjectOther);
}

QColor salaryModeColor(const QString &mode) {
    using namespace AppColors::payroll;
    if (mode == QLatin1String("M1")) return AppColors::color(modeHourly);
    if (mode == QLatin1String("M2")) return AppColors::color(modeFixed);
    if (mode == QLatin1String("M3")) return AppColors::color(modeFixedOt);
    if (mode == QLatin1String("M4")) return AppColors::color(modeDaily);
    return AppColors::color(modeOther);
}

} // namespace app::tinhluong
