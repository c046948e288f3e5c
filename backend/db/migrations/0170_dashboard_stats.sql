-- Sales figures for the dashboard and the reports, summed here so a period is never cut at the row limit of one
-- answer. Every function runs as the caller (row security still filters every row it reads), refuses a store the
-- caller is not a member of (42501) and null, inverted or too long bounds (22023), and sums in numeric.
-- Completed orders of [from, to) only; cancellations from void_audit_logs.
--
-- dashboard_sales_stats(store, from, to): {revenue, orderCount, uniqueCustomers, cash, transfer, card,
--   cashiers [{label, cash, transfer, card, total}], waiters [{label, count}]}. Method "cash" or none is cash,
--   "card" is card, any other text transfer. Labels: no cashier "Không rõ thu ngân", a member whose account has no
--   display name "Chưa rõ", a member no longer found "Nhân viên ẩn", else the display name; figures of one label
--   are added; lists in the order of each label's first sale. Orders without a waiter count for no waiter.
-- dashboard_sales_buckets(store, bounds[]): per interval [bᵢ, bᵢ₊₁) {revenue, count, cash, nonCash, discount};
--   the caller sends its local day or hour starts, ascending, at most 400 intervals.
-- dashboard_void_stats(store, from, to): {amount, count}.
-- dashboard_top_products(store, from, to, category): at most 20 {name, quantity, revenue} by product (items
--   without a product form one group), highest revenue first, then name; a group's name is its earliest item's
--   product_name, else name. With a category, only products of exactly that category.
-- dashboard_categories_sold(store, from, to): the distinct non-empty categories of the products sold, in
--   character-code order.

CREATE INDEX IF NOT EXISTS orders_store_status_created_idx ON public.orders (store_id, status, created_at);
CREATE INDEX IF NOT EXISTS order_items_order_idx ON public.order_items (order_id);
CREATE INDEX IF NOT EXISTS void_audit_logs_store_created_idx ON public.void_audit_logs (store_id, created_at);

-- The checks every figure function starts with (harmless to call: it reads nothing but the membership).
CREATE FUNCTION public.dashboard_check_period(p_store_id uuid, p_from timestamptz, p_to timestamptz)
RETURNS void
LANGUAGE plpgsql STABLE SECURITY INVOKER SET search_path = pg_catalog, public AS $$
BEGIN
    IF p_store_id IS NULL OR p_from IS NULL OR p_to IS NULL THEN
        RAISE EXCEPTION 'Thiếu quán hoặc khoảng thời gian' USING ERRCODE = '22023';
    END IF;
    IF NOT public.is_store_member(p_store_id) THEN
        RAISE EXCEPTION 'Bạn không phải thành viên của quán này' USING ERRCODE = '42501';
    END IF;
    IF p_to < p_from THEN
        RAISE EXCEPTION 'Khoảng thời gian không hợp lệ' USING ERRCODE = '22023';
    END IF;
    IF p_to - p_from > interval '400 days' THEN
        RAISE EXCEPTION 'Khoảng thời gian quá dài (tối đa 400 ngày)' USING ERRCODE = '22023';
    END IF;
END
$$;
REVOKE ALL ON FUNCTION public.dashboard_check_period(uuid, timestamptz, timestamptz) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.dashboard_check_period(uuid, timestamptz, timestamptz) TO authenticated, service_role;

CREATE FUNCTION public.dashboard_sales_stats(p_store_id uuid, p_from timestamptz, p_to timestamptz)
RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY INVOKER SET search_path = pg_catalog, public AS $$
DECLARE
    v_result jsonb;
