#pragma once
#include <QDateTime>

// A local date-time of the test zone.
inline QDateTime at(int y, int mo, int d, int h, int mi, int s = 0) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s)); }
