-- The wallet is a payment method of its own in the sales figures. A sale paid from a customer's wallet (method
-- "wallet") brought no money in (its top-up did) and reached neither the till nor the bank, so it is no longer
-- counted as transfer:
--
-- dashboard_sales_stats: as before (migration 0170), with "wallet" beside cash, transfer and card, in the totals
--   and in each cashier's figures. Method "cash" or none is cash, "card" card, "wallet" wallet, any other text
--   transfer.
-- dashboard_sales_buckets: as before, with "wallet" per interval; "nonCash" is every other method than cash and
--   wallet (card and transfer: what reached the bank).

CREATE OR REPLACE FUNCTION public.dashboard_sales_stats(p_store_id uuid, p_from timestamptz, p_to timestamptz)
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
                    WHEN o.payment_method = 'wallet' THEN 'wallet'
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
               sum(amount) FILTER (WHERE method = 'wallet') AS wallet,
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
        'wallet', coalesce((SELECT sum(amount) FROM o WHERE method = 'wallet'), 0),
        'cashiers', coalesce((SELECT jsonb_agg(jsonb_build_object(
                                  'label', label, 'cash', coalesce(cash, 0), 'transfer', coalesce(transfer, 0),
                                  'card', coalesce(card, 0), 'wallet', coalesce(wallet, 0), 'total', total)
                                  ORDER BY first_at, label)
                              FROM cashiers), '[]'::jsonb),
        'waiters', coalesce((SELECT jsonb_agg(jsonb_build_object('label', label, 'count', n) ORDER BY first_at, label)
                             FROM waiters), '[]'::jsonb))
    INTO v_result;
    RETURN v_result;
END
$$;

CREATE OR REPLACE FUNCTION public.dashboard_sales_buckets(p_store_id uuid, p_bounds timestamptz[])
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
               CASE WHEN o.payment_method IS NULL OR o.payment_method = 'cash' THEN 'cash'
                    WHEN o.payment_method = 'wallet' THEN 'wallet'
                    ELSE 'bank' END AS method
        FROM public.orders o
        WHERE o.store_id = p_store_id AND o.status = 'completed'
          AND o.created_at >= p_bounds[1] AND o.created_at < p_bounds[v_n]
    ),
    sums AS (
        SELECT b, sum(amount) AS revenue, count(*) AS n, sum(amount) FILTER (WHERE method = 'cash') AS cash,
               sum(amount) FILTER (WHERE method = 'bank') AS non_cash,
               sum(amount) FILTER (WHERE method = 'wallet') AS wallet, sum(discount) AS discount
        FROM o GROUP BY b
    )
    SELECT jsonb_agg(jsonb_build_object(
               'revenue', coalesce(s.revenue, 0), 'count', coalesce(s.n, 0), 'cash', coalesce(s.cash, 0),
               'nonCash', coalesce(s.non_cash, 0), 'wallet', coalesce(s.wallet, 0),
               'discount', coalesce(s.discount, 0)) ORDER BY i)
    INTO v_result
    FROM generate_series(1, v_n - 1) AS i LEFT JOIN sums s ON s.b = i;
    RETURN v_result;
END
$$;
