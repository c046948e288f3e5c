-- dashboard_void_stats(store, from, to): {amount, count} of every void_audit_logs row of [from, to): the audit
-- entries table service writes for each table cancellation and each voided or reduced dish, and the cancelled
-- bills. The home card, the report panel ("Huỷ Bàn / Huỷ Bill") and the void tab's count of the same day agree.
-- Members only, as before (dashboard_check_period), and the rows the caller may read, as the void tab's.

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
    WHERE v.store_id = p_store_id AND v.created_at >= p_from AND v.created_at < p_to;
    RETURN v_result;
END
$$;