BEGIN
    PERFORM public.dashboard_check_period(p_store_id, p_from, p_to);
    WITH o AS (
        SELECT o.id, o.created_at, o.total_amount AS amount, o.customer_id, o.staff_id, o.waiter_id,
               CASE WHEN o.payment_method IS NULL OR o.payment_method = 'cash' THEN 'cash'
                    WHEN o.payment_method = 'card' THEN 'card'
                    ELSE 'transfer' END AS method
        FROM public.orders o
        WHERE o.store_id = p_store_id AND o.status = 'completed' AND o.created_at >= p_from AND o.created_at < p_to
    ),
    labelled AS (
        SELECT o.*,
               CASE WHEN o.staff_id IS NULL THEN 'Không rõ thu ngân'
                    WHEN sm.id IS NULL THEN 'Nhân viên ẩn'
                    WHEN coalesce(su.display_name, '') = '' THEN 'Chưa rõ'
                    ELSE su.display_name END AS cashier,
               CASE WHEN o.waiter_id IS NULL THEN NULL
                    WHEN wm.id IS NULL THEN 'Nhân viên ẩn'
                    WHEN coalesce(wu.display_name, '') = '' THEN 'Chưa rõ'
                    ELSE wu.display_name END AS waiter
        FROM o
        LEFT JOIN public.store_members sm ON sm.id = o.staff_id
        LEFT JOIN public.user_accounts su ON su.id = sm.user_id
        LEFT JOIN public.store_members wm ON wm.id = o.waiter_id
        LEFT JOIN public.user_accounts wu ON wu.id = wm.user_id
    ),
    cashiers AS (
        SELECT cashier AS label,
               sum(amount) FILTER (WHERE method = 'cash') AS cash,
               sum(amount) FILTER (WHERE method = 'transfer') AS transfer,
               sum(amount) FILTER (WHERE method = 'card') AS card,
               sum(amount) AS total,
               min(created_at) AS first_at
        FROM labelled GROUP BY cashier
    ),
    waiters AS (
        SELECT waiter AS label, count(*) AS n, min(created_at) AS first_at
        FROM labelled WHERE waiter IS NOT NULL GROUP BY waiter
    )
    SELECT jsonb_build_object(
        'revenue', coalesce((SELECT sum(amount) FROM o), 0),
        'orderCount', (SELECT count(*) FROM o),
        'uniqueCustomers', (SELECT count(DISTINCT customer_id) FROM o),
        'cash', coalesce((SELECT sum(amount) FROM o WHERE method = 'cash'), 0),
        'transfer', coalesce((SELECT sum(amount) FROM o WHERE method = 'transfer'), 0),
        'card', coalesce((SELECT sum(amount) FROM o WHERE method = 'card'), 0),
        'cashiers', coalesce((SELECT jsonb_agg(jsonb_build_object(
                                  'label', label, 'cash', coalesce(cash, 0), 'transfer', coalesce(transfer, 0),
                                  'card', coalesce(card, 0), 'total', total) ORDER BY first_at, label)
                              FROM cashiers), '[]'::jsonb),
        'waiters', coalesce((SELECT jsonb_agg(jsonb_build_object('label', label, 'count', n) ORDER BY first_at, label)
                             FROM waiters), '[]'::jsonb))
    INTO v_result;
    RETURN v_result;
END
$$;

CREATE FUNCTION public.dashboard_sales_buckets(p_store_id uuid, p_bounds timestamptz[])
RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY INVOKER SET search_path = pg_catalog, public AS $$
DECLARE
    v_n int := coalesce(array_length(p_bounds, 1), 0);
    v_result jsonb;
BEGIN
    IF p_store_id IS NULL OR p_bounds IS NULL OR v_n < 2 OR array_position(p_bounds, NULL) IS NOT NULL THEN
        RAISE EXCEPTION 'Thiếu quán hoặc khoảng thời gian' USING ERRCODE = '22023';
    END IF;
    IF NOT public.is_store_member(p_store_id) THEN
        RAISE EXCEPTION 'Bạn không phải thành viên của quán này' USING ERRCODE = '42501';
    END IF;
    IF v_n > 401 THEN
        RAISE EXCEPTION 'Quá nhiều khoảng thời gian (tối đa 400)' USING ERRCODE = '22023';
    END IF;
    IF EXISTS (SELECT 1 FROM generate_series(1, v_n - 1) AS i WHERE p_bounds[i + 1] <= p_bounds[i]) THEN
        RAISE EXCEPTION 'Khoảng thời gian không hợp lệ' USING ERRCODE = '22023';
    END IF;
    IF p_bounds[v_n] - p_bounds[1] > interval '400 days' THEN
        RAISE EXCEPTION 'Khoảng thời gian quá dài (tối đa 400 ngày)' USING ERRCODE = '22023';
    END IF;

    -- width_bucket numbers the intervals 1 … n−1 (the array is ascending; the end bound itself is left out).
    WITH o AS (
        SELECT width_bucket(o.created_at, p_bounds) AS b, o.total_amount AS amount, o.discount,
               o.payment_method IS NULL OR o.payment_method = 'cash' AS is_cash
        FROM public.orders o
        WHERE o.store_id = p_store_id AND o.status = 'completed'
          AND o.created_at >= p_bounds[1] AND o.created_at < p_bounds[v_n]
    ),
    sums AS (
        SELECT b, sum(amount) AS revenue, count(*) AS n, sum(amount) FILTER (WHERE is_cash) AS cash,
               sum(amount) FILTER (WHERE NOT is_cash) AS non_cash, sum(discount) AS discount
        FROM o GROUP BY b
    )
    SELECT jsonb_agg(jsonb_build_object(
               'revenue', coalesce(s.revenue, 0), 'count', coalesce(s.n, 0), 'cash', coalesce(s.cash, 0),
               'nonCash', coalesce(s.non_cash, 0), 'discount', coalesce(s.discount, 0)) ORDER BY i)
    INTO v_result
    FROM generate_series(1, v_n - 1) AS i LEFT JOIN sums s ON s.b = i;
    RETURN v_result;
