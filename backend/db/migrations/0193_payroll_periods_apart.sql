-- Pay periods of a store never overlap, so no shift falls in two periods and is paid twice; absent days count
-- only where pay uses them.
--
-- private.refuse_period_overlap(period, earlier_only): PT409 "Kỳ lương trùng thời gian với kỳ "<name>"
--   (<from> – <to>)" naming the first other period of the store whose days meet the period's (earlier_only:
--   only periods created before it). Under a per-store lock, so two devices creating overlapping periods at
--   once land one.
-- payroll_periods: checked before every insert and every change of the dates. Another period with the same id
--   is not checked against itself, so a retried creation still reaches the duplicate id (read back by the app).
--   A trigger, not a constraint: a database that already holds overlapping periods still migrates.
-- save_payroll_records: as before, and also refuses a period that overlaps one created before it (periods
--   created before this check); absent days are 0 for modes other than M2, M3 and M4 (which deduct nothing for
--   them) and at most the period's number of days.

CREATE FUNCTION private.refuse_period_overlap(p_period public.payroll_periods, p_earlier_only boolean)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    other public.payroll_periods%ROWTYPE;
BEGIN
    PERFORM pg_advisory_xact_lock(hashtext('payroll_periods'), hashtext(p_period.store_id::text));
    SELECT * INTO other FROM public.payroll_periods o
    WHERE o.store_id = p_period.store_id AND o.id <> p_period.id
      AND o.from_date <= p_period.to_date AND o.to_date >= p_period.from_date
      AND (NOT p_earlier_only OR (o.created_at, o.id) < (p_period.created_at, p_period.id))
    ORDER BY o.from_date, o.created_at, o.id
    LIMIT 1;
    IF FOUND THEN
        RAISE EXCEPTION 'Kỳ lương trùng thời gian với kỳ "%" (% – %)', other.name,
            to_char(other.from_date, 'DD/MM/YYYY'), to_char(other.to_date, 'DD/MM/YYYY') USING ERRCODE = 'PT409';
    END IF;
END
$$;
REVOKE ALL ON FUNCTION private.refuse_period_overlap(public.payroll_periods, boolean) FROM PUBLIC;

CREATE FUNCTION private.check_period_overlap() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public AS $$
BEGIN
    PERFORM private.refuse_period_overlap(NEW, false);
    RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION private.check_period_overlap() FROM PUBLIC;
CREATE TRIGGER payroll_periods_apart BEFORE INSERT OR UPDATE OF from_date, to_date ON public.payroll_periods
    FOR EACH ROW EXECUTE FUNCTION private.check_period_overlap();

CREATE OR REPLACE FUNCTION public.save_payroll_records(p_period_id uuid, p_records jsonb) RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    money_max constant bigint := 1000000000000;
    period public.payroll_periods%ROWTYPE;
    existing public.payroll_records%ROWTYPE;
    found_existing boolean;
    item jsonb;
    member uuid;
    v_record_id uuid;
    v_name text;
    v_role text;
    v_mode text;
    total_s bigint;
    overtime_s bigint;
    v_absent integer;
    pay record;
    answer jsonb := '[]'::jsonb;
