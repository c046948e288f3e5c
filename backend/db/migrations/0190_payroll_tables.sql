-- Payroll: pay periods, one record per member and period, hand-made items, disputes and salary configurations.
--
-- can_manage_payroll(store): the store's owner, a member whose role maps to "owner" or "manager", or whose role
--   is exactly "accountant" or "ketoan" (the app's payroll tab shows the full payroll to the same people).
-- payroll_periods: read by payroll managers; they insert new "draft" periods (ids made by the client). Every
--   later change (status, total) goes through the functions of migration 0191; nothing is deleted.
-- payroll_records / payroll_items: read by payroll managers and by the member the record belongs to; written
--   only by the functions (generation, items, payment). Money is whole đồng (bigint). Worked time is kept
--   exactly in seconds; total_hours and overtime_hours are derived from it for reading.
-- payroll_disputes: a member disputes their own record (the server fills in store, staff name, sender and the
--   status "open"); read by payroll managers and the sender; answered or dismissed only through the functions.
-- staff_salary_configs: one per store and member; read by payroll managers and the member; written (upsert)
--   by payroll managers.

CREATE FUNCTION public.can_manage_payroll(store uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
    SELECT public.is_store_owner(store)
        OR EXISTS (SELECT 1 FROM public.store_members m
                   WHERE m.store_id = store AND m.user_id = auth.uid()
                     AND (m.is_owner
                          OR public.canonical_role(m.role) IN ('owner', 'manager', 'accountant', 'ketoan')))
$$;
GRANT EXECUTE ON FUNCTION public.can_manage_payroll(uuid) TO anon, authenticated, service_role;

CREATE TABLE public.payroll_periods (
    id           uuid PRIMARY KEY,
    store_id     uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    name         text NOT NULL CHECK (length(name) <= 200),
    period_type  text NOT NULL DEFAULT 'monthly' CHECK (length(period_type) <= 32),
    from_date    date NOT NULL,
    to_date      date NOT NULL,
    status       text NOT NULL DEFAULT 'draft' CHECK (status IN ('draft', 'pending_review', 'approved', 'paid')),
    total_amount bigint NOT NULL DEFAULT 0 CHECK (total_amount >= 0),
    note         text CHECK (length(note) <= 2000),
    created_by   uuid DEFAULT auth.uid(),
    created_at   timestamptz NOT NULL DEFAULT now(),
    locked_at    timestamptz,
    paid_at      timestamptz,
    CONSTRAINT payroll_periods_dates CHECK (from_date <= to_date),
    CONSTRAINT payroll_periods_store_id_id_key UNIQUE (store_id, id)
);
CREATE INDEX payroll_periods_store_created_idx ON public.payroll_periods (store_id, created_at DESC);
SELECT private.secure_store_table('public.payroll_periods');
DROP POLICY member_update ON public.payroll_periods;
DROP POLICY member_delete ON public.payroll_periods;
REVOKE UPDATE, DELETE ON public.payroll_periods FROM authenticated;
CREATE POLICY managers_select ON public.payroll_periods AS RESTRICTIVE FOR SELECT TO authenticated
    USING (public.can_manage_payroll(store_id));
CREATE POLICY managers_insert_draft ON public.payroll_periods AS RESTRICTIVE FOR INSERT TO authenticated
    WITH CHECK (public.can_manage_payroll(store_id) AND status = 'draft' AND total_amount = 0
                AND locked_at IS NULL AND paid_at IS NULL);

CREATE TABLE public.payroll_records (
    id               uuid PRIMARY KEY,
    store_id         uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    period_id        uuid NOT NULL,
    user_id          uuid NOT NULL,
    staff_name       text NOT NULL CHECK (length(staff_name) <= 200),
    role             text CHECK (length(role) <= 200),
    salary_mode      text NOT NULL DEFAULT 'M1' CHECK (length(salary_mode) <= 16),
    base_salary      bigint NOT NULL DEFAULT 0 CHECK (base_salary >= 0),
    hourly_rate      bigint NOT NULL DEFAULT 0 CHECK (hourly_rate >= 0),
    total_seconds    bigint NOT NULL DEFAULT 0 CHECK (total_seconds >= 0),
    overtime_seconds bigint NOT NULL DEFAULT 0 CHECK (overtime_seconds >= 0 AND overtime_seconds <= total_seconds),
    total_hours      numeric GENERATED ALWAYS AS (round(total_seconds / 3600.0, 6)) STORED,
    overtime_hours   numeric GENERATED ALWAYS AS (round(overtime_seconds / 3600.0, 6)) STORED,
    work_days        integer NOT NULL DEFAULT 0 CHECK (work_days >= 0),
    regular_pay      bigint NOT NULL DEFAULT 0 CHECK (regular_pay >= 0),
    overtime_pay     bigint NOT NULL DEFAULT 0 CHECK (overtime_pay >= 0),
    bonus_revenue    bigint NOT NULL DEFAULT 0 CHECK (bonus_revenue >= 0),
    bonus_manual     bigint NOT NULL DEFAULT 0 CHECK (bonus_manual >= 0),
    deduction_late   bigint NOT NULL DEFAULT 0 CHECK (deduction_late >= 0),
    deduction_absent bigint NOT NULL DEFAULT 0 CHECK (deduction_absent >= 0),
    deduction_manual bigint NOT NULL DEFAULT 0 CHECK (deduction_manual >= 0),
    allowance_total  bigint NOT NULL DEFAULT 0 CHECK (allowance_total >= 0),
    gross_pay        bigint NOT NULL DEFAULT 0,
    net_pay          bigint NOT NULL DEFAULT 0 CHECK (net_pay >= 0),
    absent_days      integer NOT NULL DEFAULT 0 CHECK (absent_days >= 0),
    late_count       integer NOT NULL DEFAULT 0 CHECK (late_count >= 0),
    payment_status   text NOT NULL DEFAULT 'pending' CHECK (payment_status IN ('pending', 'paid', 'hold')),
    payment_method   text CHECK (payment_method IN ('cash', 'transfer', 'momo')),
    paid_at          timestamptz,
    note             text CHECK (length(note) <= 2000),
    created_at       timestamptz NOT NULL DEFAULT now(),
    updated_at       timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT payroll_records_one_per_member UNIQUE (period_id, user_id),
    CONSTRAINT payroll_records_store_id_id_key UNIQUE (store_id, id),
    FOREIGN KEY (store_id, period_id) REFERENCES public.payroll_periods (store_id, id) ON DELETE CASCADE
);
CREATE INDEX payroll_records_store_user_idx ON public.payroll_records (store_id, user_id, created_at DESC);
SELECT private.secure_store_table('public.payroll_records');
DROP POLICY member_insert ON public.payroll_records;
DROP POLICY member_update ON public.payroll_records;
DROP POLICY member_delete ON public.payroll_records;
REVOKE INSERT, UPDATE, DELETE ON public.payroll_records FROM authenticated;
CREATE POLICY managers_or_own_select ON public.payroll_records AS RESTRICTIVE FOR SELECT TO authenticated
    USING (public.can_manage_payroll(store_id) OR user_id = (SELECT auth.uid()));

CREATE TABLE public.payroll_items (
    id         uuid PRIMARY KEY,
    store_id   uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    record_id  uuid NOT NULL,
    item_type  text NOT NULL CHECK (item_type IN ('bonus', 'allowance', 'deduction')),
    label      text NOT NULL CHECK (length(label) <= 200),
    amount     bigint NOT NULL CHECK (amount > 0),
    is_auto    boolean NOT NULL DEFAULT false,
    note       text CHECK (length(note) <= 2000),
    created_at timestamptz NOT NULL DEFAULT now(),
    FOREIGN KEY (store_id, record_id) REFERENCES public.payroll_records (store_id, id) ON DELETE CASCADE
);
CREATE INDEX payroll_items_record_idx ON public.payroll_items (record_id, created_at DESC);
SELECT private.secure_store_table('public.payroll_items');
DROP POLICY member_insert ON public.payroll_items;
DROP POLICY member_update ON public.payroll_items;
DROP POLICY member_delete ON public.payroll_items;
REVOKE INSERT, UPDATE, DELETE ON public.payroll_items FROM authenticated;
CREATE POLICY managers_or_own_select ON public.payroll_items AS RESTRICTIVE FOR SELECT TO authenticated
    USING (public.can_manage_payroll(store_id)
           OR EXISTS (SELECT 1 FROM public.payroll_records r
                      WHERE r.id = payroll_items.record_id AND r.user_id = (SELECT auth.uid())));

CREATE TABLE public.payroll_disputes (
    id          uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    store_id    uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    record_id   uuid NOT NULL,
    user_id     uuid,
    staff_name  text NOT NULL DEFAULT '' CHECK (length(staff_name) <= 200),
    field       text NOT NULL DEFAULT 'other' CHECK (length(field) <= 32),
    message     text NOT NULL CHECK (btrim(message) <> '' AND length(message) <= 2000),
    status      text NOT NULL DEFAULT 'open' CHECK (status IN ('open', 'resolved', 'dismissed')),
    reply       text CHECK (length(reply) <= 2000),
    resolved_at timestamptz,
    resolved_by uuid,
    created_at  timestamptz NOT NULL DEFAULT now(),
    FOREIGN KEY (store_id, record_id) REFERENCES public.payroll_records (store_id, id) ON DELETE CASCADE
);
CREATE INDEX payroll_disputes_record_idx ON public.payroll_disputes (record_id, created_at DESC);
CREATE INDEX payroll_disputes_store_status_idx ON public.payroll_disputes (store_id, status);
SELECT private.secure_store_table('public.payroll_disputes');
DROP POLICY member_update ON public.payroll_disputes;
DROP POLICY member_delete ON public.payroll_disputes;
REVOKE UPDATE, DELETE ON public.payroll_disputes FROM authenticated;
CREATE POLICY managers_or_sender_select ON public.payroll_disputes AS RESTRICTIVE FOR SELECT TO authenticated
    USING (public.can_manage_payroll(store_id) OR user_id = (SELECT auth.uid()));
CREATE POLICY own_record_insert ON public.payroll_disputes AS RESTRICTIVE FOR INSERT TO authenticated
    WITH CHECK (user_id = (SELECT auth.uid()));

-- A dispute names the signed-in member's own record; the server fills in what the sender may not choose.
CREATE FUNCTION private.prepare_payroll_dispute() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    rec public.payroll_records%ROWTYPE;
BEGIN
    IF coalesce(current_setting('role', true), '') <> 'authenticated' THEN
        RETURN NEW;
    END IF;
    SELECT * INTO rec FROM public.payroll_records WHERE id = NEW.record_id;
    IF NOT FOUND OR rec.user_id IS DISTINCT FROM auth.uid() THEN
        RAISE EXCEPTION 'Bạn chỉ gửi được khiếu nại về phiếu lương của mình' USING ERRCODE = '42501';
    END IF;
    NEW.id := gen_random_uuid();
    NEW.store_id := rec.store_id;
    NEW.user_id := rec.user_id;
    NEW.staff_name := rec.staff_name;
    NEW.field := coalesce(nullif(NEW.field, ''), 'other');
    NEW.message := btrim(NEW.message);
    NEW.status := 'open';
    NEW.reply := NULL;
    NEW.resolved_at := NULL;
    NEW.resolved_by := NULL;
    NEW.created_at := now();
    RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION private.prepare_payroll_dispute() FROM PUBLIC;
CREATE TRIGGER payroll_disputes_prepare BEFORE INSERT ON public.payroll_disputes
    FOR EACH ROW EXECUTE FUNCTION private.prepare_payroll_dispute();

CREATE TABLE public.staff_salary_configs (
    id                 uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    store_id           uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    user_id            uuid NOT NULL,
    staff_name         text NOT NULL DEFAULT '' CHECK (length(staff_name) <= 200),
    role               text NOT NULL DEFAULT '' CHECK (length(role) <= 200),
    salary_mode        text NOT NULL DEFAULT 'M1' CHECK (length(salary_mode) <= 16),
    base_salary        bigint NOT NULL DEFAULT 0 CHECK (base_salary BETWEEN 0 AND 1000000000000),
    hourly_rate        bigint NOT NULL DEFAULT 0 CHECK (hourly_rate BETWEEN 0 AND 1000000000000),
    daily_rate         bigint NOT NULL DEFAULT 0 CHECK (daily_rate BETWEEN 0 AND 1000000000000),
    expected_days      integer NOT NULL DEFAULT 26 CHECK (expected_days BETWEEN 0 AND 366),
    deduction_per_late bigint NOT NULL DEFAULT 50000 CHECK (deduction_per_late BETWEEN 0 AND 1000000000000),
    ot_threshold_hours numeric(6, 2) NOT NULL DEFAULT 8 CHECK (ot_threshold_hours BETWEEN 0 AND 24),
    ot_multiplier      numeric(6, 2) NOT NULL DEFAULT 1.5 CHECK (ot_multiplier BETWEEN 0 AND 100),
    updated_at         timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT staff_salary_configs_one_per_member UNIQUE (store_id, user_id)
);
SELECT private.secure_store_table('public.staff_salary_configs');
DROP POLICY member_delete ON public.staff_salary_configs;
REVOKE DELETE ON public.staff_salary_configs FROM authenticated;
CREATE POLICY managers_or_own_select ON public.staff_salary_configs AS RESTRICTIVE FOR SELECT TO authenticated
    USING (public.can_manage_payroll(store_id) OR user_id = (SELECT auth.uid()));
CREATE POLICY managers_insert ON public.staff_salary_configs AS RESTRICTIVE FOR INSERT TO authenticated
    WITH CHECK (public.can_manage_payroll(store_id));
CREATE POLICY managers_update ON public.staff_salary_configs AS RESTRICTIVE FOR UPDATE TO authenticated
    USING (public.can_manage_payroll(store_id)) WITH CHECK (public.can_manage_payroll(store_id));
