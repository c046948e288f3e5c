// The change outbox is pruned by when the writing transactions ended: whichever back end prunes, a row stays
// until its transaction has been over for the time kept, however long the transaction ran.
#include <gtest/gtest.h>

#include "World.h"

using namespace world;

TEST(Outbox, PruningKeepsTheRowsOfALongTransactionAfterItsCommit) {
    auto &be = testsupport::TestBackend::instance();
    be.exec("CREATE TABLE public.t_outbox (id uuid PRIMARY KEY DEFAULT gen_random_uuid(), note text);"
            "SELECT private.track_changes('public.t_outbox')");
    // nothing is kept in this test: "ended before the previous pruning" is old enough
    const QString prune = QStringLiteral("SELECT private.prune_change_outbox(interval '0')");
    auto longOne = adminConnection();
    longOne->exec("BEGIN");
    const QString id = QString::fromUtf8(
        longOne->exec("INSERT INTO public.t_outbox (note) VALUES ('long') RETURNING id::text").value(0, 0));
    auto rowsOfIt = [&] {
        return be.scalar(QStringLiteral("SELECT count(*) FROM private.change_outbox WHERE record ->> 'id' = $1"), {id}).toInt();
    };
    // pruned while it runs, and again right after its commit
    be.exec(prune);
    be.exec(prune);
    longOne->exec("COMMIT");
    be.exec(prune);
    EXPECT_EQ(rowsOfIt(), 1);
    // once it has been over for the time kept, its rows go too
    be.exec(prune);
    be.exec(prune);
    EXPECT_EQ(rowsOfIt(), 0);
}
