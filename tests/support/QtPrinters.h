#pragma once
// Readable gtest output for Qt texts (include in test files that compare QStrings).
#include <QString>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
