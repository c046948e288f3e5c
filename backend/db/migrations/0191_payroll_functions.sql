-- Payroll writes: each function runs in one transaction under the period's row lock, refuses people who do not
-- manage the store's payroll (42501) and answers other refusals with a 4xx and a Vietnamese message.
--
--   save_payroll_records(period, records)   a draft period's records from the members' pay inputs: a paid
--                                           record is kept; an unpaid one is updated in place (id, items, note
--                                           and manual amounts kept); a member without one gets a new record
--                                           with the id the client made. Pay is computed here
--                                           (private.payroll_pay); totals include the items; the period total
--                                           becomes the sum of net pay.
--   add_payroll_item / delete_payroll_item  an item of an unpaid record of a period not yet approved; adding is
--                                           idempotent on the item's id.
--   set_payroll_period_status(period, s)    draft → pending_review → approved (stamps locked_at); the current
--                                           status again changes nothing.
--   pay_payroll_record(record, method)      a record of an approved period; a paid record changes nothing. The
--                                           last one makes the period paid and books the sum of net pay once as
--                                           the cash book's "bank" expense "Chi lương: <name>".
--   refresh_payroll_period_total(period)    the period total from its records.
--   answer_payroll_dispute / dismiss_payroll_dispute   an open dispute only.
--   my_payslips(store)                      the caller's own records with their period's name, dates, status.
-- staff_shifts: a member never clears or lowers the late mark of their own shift (trigger at the end).

