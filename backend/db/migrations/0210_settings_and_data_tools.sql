-- Settings and data tools: feedback reports and the audit log's clearing.
--
-- bug_reports: one row per feedback report. The back end makes id and created_at; user_id is the signed-in user
--   (default auth.uid(), nothing else is accepted); store_id is null or one of the caller's stores. Signed-in
--   users insert their own rows; no client reads, changes or deletes them (the people who maintain the system
--   read them with the service key). Secured by hand: a report may have no store.
-- app_logs: members still insert and read their stores' rows; no client changes a row, and rows are removed only
--   by clear_store_logs(store), for the store's owner or a manager (before, any member could erase the audit
--   trail by REST).
-- app_log_staff_names(store): the distinct non-empty staff names of the store's log, in code-unit order.

CREATE TABLE public.bug_reports (
    id             uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    created_at     timestamptz NOT NULL DEFAULT now(),
    user_id        uuid NOT NULL DEFAULT auth.uid(),
    store_id       uuid REFERENCES public.stores (id) ON DELETE SET NULL,
    description    text NOT NULL CHECK (length(description) <= 2000),
    screenshot_url text CHECK (length(screenshot_url) <= 2000),
    device_info    jsonb CHECK (device_info IS NULL
                                OR (jsonb_typeof(device_info) = 'object' AND length(device_info::text) <= 4000)),
    screen_name    text NOT NULL DEFAULT '' CHECK (length(screen_name) <= 200),
    status         text NOT NULL DEFAULT 'open' CHECK (status IN ('open', 'triaged', 'closed'))
);
CREATE INDEX bug_reports_created_idx ON public.bug_reports (created_at DESC);

ALTER TABLE public.bug_reports ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.bug_reports FORCE ROW LEVEL SECURITY;
REVOKE ALL ON public.bug_reports FROM anon, authenticated;
GRANT INSERT (user_id, store_id, description, screenshot_url, device_info, screen_name, status)
    ON public.bug_reports TO authenticated;
GRANT ALL ON public.bug_reports TO service_role;
CREATE POLICY own_insert ON public.bug_reports FOR INSERT TO authenticated
    WITH CHECK (user_id = auth.uid()
                AND (store_id IS NULL OR public.is_store_member(store_id))
                AND status = 'open');

-- app_logs: no updates or deletes by REST.
DROP POLICY member_update ON public.app_logs;
DROP POLICY member_delete ON public.app_logs;
REVOKE UPDATE, DELETE ON public.app_logs FROM authenticated;

CREATE FUNCTION public.clear_store_logs(p_store_id uuid) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    removed integer;
BEGIN
    IF p_store_id IS NULL OR NOT public.is_store_member(p_store_id) THEN
        RAISE EXCEPTION 'Bạn không phải thành viên của quán này' USING ERRCODE = '42501';
    END IF;
    IF NOT public.can_manage_staff(p_store_id) THEN
        RAISE EXCEPTION 'Chỉ chủ quán hoặc quản lý được xóa nhật ký' USING ERRCODE = '42501';
    END IF;
    DELETE FROM public.app_logs WHERE store_id = p_store_id;
    GET DIAGNOSTICS removed = ROW_COUNT;
    RETURN removed;
END
$$;

CREATE FUNCTION public.app_log_staff_names(p_store_id uuid) RETURNS jsonb
LANGUAGE sql STABLE SECURITY INVOKER SET search_path = pg_catalog, public AS $$
    SELECT coalesce(jsonb_agg(n ORDER BY n COLLATE "C"), '[]'::jsonb)
    FROM (SELECT DISTINCT l.staff_name AS n FROM public.app_logs l
          WHERE l.store_id = p_store_id AND l.staff_name IS NOT NULL AND l.staff_name <> '') names
$$;

REVOKE ALL ON FUNCTION public.clear_store_logs(uuid), public.app_log_staff_names(uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.clear_store_logs(uuid), public.app_log_staff_names(uuid)
    TO authenticated, service_role;
