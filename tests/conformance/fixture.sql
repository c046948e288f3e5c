-- Test world of the conformance suite: two stores (alice in S1, bob in S2, carol in both), store tables secured like the
-- application's, a few functions, and some rows. Applied by run.mjs as the cluster's superuser.
INSERT INTO public.user_accounts (id, phone, display_name) VALUES
    ('a11ce000-0000-4000-8000-000000000001', '0911000001', 'Alice'),
    ('b0b00000-0000-4000-8000-000000000002', '0911000002', 'Bob'),
    ('ca201000-0000-4000-8000-000000000003', '0911000003', 'Carol');
INSERT INTO public.stores (id, name, store_code, owner_user_id) VALUES
    ('5e000001-0000-4000-8000-000000000001', 'Store one', 'S1', 'a11ce000-0000-4000-8000-000000000001'),
    ('5e000002-0000-4000-8000-000000000002', 'Store two', 'S2', 'b0b00000-0000-4000-8000-000000000002');
INSERT INTO public.store_members (user_id, store_id, role, is_owner) VALUES
    ('a11ce000-0000-4000-8000-000000000001', '5e000001-0000-4000-8000-000000000001', 'owner', true),
    ('b0b00000-0000-4000-8000-000000000002', '5e000002-0000-4000-8000-000000000002', 'owner', true),
    ('ca201000-0000-4000-8000-000000000003', '5e000001-0000-4000-8000-000000000001', 'waiter', false),
    ('ca201000-0000-4000-8000-000000000003', '5e000002-0000-4000-8000-000000000002', 'waiter', false);

CREATE TABLE public.c_products (
    id       uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    store_id uuid NOT NULL REFERENCES public.stores (id),
    sku      text NOT NULL,
    name     text NOT NULL,
    price    numeric(12, 2) NOT NULL DEFAULT 0,
    CONSTRAINT c_products_store_sku_key UNIQUE (store_id, sku)
);
CREATE TABLE public.c_orders (
    id         uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    store_id   uuid NOT NULL REFERENCES public.stores (id),
    code       text NOT NULL,
    total      numeric(12, 2) NOT NULL DEFAULT 0,
    status     text,
    note       text,
    created_at timestamptz NOT NULL DEFAULT now()
);
CREATE TABLE public.c_order_lines (
    id         uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    order_id   uuid NOT NULL REFERENCES public.c_orders (id) ON DELETE CASCADE,
    product_id uuid REFERENCES public.c_products (id),
    qty        integer NOT NULL
);
SELECT private.secure_store_table('public.c_products');
SELECT private.secure_store_table('public.c_orders');
SELECT private.secure_child_table('public.c_order_lines', 'public.c_orders', 'order_id');

CREATE FUNCTION public.c_add(a integer, b integer) RETURNS integer LANGUAGE sql IMMUTABLE AS 'SELECT a + b';
CREATE FUNCTION public.c_products_under(max_price numeric) RETURNS SETOF public.c_products
    LANGUAGE sql STABLE AS 'SELECT * FROM public.c_products WHERE price <= max_price ORDER BY sku';
CREATE FUNCTION public.c_nothing() RETURNS void LANGUAGE sql AS 'SELECT';

-- S1: products p1…p3 and twelve orders, three of them with lines; S2: one product and one order.
INSERT INTO public.c_products (id, store_id, sku, name, price) VALUES
    ('00000000-0000-4000-8000-0000000000a1', '5e000001-0000-4000-8000-000000000001', 'P1', 'Cà phê sữa', 25000),
    ('00000000-0000-4000-8000-0000000000a2', '5e000001-0000-4000-8000-000000000001', 'P2', 'Trà, đào', 30000),
    ('00000000-0000-4000-8000-0000000000a3', '5e000001-0000-4000-8000-000000000001', 'P3', 'Bánh mì', 20000.50),
    ('00000000-0000-4000-8000-0000000000b1', '5e000002-0000-4000-8000-000000000002', 'P1', 'Other store', 1);
INSERT INTO public.c_orders (id, store_id, code, total, status, note, created_at)
SELECT ('00000000-0000-4000-8000-0000000001' || lpad(i::text, 2, '0'))::uuid,
       '5e000001-0000-4000-8000-000000000001', 'VL-' || lpad(i::text, 3, '0'), i * 1000,
       CASE WHEN i % 3 = 0 THEN 'paid' WHEN i % 3 = 1 THEN 'open' END,
       CASE WHEN i = 5 THEN 'giao, nhanh (gấp)' END,
       timestamptz '2025-11-01 00:00:00+00' + i * interval '1 hour'
FROM generate_series(1, 12) AS i;
INSERT INTO public.c_orders (id, store_id, code, total, status) VALUES
    ('00000000-0000-4000-8000-000000000201', '5e000002-0000-4000-8000-000000000002', 'S2-001', 5, 'open');
INSERT INTO public.c_order_lines (order_id, product_id, qty) VALUES
    ('00000000-0000-4000-8000-000000000101', '00000000-0000-4000-8000-0000000000a1', 2),
    ('00000000-0000-4000-8000-000000000102', '00000000-0000-4000-8000-0000000000a2', 1),
    ('00000000-0000-4000-8000-000000000103', '00000000-0000-4000-8000-0000000000a3', 3);
