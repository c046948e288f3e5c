-- add_payroll_item answers what it did, so a retry sent after the entries were changed is not reported as saved.
-- It remembers each item's request (record, type, label, amount, note) under the item id. A repeated id writes
-- nothing and answers `created: false`, `same` (this call asks for the same item) and `stored` (what the id
-- holds: the remembered request, or for an item written before this migration its own columns), with `record`
-- as it is now. A first call answers `created: true, same: true` and `record` after the item. The repeated id is
-- looked up before the record's state is checked, so a retry learns what was stored even once the record is paid.
-- An id already used for another record is still refused (409).

DROP FUNCTION public.add_payroll_item(uuid, uuid, text, text, bigint, text);

CREATE FUNCTION public.add_payroll_item(p_id uuid, p_record_id uuid, p_item_type text, p_label text,
                                        p_amount bigint, p_note text DEFAULT NULL)
RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    period public.payroll_periods%ROWTYPE;
    rec public.payroll_records%ROWTYPE;
    earlier public.payroll_items%ROWTYPE;
    request jsonb;
    stored jsonb;
BEGIN
    IF p_id IS NULL THEN
        RAISE EXCEPTION 'Thiếu mã khoản' USING ERRCODE = '22023';
    END IF;
    period := private.lock_payroll_period(private.period_of_record(p_record_id));
    SELECT * INTO rec FROM public.payroll_records WHERE id = p_record_id FOR UPDATE;
    request := jsonb_build_object('record_id', p_record_id, 'item_type', p_item_type, 'label', p_label,
                                  'amount', p_amount, 'note', nullif(p_note, ''));
    stored := private.repeated_request('add_payroll_item', p_id);
    IF stored IS NULL THEN
        SELECT * INTO earlier FROM public.payroll_items WHERE id = p_id;
        IF FOUND THEN
            stored := jsonb_build_object('record_id', earlier.record_id, 'item_type', earlier.item_type,
                                         'label', earlier.label, 'amount', earlier.amount, 'note', earlier.note);
        END IF;
    END IF;
    IF stored IS NOT NULL THEN
        IF stored ->> 'record_id' IS DISTINCT FROM p_record_id::text THEN
            RAISE EXCEPTION 'Mã khoản đã được dùng cho phiếu lương khác' USING ERRCODE = 'PT409';
        END IF;
        RETURN private.repeat_answer(stored, request) || jsonb_build_object('record', to_jsonb(rec));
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
    PERFORM private.remember_request('add_payroll_item', p_id, rec.store_id, request);
    RETURN jsonb_build_object('created', true, 'same', true, 'record', to_jsonb(rec));
END
$$;
REVOKE ALL ON FUNCTION public.add_payroll_item(uuid, uuid, text, text, bigint, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.add_payroll_item(uuid, uuid, text, text, bigint, text)
    TO authenticated, service_role;
