-- A category is one name however its accents were typed: one written with combining marks (some keyboards, pasted
-- text) counts with its composed form (NFC).
--
-- dashboard_top_products: as before (migration 0170); a category filter keeps the products whose category is the
--   same name, composed.
-- dashboard_categories_sold: as before (migration 0170), one entry per name composed, as its products wrote it
--   (the composed writing when there is one).
-- finance_period_stats: as before (migration 0174); the expenses by category are summed per name composed, under
--   the name as its first expense of the period has it.

CREATE OR REPLACE FUNCTION public.dashboard_top_products(p_store_id uuid, p_from timestamptz, p_to timestamptz,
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
                           WHERE p.id = g.product_id
                             AND normalize(coalesce(p.category, ''), NFC) = normalize(p_category, NFC)))
        ORDER BY g.revenue DESC, g.name COLLATE "C"
        LIMIT 20
    )
    SELECT coalesce(jsonb_agg(jsonb_build_object('name', name, 'quantity', quantity, 'revenue', revenue)
                              ORDER BY revenue DESC, name COLLATE "C"), '[]'::jsonb)
    INTO v_result FROM kept;
    RETURN v_result;
END
$$;

CREATE OR REPLACE FUNCTION public.dashboard_categories_sold(p_store_id uuid, p_from timestamptz, p_to timestamptz)
RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY INVOKER SET search_path = pg_catalog, public AS $$
DECLARE
    v_result jsonb;
BEGIN
    PERFORM public.dashboard_check_period(p_store_id, p_from, p_to);
    SELECT coalesce(jsonb_agg(c.category ORDER BY c.category COLLATE "C"), '[]'::jsonb)
    INTO v_result
    FROM (SELECT (array_agg(p.category ORDER BY p.category = normalize(p.category, NFC) DESC,
                                                p.category COLLATE "C"))[1] AS category
          FROM public.products p
          WHERE p.category IS NOT NULL AND p.category <> ''
            AND p.id IN (SELECT i.product_id
                         FROM public.orders o
                         JOIN public.order_items i ON i.order_id = o.id AND i.store_id = o.store_id
                         WHERE o.store_id = p_store_id AND o.status = 'completed'
                           AND o.created_at >= p_from AND o.created_at < p_to)
          GROUP BY normalize(p.category, NFC)) AS c;
    RETURN v_result;
END
$$;

CREATE OR REPLACE FUNCTION public.finance_period_stats(p_store_id uuid, p_from timestamptz, p_to timestamptz,
                                                       p_fund text)
RETURNS json
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    v_income   numeric;
    v_expense  numeric;
    v_count    integer;
    v_prev     numeric;
    v_by       json;
BEGIN
    IF p_store_id IS NULL OR NOT public.is_store_member(p_store_id) THEN
        RAISE EXCEPTION 'Bạn không phải thành viên của quán này' USING ERRCODE = '42501';
    END IF;
    IF NOT (public.can_open_module(p_store_id, 'finance') OR public.can_open_module(p_store_id, 'report')) THEN
        RAISE EXCEPTION 'Bạn không có quyền xem sổ thu chi của quán này' USING ERRCODE = '42501';
    END IF;
    IF p_from IS NULL OR p_to IS NULL THEN
        RAISE EXCEPTION 'Thiếu khoảng thời gian của báo cáo' USING ERRCODE = '22023';
    END IF;

    SELECT coalesce(sum(amount) FILTER (WHERE type = 'income'), 0),
           coalesce(sum(amount) FILTER (WHERE type = 'expense'), 0),
           count(*)
      INTO v_income, v_expense, v_count
      FROM public.finance_records
     WHERE store_id = p_store_id AND recorded_at >= p_from AND recorded_at < p_to
       AND (p_fund IS NULL OR fund_type = p_fund);

    WITH expenses AS (
        SELECT coalesce(c.name, 'Khác') AS name, r.amount,
               row_number() OVER (ORDER BY r.recorded_at, r.id) AS seen
          FROM public.finance_records r
          LEFT JOIN public.finance_categories c ON c.id = r.category_id AND c.store_id = r.store_id
         WHERE r.store_id = p_store_id AND r.recorded_at >= p_from AND r.recorded_at < p_to
           AND (p_fund IS NULL OR r.fund_type = p_fund) AND r.type = 'expense'
    ), named AS (
        SELECT (array_agg(name ORDER BY seen))[1] AS name, sum(amount) AS amount, min(seen) AS first
          FROM expenses GROUP BY normalize(name, NFC)
    )
    SELECT coalesce(json_agg(json_build_array(name, amount) ORDER BY first), '[]'::json) INTO v_by FROM named;

    SELECT coalesce(sum(amount), 0)
      INTO v_prev
      FROM public.finance_records
     WHERE store_id = p_store_id AND type = 'income'
       AND recorded_at >= p_from - (p_to - p_from) AND recorded_at < p_from
       AND (p_fund IS NULL OR fund_type = p_fund);

    RETURN json_build_object('income', v_income, 'expense', v_expense, 'prev_income', v_prev,
                             'record_count', v_count, 'by_category', v_by);
END
$$;
