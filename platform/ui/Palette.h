#pragma once
// Colours the toolkit itself draws with (the theme's navy, the success green and the error red).
#include <QColor>

namespace platform::ui::palette {

inline QColor navy() { return QColor::fromRgba(0xFF1E1C5E); }
inline QColor green() { return QColor::fromRgba(0xFF2E7D32); }
inline QColor red() { return QColor::fromRgba(0xFFC62828); }
inline QColor ink() { return QColor::fromRgba(0xFF1A1207); }
inline QColor muted() { return QColor::fromRgba(0xFF9E9085); }
inline QColor line() { return QColor::fromRgba(0xFFE0D8CC); }
// The dimmed backdrop behind dialogs and sheets.
inline QColor scrim() { return QColor(0, 0, 0, 138); }

} // namespace platform::ui::palette