-- n / d rounded to a whole number, halves away from zero (d > 0), with exact integer arithmetic.
CREATE FUNCTION private.round_div(n numeric, d numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE STRICT SET search_path = pg_catalog AS $$
    SELECT sign(n) * div(2 * abs(n) + d, 2 * d)
$$;
REVOKE ALL ON FUNCTION private.round_div(numeric, numeric) FROM PUBLIC;

-- The amounts of one member's pay, each rounded once to whole đồng (halves away from zero). Worked time in
-- seconds, the overtime multiplier in hundredths (150 = 1.5). The app's calculatePayroll computes the same.
--   M1 (by the hour)   regular = (total − overtime) × hourly, overtime = overtime × hourly × multiplier
--   M2 (fixed)         regular = base, overtime = overtime × base / 26 / 8 × multiplier, absence = days × base / 26
--   M3 (fixed + OT)    regular = base, overtime = overtime × hourly × multiplier, absence = days × base / 26
--   M4 (by the day)    regular = work days × base (the daily rate), overtime = overtime × base / 8 × multiplier,
--                      absence = days × base
--   other modes        regular = base, no overtime, no absence
CREATE FUNCTION private.payroll_pay(p_mode text, p_base bigint, p_hourly bigint, p_total_seconds bigint,
                                    p_overtime_seconds bigint, p_work_days integer, p_absent_days integer,
                                    p_late_count integer, p_late_penalty bigint, p_ot_multiplier_hundredths integer,
                                    OUT regular_pay bigint, OUT overtime_pay bigint, OUT deduction_late bigint,
                                    OUT deduction_absent bigint)
LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog AS $$
DECLARE
    regular_seconds numeric := p_total_seconds::numeric - p_overtime_seconds;
    ot numeric := p_overtime_seconds;
    m numeric := p_ot_multiplier_hundredths;
BEGIN
    IF p_mode = 'M1' THEN
        regular_pay := private.round_div(regular_seconds * p_hourly, 3600);
        overtime_pay := private.round_div(ot * p_hourly * m, 360000);
    ELSIF p_mode = 'M2' THEN
        regular_pay := p_base;
        overtime_pay := private.round_div(ot * p_base * m, 3600 * 26 * 8 * 100);
    ELSIF p_mode = 'M3' THEN
        regular_pay := p_base;
        overtime_pay := private.round_div(ot * p_hourly * m, 360000);
    ELSIF p_mode = 'M4' THEN
        regular_pay := p_work_days::numeric * p_base;
        overtime_pay := private.round_div(ot * p_base * m, 3600 * 8 * 100);
    ELSE
        regular_pay := p_base;
        overtime_pay := 0;
    END IF;
    regular_pay := greatest(regular_pay, 0);
    deduction_late := p_late_count::numeric * p_late_penalty;
    deduction_absent := CASE
        WHEN p_mode IN ('M2', 'M3') THEN private.round_div(p_absent_days::numeric * p_base, 26)
        WHEN p_mode = 'M4' THEN p_absent_days::numeric * p_base
        ELSE 0 END;
END
$$;
REVOKE ALL ON FUNCTION private.payroll_pay(text, bigint, bigint, bigint, bigint, integer, integer, integer, bigint,
                                           integer) FROM PUBLIC;

-- The period row, locked, for someone who manages the store's payroll.
CREATE FUNCTION private.lock_payroll_period(p_period_id uuid) RETURNS public.payroll_periods
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    period public.payroll_periods%ROWTYPE;
BEGIN
    SELECT * INTO period FROM public.payroll_periods WHERE id = p_period_id FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Không tìm thấy kỳ lương' USING ERRCODE = 'PT404';
    END IF;
    IF auth.role() IS DISTINCT FROM 'service_role' AND NOT public.can_manage_payroll(period.store_id) THEN
        RAISE EXCEPTION 'Bạn không có quyền quản lý bảng lương của quán này' USING ERRCODE = '42501';
    END IF;
    RETURN period;
END
$$;
REVOKE ALL ON FUNCTION private.lock_payroll_period(uuid) FROM PUBLIC;

-- The period of a record (no lock); PT404 when there is no such record.
CREATE FUNCTION private.period_of_record(p_record_id uuid) RETURNS uuid
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    period uuid;
BEGIN
    SELECT period_id INTO period FROM public.payroll_records WHERE id = p_record_id;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Không tìm thấy phiếu lương' USING ERRCODE = 'PT404';
    END IF;
    RETURN period;
END
$$;
REVOKE ALL ON FUNCTION private.period_of_record(uuid) FROM PUBLIC;

-- A record's allowance total, gross and net pay from its stored amounts and its items.
CREATE FUNCTION private.refresh_payroll_record(p_record_id uuid) RETURNS public.payroll_records
LANGUAGE sql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
    UPDATE public.payroll_records r SET
        allowance_total = i.additions,
        gross_pay = r.regular_pay + r.overtime_pay + r.bonus_revenue + r.bonus_manual + i.additions
                    - r.deduction_late - r.deduction_absent - r.deduction_manual - i.subtractions,
        net_pay = greatest(r.regular_pay + r.overtime_pay + r.bonus_revenue + r.bonus_manual + i.additions
                           - r.deduction_late - r.deduction_absent - r.deduction_manual - i.subtractions, 0),
        updated_at = now()
    FROM (SELECT coalesce(sum(amount) FILTER (WHERE item_type IN ('bonus', 'allowance')), 0) AS additions,
                 coalesce(sum(amount) FILTER (WHERE item_type = 'deduction'), 0) AS subtractions
          FROM public.payroll_items WHERE record_id = p_record_id) i
    WHERE r.id = p_record_id
    RETURNING r.*
$$;
REVOKE ALL ON FUNCTION private.refresh_payroll_record(uuid) FROM PUBLIC;

CREATE FUNCTION private.refresh_period_total(p_period_id uuid) RETURNS bigint
LANGUAGE sql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
    UPDATE public.payroll_periods
    SET total_amount = (SELECT coalesce(sum(net_pay), 0) FROM public.payroll_records WHERE period_id = p_period_id)
    WHERE id = p_period_id
    RETURNING total_amount
$$;
REVOKE ALL ON FUNCTION private.refresh_period_total(uuid) FROM PUBLIC;

-- A whole number of a pay input, within [lo, hi]; 22023 naming the field otherwise.
CREATE FUNCTION private.payroll_input(p_row jsonb, p_key text, p_lo bigint, p_hi bigint) RETURNS bigint
LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog AS $$
DECLARE
    v jsonb := p_row -> p_key;
BEGIN
    IF v IS NULL OR jsonb_typeof(v) <> 'number' OR (v::text)::numeric <> trunc((v::text)::numeric)
       OR (v::text)::numeric NOT BETWEEN p_lo AND p_hi THEN
        RAISE EXCEPTION 'Dữ liệu lương không hợp lệ: %', p_key USING ERRCODE = '22023';
    END IF;
    RETURN (v::text)::numeric::bigint;
END
$$;
REVOKE ALL ON FUNCTION private.payroll_input(jsonb, text, bigint, bigint) FROM PUBLIC;

CREATE FUNCTION public.save_payroll_records(p_period_id uuid, p_records jsonb) RETURNS jsonb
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
    pay record;
    answer jsonb := '[]'::jsonb;
BEGIN
    period := private.lock_payroll_period(p_period_id);
    IF period.status <> 'draft' THEN
        RAISE EXCEPTION 'Chỉ tạo bảng lương cho kỳ lương ở trạng thái Nháp' USING ERRCODE = 'PT409';
    END IF;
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
        SELECT * INTO pay FROM private.payroll_pay(v_mode,
                                   private.payroll_input(item, 'base_salary', 0, money_max),
                                   private.payroll_input(item, 'hourly_rate', 0, money_max),
                                   total_s, overtime_s,
                                   private.payroll_input(item, 'work_days', 0, 100000)::integer,
                                   private.payroll_input(item, 'absent_days', 0, 100000)::integer,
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
                work_days = (item ->> 'work_days')::integer, absent_days = (item ->> 'absent_days')::integer,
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
                    (item ->> 'work_days')::integer, (item ->> 'absent_days')::integer,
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

-- Refuses changes to a paid record or to a record of an approved or paid period.
CREATE FUNCTION private.check_record_editable(p_period public.payroll_periods, p_record public.payroll_records)
RETURNS void LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog AS $$
BEGIN
    IF p_record.payment_status = 'paid' OR p_period.status IN ('approved', 'paid') THEN
        RAISE EXCEPTION 'Phiếu lương đã khoá, không thể sửa' USING ERRCODE = 'PT409';
    END IF;
END
$$;
REVOKE ALL ON FUNCTION private.check_record_editable(public.payroll_periods, public.payroll_records) FROM PUBLIC;

CREATE FUNCTION public.add_payroll_item(p_id uuid, p_record_id uuid, p_item_type text, p_label text,
                                        p_amount bigint, p_note text DEFAULT NULL)
RETURNS public.payroll_records
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    period public.payroll_periods%ROWTYPE;
    rec public.payroll_records%ROWTYPE;
    earlier public.payroll_items%ROWTYPE;
BEGIN
    IF p_id IS NULL THEN
        RAISE EXCEPTION 'Thiếu mã khoản' USING ERRCODE = '22023';
    END IF;
    period := private.lock_payroll_period(private.period_of_record(p_record_id));
    SELECT * INTO rec FROM public.payroll_records WHERE id = p_record_id FOR UPDATE;
    SELECT * INTO earlier FROM public.payroll_items WHERE id = p_id;
    IF FOUND THEN
        IF earlier.record_id <> p_record_id THEN
            RAISE EXCEPTION 'Mã khoản đã được dùng cho phiếu lương khác' USING ERRCODE = 'PT409';
        END IF;
        RETURN rec;
    END IF;
    PERFORM private.check_record_editable(period, rec);
    IF p_item_type IS NULL OR p_item_type NOT IN ('bonus', 'allowance', 'deduction') THEN
        RAISE EXCEPTION 'Loại khoản không hợp lệ' USING ERRCODE = '22023';
    END IF;
    IF p_label IS NULL OR btrim(p_label) = '' THEN
        RAISE EXCEPTION 'Vui lòng nhập nội dung khoản' USING ERRCODE = '22023';
    END IF;
    IF length(p_label) > 200 OR length(p_note) > 2000 THEN
        RAISE EXCEPTION 'Nội dung khoản quá dài' USING ERRCODE = '22023';
    END IF;
    IF p_amount IS NULL OR p_amount <= 0 OR p_amount > 1000000000000 THEN
        RAISE EXCEPTION 'Số tiền phải lớn hơn 0' USING ERRCODE = '22023';
    END IF;
    INSERT INTO public.payroll_items (id, store_id, record_id, item_type, label, amount, is_auto, note)
    VALUES (p_id, rec.store_id, rec.id, p_item_type, p_label, p_amount, false, nullif(p_note, ''));
    rec := private.refresh_payroll_record(rec.id);
    PERFORM private.refresh_period_total(period.id);
    RETURN rec;
END
$$;

-- Answers the record as it is afterwards; null when the item does not exist (already deleted).
CREATE FUNCTION public.delete_payroll_item(p_id uuid) RETURNS public.payroll_records
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    period public.payroll_periods%ROWTYPE;
    rec public.payroll_records%ROWTYPE;
    target uuid;
BEGIN
    SELECT record_id INTO target FROM public.payroll_items WHERE id = p_id;
    IF NOT FOUND THEN
        RETURN NULL;
    END IF;
    period := private.lock_payroll_period(private.period_of_record(target));
    SELECT * INTO rec FROM public.payroll_records WHERE id = target FOR UPDATE;
    PERFORM private.check_record_editable(period, rec);
    DELETE FROM public.payroll_items WHERE id = p_id;
    rec := private.refresh_payroll_record(rec.id);
    PERFORM private.refresh_period_total(period.id);
    RETURN rec;
END
$$;

CREATE FUNCTION private.period_status_label(p_status text) RETURNS text
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog AS $$
    SELECT CASE p_status WHEN 'draft' THEN 'Nháp' WHEN 'pending_review' THEN 'Chờ duyệt'
                         WHEN 'approved' THEN 'Đã duyệt' WHEN 'paid' THEN 'Đã trả' ELSE p_status END
$$;
REVOKE ALL ON FUNCTION private.period_status_label(text) FROM PUBLIC;

CREATE FUNCTION public.set_payroll_period_status(p_period_id uuid, p_status text) RETURNS public.payroll_periods
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    period public.payroll_periods%ROWTYPE;
BEGIN
    period := private.lock_payroll_period(p_period_id);
    IF p_status IS NOT DISTINCT FROM period.status AND p_status IN ('pending_review', 'approved') THEN
        RETURN period;
    END IF;
    IF period.status = 'draft' AND p_status = 'pending_review' THEN
        UPDATE public.payroll_periods SET status = p_status WHERE id = period.id RETURNING * INTO period;
    ELSIF period.status = 'pending_review' AND p_status = 'approved' THEN
        UPDATE public.payroll_periods SET status = p_status, locked_at = now() WHERE id = period.id
        RETURNING * INTO period;
    ELSE
        RAISE EXCEPTION 'Kỳ lương đang ở trạng thái %, không thể chuyển sang %',
            private.period_status_label(period.status), private.period_status_label(coalesce(p_status, ''))
            USING ERRCODE = 'PT409';
    END IF;
    RETURN period;
END
$$;

-- {record, period, period_closed, expense_booked}: the paid record, its period afterwards, whether this payment
-- made the period paid, and whether that booked the cash-book expense (false when one existed already).
CREATE FUNCTION public.pay_payroll_record(p_record_id uuid, p_method text) RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    period public.payroll_periods%ROWTYPE;
    rec public.payroll_records%ROWTYPE;
    total bigint;
    closed boolean := false;
    booked boolean := false;
BEGIN
    period := private.lock_payroll_period(private.period_of_record(p_record_id));
    SELECT * INTO rec FROM public.payroll_records WHERE id = p_record_id FOR UPDATE;
    IF rec.payment_status = 'paid' THEN
        RETURN jsonb_build_object('record', to_jsonb(rec), 'period', to_jsonb(period), 'period_closed', false,
                                  'expense_booked', false);
    END IF;
    IF period.status <> 'approved' THEN
        RAISE EXCEPTION 'Chỉ trả lương khi kỳ lương đã được duyệt' USING ERRCODE = 'PT409';
    END IF;
    IF p_method IS NULL OR p_method NOT IN ('cash', 'transfer', 'momo') THEN
        RAISE EXCEPTION 'Phương thức thanh toán không hợp lệ' USING ERRCODE = '22023';
    END IF;
    UPDATE public.payroll_records SET payment_status = 'paid', payment_method = p_method, paid_at = now(),
                                      updated_at = now()
    WHERE id = rec.id RETURNING * INTO rec;
    IF NOT EXISTS (SELECT 1 FROM public.payroll_records WHERE period_id = period.id AND payment_status <> 'paid') THEN
        total := private.refresh_period_total(period.id);
        UPDATE public.payroll_periods SET status = 'paid', locked_at = now(), paid_at = now()
        WHERE id = period.id RETURNING * INTO period;
        booked := public.book_finance_record(gen_random_uuid(), period.store_id, 'expense', total,
                                             'Chi lương: ' || period.name, period.id::text, 'bank', now(), true);
        closed := true;
    END IF;
    RETURN jsonb_build_object('record', to_jsonb(rec), 'period', to_jsonb(period), 'period_closed', closed,
                              'expense_booked', booked);
END
$$;

CREATE FUNCTION public.refresh_payroll_period_total(p_period_id uuid) RETURNS bigint
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    period public.payroll_periods%ROWTYPE;
BEGIN
    period := private.lock_payroll_period(p_period_id);
    RETURN private.refresh_period_total(period.id);
END
$$;

-- The dispute, locked, for someone who manages the store's payroll; only an open one.
CREATE FUNCTION private.lock_open_dispute(p_dispute_id uuid) RETURNS public.payroll_disputes
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    d public.payroll_disputes%ROWTYPE;
BEGIN
    SELECT * INTO d FROM public.payroll_disputes WHERE id = p_dispute_id FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Không tìm thấy khiếu nại' USING ERRCODE = 'PT404';
    END IF;
    IF auth.role() IS DISTINCT FROM 'service_role' AND NOT public.can_manage_payroll(d.store_id) THEN
        RAISE EXCEPTION 'Bạn không có quyền xử lý khiếu nại của quán này' USING ERRCODE = '42501';
    END IF;
    IF d.status <> 'open' THEN
        RAISE EXCEPTION 'Khiếu nại đã được xử lý' USING ERRCODE = 'PT409';
    END IF;
    RETURN d;
END
$$;
REVOKE ALL ON FUNCTION private.lock_open_dispute(uuid) FROM PUBLIC;

CREATE FUNCTION public.answer_payroll_dispute(p_dispute_id uuid, p_reply text) RETURNS public.payroll_disputes
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    d public.payroll_disputes%ROWTYPE;
BEGIN
    d := private.lock_open_dispute(p_dispute_id);
    IF p_reply IS NULL OR btrim(p_reply) = '' THEN
        RAISE EXCEPTION 'Vui lòng nhập nội dung phản hồi' USING ERRCODE = '22023';
    END IF;
    IF length(btrim(p_reply)) > 2000 THEN
        RAISE EXCEPTION 'Phản hồi quá dài (tối đa 2000 ký tự)' USING ERRCODE = '22023';
    END IF;
    UPDATE public.payroll_disputes SET reply = btrim(p_reply), status = 'resolved', resolved_at = now(),
                                       resolved_by = auth.uid()
    WHERE id = d.id RETURNING * INTO d;
    RETURN d;
END
$$;

CREATE FUNCTION public.dismiss_payroll_dispute(p_dispute_id uuid) RETURNS public.payroll_disputes
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    d public.payroll_disputes%ROWTYPE;
BEGIN
    d := private.lock_open_dispute(p_dispute_id);
    UPDATE public.payroll_disputes SET status = 'dismissed', resolved_at = now(), resolved_by = auth.uid()
    WHERE id = d.id RETURNING * INTO d;
    RETURN d;
END
$$;

-- The caller's own records of the store, newest first, each with "payroll_periods": {name, from_date,
-- to_date, status} (never the period's total). Empty for anyone who is not a member of the store.
CREATE FUNCTION public.my_payslips(p_store_id uuid) RETURNS jsonb
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
    SELECT coalesce(jsonb_agg(to_jsonb(r) || jsonb_build_object('payroll_periods',
                                  jsonb_build_object('name', p.name, 'from_date', p.from_date,
                                                     'to_date', p.to_date, 'status', p.status))
                              ORDER BY r.created_at DESC, r.id), '[]'::jsonb)
    FROM public.payroll_records r JOIN public.payroll_periods p ON p.id = r.period_id
    WHERE r.store_id = p_store_id AND r.user_id = auth.uid() AND public.is_store_member(p_store_id)
$$;

DO $$
DECLARE
    f text;
BEGIN
    FOREACH f IN ARRAY ARRAY[
        'public.save_payroll_records(uuid, jsonb)',
        'public.add_payroll_item(uuid, uuid, text, text, bigint, text)',
        'public.delete_payroll_item(uuid)',
        'public.set_payroll_period_status(uuid, text)',
        'public.pay_payroll_record(uuid, text)',
        'public.refresh_payroll_period_total(uuid)',
        'public.answer_payroll_dispute(uuid, text)',
        'public.dismiss_payroll_dispute(uuid)',
        'public.my_payslips(uuid)'] LOOP
        EXECUTE format('REVOKE ALL ON FUNCTION %s FROM PUBLIC', f);
        EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO authenticated, service_role', f);
    END LOOP;
END
$$;

-- A member never clears or lowers the late mark of their own shift (managers included: payroll counts it).
CREATE FUNCTION private.guard_own_late_mark() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public AS $$
BEGIN
    IF coalesce(current_setting('role', true), '') = 'authenticated' AND OLD.user_id = auth.uid() AND OLD.is_late
       AND (NOT NEW.is_late OR coalesce(NEW.late_minutes, 0) < coalesce(OLD.late_minutes, 0)) THEN
        RAISE EXCEPTION 'Không được sửa đánh dấu đi muộn' USING ERRCODE = '42501';
    END IF;
    RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION private.guard_own_late_mark() FROM PUBLIC;
CREATE TRIGGER staff_shifts_own_late_mark BEFORE UPDATE ON public.staff_shifts
    FOR EACH ROW EXECUTE FUNCTION private.guard_own_late_mark();
