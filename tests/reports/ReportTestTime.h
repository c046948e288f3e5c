#pragma once
// Local date-times of the test zone (Asia/Ho_Chi_Minh) for the report tests.
#include <QDateTime>

inline QDateTime reportLocal(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

inline qint64 reportMs(int y, int mo, int d, int h = 0) { return reportLocal(y, mo, d, h).toMSecsSinceEpoch(); }
