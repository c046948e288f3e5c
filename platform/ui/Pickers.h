#pragma once
// Date, time and date-range pickers in Vietnamese (month and day names from QLocale vi_VN), shown as
// dialogs. Each resolves to the choice, or std::nullopt when cancelled or dismissed.
//
//   auto day = co_await showDatePicker(this, {.initialDate = QDate::currentDate(),
//                                             .firstDate = QDate(2020, 1, 1),
//                                             .lastDate = QDate::currentDate()});
//   if (day) setReceiptDate(*day);
//
// An initial date outside [firstDate, lastDate] is moved to the nearest end of the range.
#include "platform/ui/Palette.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QTime>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;
class QLocale;

namespace platform::ui {

// The locale the toolkit writes dates with.
QLocale vietnamese();

struct DatePickerOptions {
    QDate initialDate;                              // default: today
    QDate firstDate = QDate(1900, 1, 1);
    QDate lastDate = QDate(2100, 12, 31);
    QString helpText = QStringLiteral("Chọn ngày");
    QColor accent = palette::navy();
    QString cancelText = QStringLiteral("Huỷ");
    QString confirmText = QStringLiteral("Đồng ý");
};
QCoro::Task<std::optional<QDate>> showDatePicker(QWidget *context, DatePickerOptions options = {});

struct TimePickerOptions {
    QTime initialTime;                              // default: now
    QString helpText = QStringLiteral("Chọn giờ");
    QColor accent = palette::navy();
    QString cancelText = QStringLiteral("Huỷ");
    QString confirmText = QStringLiteral("Đồng ý");
};
QCoro::Task<std::optional<QTime>> showTimePicker(QWidget *context, TimePickerOptions options = {});

struct DateRange {
    QDate start;
    QDate end;
    bool operator==(const DateRange &) const = default;
};
struct DateRangePickerOptions {
    std::optional<DateRange> initialRange;
    QDate firstDate = QDate(1900, 1, 1);
    QDate lastDate = QDate(2100, 12, 31);
    QString helpText = QStringLiteral("Chọn khoảng ngày");
    QColor accent = palette::navy();
    QString cancelText = QStringLiteral("Huỷ");
    QString confirmText = QStringLiteral("Đồng ý");
};
QCoro::Task<std::optional<DateRange>> showDateRangePicker(QWidget *context, DateRangePickerOptions options = {});

} // namespace platform::ui
