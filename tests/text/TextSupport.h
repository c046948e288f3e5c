#pragma once
#include <QString>

// Vietnamese literals in tests.
inline QString u8(const char *s) { return QString::fromUtf8(s); }
