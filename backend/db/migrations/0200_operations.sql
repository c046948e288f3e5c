-- Operations checklists: task templates, one log per member, template and day, and shift handovers.
--
-- ops_task_templates: a store's checklist tasks; ids are made by the client. store_role_id and shift_config_id
--   carry no foreign key (a deleted role's or shift's id stays on the template). Deleting hides a row
--   (is_active false). Written by the owner and managers only.
-- ops_daily_logs: one row per template, day and member; read by the store's members. Clients never write it
--   directly, only through
--     ensure_ops_logs(store, day, template ids)   the caller's missing pending logs, each made once however
--                                                 many devices ask at the same moment;
--     complete_ops_task(log, notes, photo)        the caller's own log; the first completion sets the status
--                                                 and time, a later one only fills an empty note or photo.
--   store_day ("<store id>/<yyyy-MM-dd>") lets a live list follow one store's day without reading older days.
-- ops_shift_handovers: written once by their author (created_by is the caller); read by the author and the
--   store's managers; never changed.

CREATE TABLE public.ops_task_templates (
    id                 uuid PRIMARY KEY,
    store_id           uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    store_role_id      uuid,
    title              text NOT NULL CHECK (btrim(title) <> '' AND length(title) <= 200),
    description        text CHECK (length(description) <= 2000),
    target_time        text CHECK (length(target_time) <= 50),
    sort_order         integer,
    is_active          boolean NOT NULL DEFAULT true,
    shift_config_id    uuid,
    assigned_staff_ids jsonb NOT NULL DEFAULT '[]'
        CHECK (jsonb_typeof(assigned_staff_ids) = 'array' AND length(assigned_staff_ids::text) <= 20000
               AND NOT jsonb_path_exists(assigned_staff_ids, 'strict $[*] ? (@.type() != "string")')),
    priority           text CHECK (priority IN ('critical', 'high', 'normal', 'low')),
    active_days        jsonb
        CHECK (active_days IS NULL
               OR (jsonb_typeof(active_days) = 'array' AND jsonb_array_length(active_days) <= 7
                   AND NOT jsonb_path_exists(active_days,
                                             'strict $[*] ? (@.type() != "number" || @ < 1 || @ > 7 || @.floor() != @)'))),
    requires_photo     boolean,
    created_at         timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX ops_task_templates_store_idx ON public.ops_task_templates (store_id, is_active);
SELECT private.secure_store_table('public.ops_task_templates');
CREATE POLICY managers_insert ON public.ops_task_templates AS RESTRICTIVE FOR INSERT TO authenticated
    WITH CHECK (public.can_manage_staff(store_id));
CREATE POLICY managers_update ON public.ops_task_templates AS RESTRICTIVE FOR UPDATE TO authenticated
    USING (public.can_manage_staff(store_id)) WITH CHECK (public.can_manage_staff(store_id));
CREATE POLICY managers_delete ON public.ops_task_templates AS RESTRICTIVE FOR DELETE TO authenticated
    USING (public.can_manage_staff(store_id));

CREATE TABLE public.ops_daily_logs (
    id              uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    store_id        uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    template_id     uuid NOT NULL REFERENCES public.ops_task_templates (id) ON DELETE CASCADE,
    log_date        date NOT NULL,
    staff_id        uuid NOT NULL,
    staff_name      text CHECK (length(staff_name) <= 200),
    status          text NOT NULL DEFAULT 'pending' CHECK (status IN ('pending', 'completed', 'missed')),
    completed_at    timestamptz,
    notes           text CHECK (length(notes) <= 2000),
    proof_photo_url text CHECK (length(proof_photo_url) <= 2048),
    created_at      timestamptz NOT NULL DEFAULT now(),
    store_day       text GENERATED ALWAYS AS (
        store_id::text || '/' || lpad(extract(year FROM log_date)::integer::text, 4, '0') || '-' ||
        lpad(extract(month FROM log_date)::integer::text, 2, '0') || '-' ||
        lpad(extract(day FROM log_date)::integer::text, 2, '0')) STORED CHECK (length(store_day) <= 64),
    CONSTRAINT ops_daily_logs_once_key UNIQUE (template_id, log_date, staff_id)
);
CREATE INDEX ops_daily_logs_store_date_idx ON public.ops_daily_logs (store_id, log_date);
CREATE INDEX ops_daily_logs_store_day_idx ON public.ops_daily_logs (store_day);
SELECT private.secure_store_table('public.ops_daily_logs');
DROP POLICY member_insert ON public.ops_daily_logs;
DROP POLICY member_update ON public.ops_daily_logs;
DROP POLICY member_delete ON public.ops_daily_logs;
REVOKE INSERT, UPDATE, DELETE ON public.ops_daily_logs FROM authenticated;

-- The caller's pending logs of `p_log_date` for those of the given templates that are active templates of the
-- store and have no log of the caller that day yet; answers the rows made (all with one created_at).
CREATE FUNCTION public.ensure_ops_logs(p_store_id uuid, p_log_date date, p_template_ids uuid[])
RETURNS SETOF public.ops_daily_logs
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    me uuid := auth.uid();
    my_name text;
BEGIN
    IF me IS NULL OR p_store_id IS NULL OR NOT public.is_store_member(p_store_id) THEN
        RAISE EXCEPTION 'Bạn không phải thành viên của quán này' USING ERRCODE = '42501';
    END IF;
    IF p_log_date IS NULL THEN
        RAISE EXCEPTION 'Thiếu ngày của danh sách công việc' USING ERRCODE = '22004';
    END IF;
    IF cardinality(p_template_ids) > 1000 THEN
        RAISE EXCEPTION 'Quá nhiều công việc trong một lần (tối đa 1000)' USING ERRCODE = '22023';
    END IF;
    SELECT left(a.display_name, 200) INTO my_name FROM public.user_accounts a WHERE a.id = me;
    RETURN QUERY
    INSERT INTO public.ops_daily_logs AS l (store_id, template_id, log_date, staff_id, staff_name, status, created_at)
    SELECT p_store_id, t.id, p_log_date, me, my_name, 'pending', now()
    FROM public.ops_task_templates t
    WHERE t.store_id = p_store_id AND t.is_active AND t.id = ANY (coalesce(p_template_ids, '{}'))
    ORDER BY array_position(p_template_ids, t.id)
    ON CONFLICT ON CONSTRAINT ops_daily_logs_once_key DO NOTHING
    RETURNING l.*;
END
$$;
REVOKE ALL ON FUNCTION public.ensure_ops_logs(uuid, date, uuid[]) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.ensure_ops_logs(uuid, date, uuid[]) TO authenticated, service_role;

-- Completes the caller's own log under its row lock and answers the stored row. The first completion sets the
-- status and completed_at; a later one (another device) keeps them and only fills a note or photo link that
-- is still empty. Empty texts count as not given.
CREATE FUNCTION public.complete_ops_task(p_log_id uuid, p_notes text DEFAULT NULL, p_proof_photo_url text DEFAULT NULL)
RETURNS public.ops_daily_logs
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    log public.ops_daily_logs%ROWTYPE;
BEGIN
    IF length(p_notes) > 2000 THEN
        RAISE EXCEPTION 'Ghi chú quá dài (tối đa 2000 ký tự)' USING ERRCODE = '22001';
    END IF;
    IF length(p_proof_photo_url) > 2048 THEN
        RAISE EXCEPTION 'Đường dẫn ảnh quá dài' USING ERRCODE = '22001';
    END IF;
    SELECT * INTO log FROM public.ops_daily_logs WHERE id = p_log_id FOR UPDATE;
    IF NOT FOUND OR NOT public.is_store_member(log.store_id) THEN
        RAISE EXCEPTION 'Không tìm thấy công việc' USING ERRCODE = 'PT404';
    END IF;
    IF log.staff_id IS DISTINCT FROM auth.uid() THEN
        RAISE EXCEPTION 'Bạn chỉ hoàn thành được công việc của mình' USING ERRCODE = '42501';
    END IF;
    UPDATE public.ops_daily_logs SET
        status = 'completed',
        completed_at = CASE WHEN log.status = 'completed' THEN log.completed_at ELSE now() END,
        notes = coalesce(nullif(log.notes, ''), nullif(p_notes, '')),
        proof_photo_url = coalesce(nullif(log.proof_photo_url, ''), nullif(p_proof_photo_url, ''))
    WHERE id = log.id
    RETURNING * INTO log;
    RETURN log;
END
$$;
REVOKE ALL ON FUNCTION public.complete_ops_task(uuid, text, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.complete_ops_task(uuid, text, text) TO authenticated, service_role;

CREATE TABLE public.ops_shift_handovers (
    id              uuid PRIMARY KEY,
    store_id        uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    from_shift_id   uuid,
    handover_date   date NOT NULL,
    created_by      uuid NOT NULL DEFAULT auth.uid(),
    created_by_name text CHECK (length(created_by_name) <= 200),
    issues          text CHECK (length(issues) <= 2000),
    notes           text CHECK (length(notes) <= 2000),
    pending_tasks   jsonb NOT NULL DEFAULT '[]'
        CHECK (jsonb_typeof(pending_tasks) = 'array' AND length(pending_tasks::text) <= 100000
               AND NOT jsonb_path_exists(pending_tasks, 'strict $[*] ? (@.type() != "string")')),
    created_at      timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX ops_shift_handovers_store_idx ON public.ops_shift_handovers (store_id, handover_date);
SELECT private.secure_store_table('public.ops_shift_handovers');
DROP POLICY member_update ON public.ops_shift_handovers;
DROP POLICY member_delete ON public.ops_shift_handovers;
REVOKE UPDATE, DELETE ON public.ops_shift_handovers FROM authenticated;
CREATE POLICY author_or_managers_select ON public.ops_shift_handovers AS RESTRICTIVE FOR SELECT TO authenticated
    USING (created_by = (SELECT auth.uid()) OR public.can_manage_staff(store_id));
CREATE POLICY author_insert ON public.ops_shift_handovers AS RESTRICTIVE FOR INSERT TO authenticated
    WITH CHECK (created_by = (SELECT auth.uid()));
