#pragma once
// One row of `store_shift_configs`: a named daily shift of a store.
#include <velico/Json.h>

#include <QColor>
#include <QDateTime>
#include <QString>

namespace app {

struct ShiftConfig {
    QString id;
    QString storeId;
    QString name;
    int startHour = 0;
    int startMinute = 0;
    int endHour = 0;
    int endMinute = 0;
    QString color = QStringLiteral("#1C2151");

    // Throws RowFormatError when `id`, `store_id`, `name` are not text or `start_hour`, `end_hour` not numbers.
    static ShiftConfig fromMap(const Json &row);

    // "06:00 – 14:00".
    QString timeLabel() const;
    // Whether the time of day of `at` (seconds ignored) lies in the shift; an end not after the start runs past
    // midnight, an end equal to the start covers the whole day.
    bool isCurrentShift(const QDateTime &at) const;
    QColor colorValue() const;
};

} // namespace app
