-- dashboard_void_stats(store, from, to): {amount, count} of the cancelled tables and bills of [from, to)
-- (void types "cancel_table" and "cancel_order"), the figure the home card and the report panel show as
-- "Huỷ Bàn / Huỷ Bill". A cancelled or reduced dish ("void_item") is another figure (the void tab's "Huỷ món").

CREATE OR REPLACE FUNCTION public.dashboard_void_stats(p_store_id uuid, p_from timestamptz, p_to timestamptz)
RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY INVOKER SET search_path = pg_catalog, public AS $$
DECLARE
    v_result jsonb;
BEGIN
    PERFORM public.dashboard_check_period(p_store_id, p_from, p_to);
    SELECT jsonb_build_object('amount', coalesce(sum(v.amount), 0), 'count', count(*))
    INTO v_result
    FROM public.void_audit_logs v
    WHERE v.store_id = p_store_id AND v.created_at >= p_from AND v.created_at < p_to
      AND v.void_type IN ('cancel_table', 'cancel_order');
    RETURN v_result;
END
$$;
