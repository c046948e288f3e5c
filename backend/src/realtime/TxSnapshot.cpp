/*
 * Parses snapshot text into bounds and a sorted list of running ids, against which hasEnded then
 * tests single transaction ids.
 */
#include "realtime/TxSnapshot.h"

#include <algorithm>

namespace backend::realtime {

std::optional<TxSnapshot> TxSnapshot::parse(const QByteArray &text) {
    const QList<QByteArray> parts = text.trimmed().split(':');
    if (parts.size() != 3) return std::nullopt;
    TxSnapshot s;
    bool ok = false;
    s.xmin = parts[0].toULongLong(&ok);
    if (!ok) return std::nullopt;
    s.xmax = parts[1].toULongLong(&ok);
    if (!ok || s.xmax < s.xmin) return std::nullopt;
    if (!parts[2].isEmpty()) {
        for (const QByteArray &x : parts[2].split(',')) {
            s.running.push_back(x.toULongLong(&ok));
            if (!ok) return std::nullopt;
        }
    }
    // hasEnded searches this list by bisection, which needs it sorted.
    std::sort(s.running.begin(), s.running.end());
    return s;
}

// With 100:105:102, ids 99 and 103 have ended, while 102 and 105 have not.
bool TxSnapshot::hasEnded(quint64 xid) const {
    if (xid < xmin) return true;
    if (xid >= xmax) return false;
    return !std::binary_search(running.begin(), running.end(), xid);
}

} // namespace backend::realtime
