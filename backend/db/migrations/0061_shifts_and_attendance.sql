-- Shift configurations and attendance records.
--
-- store_shift_configs: a store's named daily shifts; inactive rows are deleted ones. Written by the owner and
--   managers; seed_shift_configs(store) writes the three default shifts for any member, once: only while the
--   store has no active shift, serialised per store so two devices never seed twice.
-- staff_shifts: one row per clock-in; clock_in is stamped by the server; a member has at most one open row
--   (clock_out null) per store. Members open and close their own rows; the owner and managers any row.

CREATE TABLE public.store_shift_configs (
    id           uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    store_id     uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    name         text NOT NULL,
    start_hour   integer NOT NULL CHECK (start_hour BETWEEN 0 AND 23),
    start_minute integer NOT NULL DEFAULT 0 CHECK (start_minute BETWEEN 0 AND 59),
    end_hour     integer NOT NULL CHECK (end_hour BETWEEN 0 AND 23),
    end_minute   integer NOT NULL DEFAULT 0 CHECK (end_minute BETWEEN 0 AND 59),
    color        text NOT NULL DEFAULT '#1C2151',
    sort_order   integer NOT NULL DEFAULT 99,
    is_active    boolean NOT NULL DEFAULT true,
    created_at   timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX store_shift_configs_store_idx ON public.store_shift_configs (store_id, is_active);
SELECT private.secure_store_table('public.store_shift_configs');
CREATE POLICY managers_insert ON public.store_shift_configs AS RESTRICTIVE FOR INSERT TO authenticated
    WITH CHECK (public.can_manage_staff(store_id));
CREATE POLICY managers_update ON public.store_shift_configs AS RESTRICTIVE FOR UPDATE TO authenticated
    USING (public.can_manage_staff(store_id)) WITH CHECK (public.can_manage_staff(store_id));
CREATE POLICY managers_delete ON public.store_shift_configs AS RESTRICTIVE FOR DELETE TO authenticated
    USING (public.can_manage_staff(store_id));

CREATE FUNCTION public.seed_shift_configs(p_store_id uuid) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
BEGIN
    IF p_store_id IS NULL OR NOT public.is_store_member(p_store_id) THEN
        RAISE EXCEPTION 'not a member of this store' USING ERRCODE = '42501';
    END IF;
    PERFORM pg_advisory_xact_lock(hashtext('seed_shift_configs'), hashtext(p_store_id::text));
    IF EXISTS (SELECT 1 FROM public.store_shift_configs WHERE store_id = p_store_id AND is_active) THEN
        RETURN;
    END IF;
    INSERT INTO public.store_shift_configs
        (store_id, name, start_hour, start_minute, end_hour, end_minute, color, sort_order, is_active)
    VALUES (p_store_id, 'Ca sáng', 6, 0, 14, 0, '#0EA5E9', 0, true),
           (p_store_id, 'Ca chiều', 14, 0, 22, 0, '#F59E0B', 1, true),
           (p_store_id, 'Ca tối', 22, 0, 6, 0, '#8B5CF6', 2, true);
END
$$;
REVOKE ALL ON FUNCTION public.seed_shift_configs(uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.seed_shift_configs(uuid) TO authenticated, service_role;

CREATE TABLE public.staff_shifts (
    id            uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    user_id       uuid NOT NULL REFERENCES public.user_accounts (id) ON DELETE CASCADE,
    store_id      uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    clock_in      timestamptz NOT NULL DEFAULT now(),
    clock_out     timestamptz,
    note          text,
    source        text NOT NULL DEFAULT 'manual',
    photo_url     text,
    latitude      double precision,
    longitude     double precision,
    drive_file_id text,
    address       text,
    is_late       boolean NOT NULL DEFAULT false,
    late_minutes  integer,
    assignment_id text,
    created_at    timestamptz NOT NULL DEFAULT now()
);
CREATE UNIQUE INDEX staff_shifts_one_open_idx ON public.staff_shifts (user_id, store_id) WHERE clock_out IS NULL;
CREATE INDEX staff_shifts_store_clock_in_idx ON public.staff_shifts (store_id, clock_in DESC);
SELECT private.secure_store_table('public.staff_shifts');
CREATE POLICY own_or_managers_insert ON public.staff_shifts AS RESTRICTIVE FOR INSERT TO authenticated
    WITH CHECK (user_id = (SELECT auth.uid()) OR public.can_manage_staff(store_id));
CREATE POLICY own_or_managers_update ON public.staff_shifts AS RESTRICTIVE FOR UPDATE TO authenticated
    USING (user_id = (SELECT auth.uid()) OR public.can_manage_staff(store_id))
    WITH CHECK (user_id = (SELECT auth.uid()) OR public.can_manage_staff(store_id));
CREATE POLICY managers_delete ON public.staff_shifts AS RESTRICTIVE FOR DELETE TO authenticated
    USING (public.can_manage_staff(store_id));
