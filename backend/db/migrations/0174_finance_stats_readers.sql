-- finance_period_stats answers only members who may open the cash book or the reports (the report's finance tab
-- and header show these sums); anyone else is refused (42501). It runs with the definer's rights, so a report
-- reader gets the sums without reading the cash book's rows.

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
        SELECT name, sum(amount) AS amount, min(seen) AS first FROM expenses GROUP BY name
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
