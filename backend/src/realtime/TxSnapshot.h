#pragma once
// A PostgreSQL snapshot as pg_current_snapshot() prints it ("xmin:xmax:xip,…"): which transactions had ended
// when it was taken. A subscription keeps the one taken when it started, so that changes committed before
// are not sent to it, however late their notification arrives.
#include <QByteArray>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace backend::realtime {

struct TxSnapshot {
    quint64 xmin = 0;
    quint64 xmax = 0;
    std::vector<quint64> running; // sorted

    static std::optional<TxSnapshot> parse(const QByteArray &text);
    // Whether the transaction had ended (committed, for one that wrote a change) when the snapshot was taken.
    bool hasEnded(quint64 xid) const;
};

} // namespace backend::realtime
