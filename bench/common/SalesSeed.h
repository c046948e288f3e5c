#pragma once
// A year of sales for the figure benchmarks (dashboard, reports), written with superuser SQL:
//
//   bench::SalesStore s = bench::seedSalesStore(be, "BENCHA", {.orders = 100000});
//
// The store has `members` members (the first its owner, the rest cashiers and waiters), `products` products in
// four categories, `orders` completed orders spread evenly over the year up to now (so today holds about
// orders / 365 of them, up to the present hour), 1 to 4 items per order (about 2.5 on average), and `voids` void
// rows over the same year. Triggers are off while it writes (no change feed for a seed), then it analyses.
#include "support/TestBackend.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

namespace bench {

struct SalesSeedOptions {
    int orders = 100000;
    int members = 30;
    int products = 60;
    int voids = 3000;
    double seed = 0.42; // setseed: the same rows on every run
};

struct SalesStore {
    QString store;
    QString owner;
    QByteArray ownerToken;
};

inline SalesStore seedSalesStore(testsupport::TestBackend &be, const QString &code, SalesSeedOptions o = {}) {
    SalesStore s;
    s.store = QUuid::createUuid().toString(QUuid::WithoutBraces);
    s.owner = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString sql = QStringLiteral(R"(
SET session_replication_role = replica;
SELECT setseed(%7);
INSERT INTO public.user_accounts (id, phone, display_name) VALUES ('%2', 'bench-%3-0', 'Chủ %3');
INSERT INTO public.stores (id, name, store_code, owner_user_id) VALUES ('%1', 'Quán %3', '%3', '%2');
INSERT INTO public.store_members (user_id, store_id, role, is_owner) VALUES ('%2', '%1', 'owner', true);
WITH u AS (
    INSERT INTO public.user_accounts (id, phone, display_name)
    SELECT gen_random_uuid(), 'bench-%3-' || i, 'Nhân viên ' || i FROM generate_series(1, %4 - 1) AS i
    RETURNING id)
INSERT INTO public.store_members (user_id, store_id, role) SELECT id, '%1', 'cashier' FROM u;
INSERT INTO public.products (id, store_id, name, category)
SELECT gen_random_uuid(), '%1', 'Món ' || i, (ARRAY['Đồ uống', 'Bánh', 'Món chính', 'Tráng miệng'])[1 + i % 4]
FROM generate_series(1, %5) AS i;
INSERT INTO public.orders (id, store_id, total_amount, payment_method, staff_id, waiter_id, created_at, status,
                           discount)
SELECT gen_random_uuid(), '%1', (10 + floor(random() * 490))::int * 1000,
       (ARRAY['cash', 'transfer', 'card'])[1 + floor(random() * 3)::int],
       m.ids[1 + floor(random() * array_length(m.ids, 1))::int],
       CASE WHEN random() < 0.5 THEN m.ids[1 + floor(random() * array_length(m.ids, 1))::int] END,
       now() - (i::double precision / %6) * interval '365 days', 'completed',
       CASE WHEN random() < 0.1 THEN 5000 ELSE 0 END
FROM generate_series(1, %6) AS i,
     (SELECT array_agg(id) AS ids FROM public.store_members WHERE store_id = '%1') AS m;
INSERT INTO public.order_items (store_id, order_id, product_id, product_name, quantity, subtotal, created_at)
SELECT o.store_id, o.id, p.ids[x.r], 'Món ' || x.r, 1, round(o.total_amount / 4), o.created_at
FROM public.orders o
CROSS JOIN LATERAL generate_series(1, 1 + abs(hashtext(o.id::text)) % 4) AS k
CROSS JOIN LATERAL (SELECT 1 + floor(random() * %5 + 0 * k)::int AS r) AS x
CROSS JOIN (SELECT array_agg(id ORDER BY name) AS ids FROM public.products WHERE store_id = '%1') AS p
WHERE o.store_id = '%1';
INSERT INTO public.void_audit_logs (id, store_id, void_type, amount, created_at)
SELECT gen_random_uuid(), '%1', 'cancel_item', (1 + floor(random() * 50))::int * 1000,
       now() - (i::double precision / %8) * interval '365 days'
FROM generate_series(1, %8) AS i;
RESET session_replication_role;
)")
                            .arg(s.store, s.owner, code)
                            .arg(o.members)
                            .arg(o.products)
                            .arg(o.orders)
                            .arg(o.seed)
                            .arg(o.voids);
    be.exec(sql);
    be.exec(QStringLiteral("ANALYZE public.orders; ANALYZE public.order_items; ANALYZE public.void_audit_logs;"
                           " ANALYZE public.store_members; ANALYZE public.products;"));
    s.ownerToken = be.mintUserToken(s.owner);
    return s;
}

} // namespace bench
