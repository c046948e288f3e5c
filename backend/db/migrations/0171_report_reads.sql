-- Report reads that need a join or a grouping the REST interface cannot give in one request. Both run with the
-- caller's rights (row security applies), read only, and refuse anyone who is not a member of the store (42501).
--
-- report_stock_received(store, from, to): the goods-received notes created in [from, to), whatever their status:
--   {"total": sum of total_amount, "count": number of notes,
--    "top": [{"name", "quantity", "cost"}, …]}  at most five product names by received cost, largest first
--   (lines without a name under "?"; equal costs keep the order of first appearance).
-- report_voucher_orders(store, from, to): orders created in [from, to) with a discount above 0 whose note holds
-- "[Voucher: ", newest first, each with the name of its staff member:
--   [{"id", "order_number", "discount", "note", "created_at", "staff_name"}, …]

CREATE FUNCTION public.report_stock_received(p_store_id uuid, p_from timestamptz, p_to timestamptz) RETURNS json
LANGUAGE plpgsql STABLE SECURITY INVOKER SET search_path = pg_catalog, public AS $$
DECLARE
    v_total numeric;
    v_count integer;
    v_top   json;
BEGIN
    IF p_store_id IS NULL OR NOT public.is_store_member(p_store_id) THEN
        RAISE EXCEPTION 'Bạn không phải thành viên của quán này' USING ERRCODE = '42501';
    END IF;
    IF p_from IS NULL OR p_to IS NULL THEN
        RAISE EXCEPTION 'Thiếu khoảng thời gian của báo cáo' USING ERRCODE = '22023';
    END IF;

    SELECT coalesce(sum(po.total_amount), 0), count(*)
      INTO v_total, v_count
      FROM public.purchase_orders po
     WHERE po.store_id = p_store_id AND po.created_at >= p_from AND po.created_at < p_to;

    WITH lines AS (
        SELECT coalesce(nullif(btrim(pi.product_name), ''), '?') AS name,
               pi.quantity, pi.subtotal,
               row_number() OVER (ORDER BY po.created_at, po.id, pi.line_no, pi.id) AS seen
          FROM public.purchase_orders po
          JOIN public.purchase_items pi ON pi.po_id = po.id
         WHERE po.store_id = p_store_id AND po.created_at >= p_from AND po.created_at < p_to
    ), groups AS (
        SELECT name, sum(coalesce(quantity, 0)) AS quantity, sum(coalesce(subtotal, 0)) AS cost, min(seen) AS first
          FROM lines
         GROUP BY name
         ORDER BY cost DESC, first
         LIMIT 5
    )
    SELECT coalesce(json_agg(json_build_object('name', name, 'quantity', quantity, 'cost', cost)
                             ORDER BY cost DESC, first), '[]'::json)
      INTO v_top
      FROM groups;

    RETURN json_build_object('total', v_total, 'count', v_count, 'top', v_top);
END
$$;

CREATE FUNCTION public.report_voucher_orders(p_store_id uuid, p_from timestamptz, p_to timestamptz) RETURNS json
LANGUAGE plpgsql STABLE SECURITY INVOKER SET search_path = pg_catalog, public AS $$
BEGIN
    IF p_store_id IS NULL OR NOT public.is_store_member(p_store_id) THEN
        RAISE EXCEPTION 'Bạn không phải thành viên của quán này' USING ERRCODE = '42501';
    END IF;
    IF p_from IS NULL OR p_to IS NULL THEN
        RAISE EXCEPTION 'Thiếu khoảng thời gian của báo cáo' USING ERRCODE = '22023';
    END IF;
    RETURN (
        SELECT coalesce(json_agg(json_build_object(
                   'id', o.id, 'order_number', o.order_number, 'discount', o.discount, 'note', o.note,
                   'created_at', to_char(o.created_at AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"'),
                   'staff_name', sm.name)
                 ORDER BY o.created_at DESC, o.id), '[]'::json)
          FROM public.orders o
          LEFT JOIN public.staff_members sm ON sm.id = o.staff_id AND sm.store_id = o.store_id
         WHERE o.store_id = p_store_id AND o.created_at >= p_from AND o.created_at < p_to
           AND o.discount > 0 AND strpos(o.note, '[Voucher: ') > 0
    );
END
$$;

REVOKE ALL ON FUNCTION public.report_stock_received(uuid, timestamptz, timestamptz) FROM PUBLIC;
REVOKE ALL ON FUNCTION public.report_voucher_orders(uuid, timestamptz, timestamptz) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.report_stock_received(uuid, timestamptz, timestamptz) TO authenticated;
GRANT EXECUTE ON FUNCTION public.report_voucher_orders(uuid, timestamptz, timestamptz) TO authenticated;
