#pragma once
// Texts typed into the checklist forms.
#include <QString>
#include <optional>

namespace app::ops {

// The text trimmed; none when nothing is left.
inline std::optional<QString> trimmedOrNone(const QString &text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

} // namespace app::ops
