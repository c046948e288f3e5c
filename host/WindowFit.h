#pragma once
// The first window's place on its screen: the preferred size where the screen's free area holds it with the
// window's frame, else as much as that area holds, never below the window's minimum; centred in the area.
#include <QMargins>
#include <QRect>
#include <QSize>

namespace host {

inline constexpr QSize kPreferredWindowSize{1280, 800};

// The geometry of the window's contents (its frame lies around it).
inline QRect fitWindow(const QRect &available, QSize preferred, QSize minimum, const QMargins &frame) {
    const QSize room(available.width() - frame.left() - frame.right(),
                     available.height() - frame.top() - frame.bottom());
    const QSize size = preferred.boundedTo(room).expandedTo(minimum);
    const QPoint topLeft(available.left() + frame.left() + qMax(0, (room.width() - size.width()) / 2),
                         available.top() + frame.top() + qMax(0, (room.height() - size.height()) / 2));
    return {topLeft, size};
}

} // namespace host