BEGIN
    period := private.lock_payroll_period(p_period_id);
    IF period.status <> 'draft' THEN
        RAISE EXCEPTION 'Chỉ tạo bảng lương cho kỳ lương ở trạng thái Nháp' USING ERRCODE = 'PT409';
    END IF;
    PERFORM private.refuse_period_overlap(period, true);
    IF p_records IS NULL OR jsonb_typeof(p_records) <> 'array' THEN
        RAISE EXCEPTION 'Danh sách phiếu lương không hợp lệ' USING ERRCODE = '22023';
    END IF;
    IF jsonb_array_length(p_records) > 1000 THEN
        RAISE EXCEPTION 'Quá nhiều nhân viên trong một lần (tối đa 1000)' USING ERRCODE = '22023';
    END IF;

    FOR item IN SELECT value FROM jsonb_array_elements(p_records) LOOP
        IF jsonb_typeof(item) <> 'object' OR jsonb_typeof(item -> 'user_id') <> 'string'
           OR jsonb_typeof(item -> 'id') <> 'string' OR jsonb_typeof(item -> 'staff_name') <> 'string'
           OR jsonb_typeof(item -> 'salary_mode') <> 'string'
           OR coalesce(jsonb_typeof(item -> 'role'), 'null') NOT IN ('string', 'null') THEN
            RAISE EXCEPTION 'Dữ liệu lương không hợp lệ' USING ERRCODE = '22023';
        END IF;
        member := (item ->> 'user_id')::uuid;
        v_name := item ->> 'staff_name';
        v_role := item ->> 'role';
        v_mode := item ->> 'salary_mode';
        IF length(v_name) > 200 OR length(v_role) > 200 OR length(v_mode) > 16 THEN
            RAISE EXCEPTION 'Tên, vai trò hoặc chế độ lương quá dài' USING ERRCODE = '22023';
        END IF;
        total_s := private.payroll_input(item, 'total_seconds', 0, 1000000000);
        overtime_s := private.payroll_input(item, 'overtime_seconds', 0, total_s);
        v_absent := private.payroll_input(item, 'absent_days', 0, 100000)::integer;
        v_absent := CASE WHEN v_mode IN ('M2', 'M3', 'M4')
                         THEN least(v_absent, period.to_date - period.from_date + 1) ELSE 0 END;
        SELECT * INTO pay FROM private.payroll_pay(v_mode,
                                   private.payroll_input(item, 'base_salary', 0, money_max),
                                   private.payroll_input(item, 'hourly_rate', 0, money_max),
                                   total_s, overtime_s,
                                   private.payroll_input(item, 'work_days', 0, 100000)::integer,
                                   v_absent,
                                   private.payroll_input(item, 'late_count', 0, 1000000)::integer,
                                   private.payroll_input(item, 'late_penalty', 0, money_max),
                                   private.payroll_input(item, 'ot_multiplier_hundredths', 0, 100000)::integer);

        SELECT * INTO existing FROM public.payroll_records
        WHERE period_id = period.id AND user_id = member FOR UPDATE;
        found_existing := FOUND;
        IF found_existing AND existing.payment_status = 'paid' THEN
            answer := answer || jsonb_build_array(jsonb_build_object('user_id', member, 'id', existing.id, 'kept', true));
            CONTINUE;
        END IF;
        IF found_existing THEN
            v_record_id := existing.id;
            UPDATE public.payroll_records SET
                staff_name = v_name, role = v_role, salary_mode = v_mode,
                base_salary = (item ->> 'base_salary')::bigint, hourly_rate = (item ->> 'hourly_rate')::bigint,
                total_seconds = total_s, overtime_seconds = overtime_s,
                work_days = (item ->> 'work_days')::integer, absent_days = v_absent,
                late_count = (item ->> 'late_count')::integer,
                regular_pay = pay.regular_pay, overtime_pay = pay.overtime_pay,
                deduction_late = pay.deduction_late, deduction_absent = pay.deduction_absent
            WHERE id = v_record_id;
        ELSE
            v_record_id := (item ->> 'id')::uuid;
            INSERT INTO public.payroll_records (id, store_id, period_id, user_id, staff_name, role, salary_mode,
                                                base_salary, hourly_rate, total_seconds, overtime_seconds, work_days,
                                                absent_days, late_count, regular_pay, overtime_pay, deduction_late,
                                                deduction_absent, payment_status)
            VALUES (v_record_id, period.store_id, period.id, member, v_name, v_role, v_mode,
                    (item ->> 'base_salary')::bigint, (item ->> 'hourly_rate')::bigint, total_s, overtime_s,
                    (item ->> 'work_days')::integer, v_absent,
                    (item ->> 'late_count')::integer, pay.regular_pay, pay.overtime_pay, pay.deduction_late,
                    pay.deduction_absent, 'pending');
        END IF;
        PERFORM private.refresh_payroll_record(v_record_id);
        answer := answer || jsonb_build_array(jsonb_build_object('user_id', member, 'id', v_record_id, 'kept', false));
    END LOOP;
    PERFORM private.refresh_period_total(period.id);
    RETURN answer;
END
$$;
