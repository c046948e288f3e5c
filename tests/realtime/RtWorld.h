#pragma once
// The realtime tests' world: two stores (alice owns S1, bob owns S2, carol works in both, dave in none), their
// tokens, and test tables secured like the application's: rt_items (store rows), rt_lines (child rows through
// rt_items), rt_full (REPLICA IDENTITY FULL) and rt_untracked (no change trigger).
#include <QByteArray>
#include <QString>
#include <velico/Json.h>
#include "support/TwoStores.h"

namespace rt {

struct RtWorld : testsupport::TwoStores {
    QString dave;
    QByteArray daveToken;
    static RtWorld &get();
};

// Superuser SQL of the test back end (one or more statements).
void sql(const QString &statements);
// A new rt_items row of the store (superuser insert); returns its id.
QString insertItem(const QString &store, const QString &name, int qty = 0);

} // namespace rt