END
$$;

CREATE FUNCTION public.dashboard_void_stats(p_store_id uuid, p_from timestamptz, p_to timestamptz)
RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY INVOKER SET search_path = pg_catalog, public AS $$
DECLARE
    v_result jsonb;
BEGIN
    PERFORM public.dashboard_check_period(p_store_id, p_from, p_to);
    SELECT jsonb_build_object('amount', coalesce(sum(v.amount), 0), 'count', count(*))
    INTO v_result
    FROM public.void_audit_logs v
    WHERE v.store_id = p_store_id AND v.created_at >= p_from AND v.created_at < p_to;
    RETURN v_result;
END
$$;

CREATE FUNCTION public.dashboard_top_products(p_store_id uuid, p_from timestamptz, p_to timestamptz,
                                              p_category text)
RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY INVOKER SET search_path = pg_catalog, public AS $$
DECLARE
    v_result jsonb;
BEGIN
    PERFORM public.dashboard_check_period(p_store_id, p_from, p_to);
    WITH items AS (
        SELECT i.product_id, coalesce(i.product_name, i.name, '') AS name, i.quantity, i.subtotal, i.created_at, i.id
        FROM public.orders o
        JOIN public.order_items i ON i.order_id = o.id AND i.store_id = o.store_id
        WHERE o.store_id = p_store_id AND o.status = 'completed' AND o.created_at >= p_from AND o.created_at < p_to
    ),
    groups AS (
        SELECT product_id, (array_agg(name ORDER BY created_at, id))[1] AS name, sum(quantity) AS quantity,
               sum(subtotal) AS revenue
        FROM items GROUP BY product_id
    ),
    kept AS (
        SELECT g.* FROM groups g
        WHERE p_category IS NULL
           OR (g.product_id IS NOT NULL
               AND EXISTS (SELECT 1 FROM public.products p
                           WHERE p.id = g.product_id AND coalesce(p.category, '') = p_category))
        ORDER BY g.revenue DESC, g.name COLLATE "C"
        LIMIT 20
    )
    SELECT coalesce(jsonb_agg(jsonb_build_object('name', name, 'quantity', quantity, 'revenue', revenue)
                              ORDER BY revenue DESC, name COLLATE "C"), '[]'::jsonb)
    INTO v_result FROM kept;
    RETURN v_result;
END
$$;

CREATE FUNCTION public.dashboard_categories_sold(p_store_id uuid, p_from timestamptz, p_to timestamptz)
RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY INVOKER SET search_path = pg_catalog, public AS $$
DECLARE
    v_result jsonb;
BEGIN
    PERFORM public.dashboard_check_period(p_store_id, p_from, p_to);
    SELECT coalesce(jsonb_agg(c.category ORDER BY c.category COLLATE "C"), '[]'::jsonb)
    INTO v_result
    FROM (SELECT DISTINCT p.category
          FROM public.products p
          WHERE p.category IS NOT NULL AND p.category <> ''
            AND p.id IN (SELECT i.product_id
                         FROM public.orders o
                         JOIN public.order_items i ON i.order_id = o.id AND i.store_id = o.store_id
                         WHERE o.store_id = p_store_id AND o.status = 'completed'
                           AND o.created_at >= p_from AND o.created_at < p_to)) AS c;
    RETURN v_result;
END
$$;

REVOKE ALL ON FUNCTION public.dashboard_sales_stats(uuid, timestamptz, timestamptz),
    public.dashboard_sales_buckets(uuid, timestamptz[]),
    public.dashboard_void_stats(uuid, timestamptz, timestamptz),
    public.dashboard_top_products(uuid, timestamptz, timestamptz, text),
    public.dashboard_categories_sold(uuid, timestamptz, timestamptz) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.dashboard_sales_stats(uuid, timestamptz, timestamptz),
    public.dashboard_sales_buckets(uuid, timestamptz[]),
    public.dashboard_void_stats(uuid, timestamptz, timestamptz),
    public.dashboard_top_products(uuid, timestamptz, timestamptz, text),
    public.dashboard_categories_sold(uuid, timestamptz, timestamptz) TO authenticated, service_role;
