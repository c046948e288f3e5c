#include "RtWorld.h"

#include <QUuid>
#include "support/TestBackend.h"

namespace rt {

namespace {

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

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Silent sockets are closed after 2 s here (60 s in production); the test clients send heartbeats.
const bool kShortIdle = [] {
    testsupport::TestBackend::setExtraArguments({QStringLiteral("--realtime-idle-ms"), QStringLiteral("2000")});
    return true;
}();

} // namespace

void sql(const QString &statements) { testsupport::TestBackend::instance().exec(statements); }

QString insertItem(const QString &store, const QString &name, int qty) {
    const QString id = newId();
    testsupport::TestBackend::instance().scalar(
        QStringLiteral("INSERT INTO public.rt_items (id, store_id, name, qty) VALUES ($1, $2, $3, $4::int)"),
        {id, store, name, QString::number(qty)});
    return id;
}

RtWorld &RtWorld::get() {
    static RtWorld *w = [] {
        auto *x = new RtWorld;
        auto &be = testsupport::TestBackend::instance();
        be.exec(QString::fromUtf8(kSchema));
        x->alice = newId();
        x->bob = newId();
        x->carol = newId();
        x->dave = newId();
        x->s1 = newId();
        x->s2 = newId();
        be.exec(QStringLiteral("INSERT INTO public.user_accounts (id, phone) VALUES ('%1', '0901'), ('%2', '0902'),"
                               " ('%3', '0903'), ('%4', '0904')")
                    .arg(x->alice, x->bob, x->carol, x->dave));
        be.exec(QStringLiteral("INSERT INTO public.stores (id, name, store_code, owner_user_id) VALUES"
                               " ('%1', 'S1', 'RT-S1', '%3'), ('%2', 'S2', 'RT-S2', '%4')")
                    .arg(x->s1, x->s2, x->alice, x->bob));
        be.exec(QStringLiteral("INSERT INTO public.store_members (user_id, store_id, role, is_owner) VALUES"
                               " ('%1', '%3', 'owner', true), ('%2', '%4', 'owner', true),"
                               " ('%5', '%3', 'waiter', false), ('%5', '%4', 'waiter', false)")
                    .arg(x->alice, x->bob, x->s1, x->s2, x->carol));
        x->aliceToken = be.mintUserToken(x->alice);
        x->bobToken = be.mintUserToken(x->bob);
        x->carolToken = be.mintUserToken(x->carol);
        x->daveToken = be.mintUserToken(x->dave);
        return x;
    }();
    return *w;
}

} // namespace rt
