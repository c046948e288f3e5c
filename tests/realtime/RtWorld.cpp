/*
 * Sets up the database side of the realtime tests once per process: the first RtWorld::get()
 * creates the tables, seeds the stores and users and adds dave, and later calls return the same
 * object. The idle limit is registered before main, ahead of any test that starts the back end.
 * sql and insertItem write directly through the test back end, and insertItem needs the tables and
 * a seeded store, so get() has to come first.
 */
#include "RtWorld.h"

#include <QUuid>
#include "support/TestBackend.h"

namespace rt {

namespace {

// The order matters: rt_lines refers to rt_items, and each securing call needs its table to exist.
// The fixed default of updated_at gives tests a constant value to compare with.
const char *kSchema = R"SQL(
CREATE TABLE public.rt_items (
    id         uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    store_id   uuid NOT NULL REFERENCES public.stores (id),
    name       text,
    qty        integer NOT NULL DEFAULT 0,
    price      numeric(12, 2),
    ratio      double precision,
    meta       json,
    tags       text[],
    note       text,
    updated_at timestamptz NOT NULL DEFAULT '2025-03-01T08:30:00Z'
);
SELECT private.secure_store_table('public.rt_items');
CREATE TABLE public.rt_lines (
    id      bigserial PRIMARY KEY,
    item_id uuid NOT NULL REFERENCES public.rt_items (id) ON DELETE CASCADE,
    qty     integer NOT NULL DEFAULT 1
);
SELECT private.secure_child_table('public.rt_lines', 'public.rt_items', 'item_id');
CREATE TABLE public.rt_full (
    id       integer PRIMARY KEY,
    store_id uuid NOT NULL REFERENCES public.stores (id),
    label    text
);
ALTER TABLE public.rt_full REPLICA IDENTITY FULL;
SELECT private.secure_store_table('public.rt_full');
CREATE TABLE public.rt_untracked (id integer PRIMARY KEY);
GRANT SELECT ON public.rt_untracked TO authenticated;
)SQL";

QString newId() { return testsupport::newUuid(); }

// Silent sockets are closed after 8 s here (60 s in production); the test clients send heartbeats every 500 ms,
// which a busy machine may hold up for seconds (a reader taking in a burst of changes was closed at 2 s).
const bool kShortIdle = [] {
    // The constant exists only so that this lambda runs during static initialisation.
    testsupport::TestBackend::setExtraArguments({QStringLiteral("--realtime-idle-ms"), QStringLiteral("8000")});
    return true;
}();

} // namespace

void sql(const QString &statements) { testsupport::TestBackend::instance().exec(statements); }

// The id is chosen here, so it is known without reading the row back. Values are bound as text,
// hence the cast of qty.
QString insertItem(const QString &store, const QString &name, int qty) {
    const QString id = newId();
    testsupport::TestBackend::instance().scalar(
        QStringLiteral("INSERT INTO public.rt_items (id, store_id, name, qty) VALUES ($1, $2, $3, $4::int)"),
        {id, store, name, QString::number(qty)});
    return id;
}

RtWorld &RtWorld::get() {
    // The object is deliberately not deleted, so references to it stay valid until the process
    // ends.
    static RtWorld *w = [] {
        auto *x = new RtWorld;
        auto &be = testsupport::TestBackend::instance();
        be.exec(QString::fromUtf8(kSchema));
        // Assigns only the TwoStores part; dave is filled in below and gets an account but no
        // store.
        static_cast<testsupport::TwoStores &>(*x) = testsupport::TwoStores::seed(QStringLiteral("RT"));
        x->dave = newId();
        be.exec(QStringLiteral("INSERT INTO public.user_accounts (id, phone) VALUES ('%1', '0904')").arg(x->dave));
        x->daveToken = be.mintUserToken(x->dave);
        return x;
    }();
    return *w;
}

} // namespace rt
