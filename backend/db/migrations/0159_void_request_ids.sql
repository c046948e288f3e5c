-- A request id names one void: cancelling sent rows and cancelling a table remember the request they carried out
-- (private.remember_request, migration 0088), as decreasing a sent dish does since migration 0158.
--
-- cancel_session_item(request, items, reason, loss, approval): the request is the items, the trimmed reason, the
--   loss and the caller. cancel_table_session(request, session, reason, approval): the session, the trimmed
--   reason and the caller. The approval id is no part of it (a retry sends the used one again).
-- The same request again answers the first outcome and writes nothing; another request under a used id (other
-- rows, another reason or table, another caller, or the id of a different kind of void) is refused with 409
-- "Mã yêu cầu đã được dùng cho thao tác khác", never answered as if it had been carried out. A void stored
-- before this change has no remembered request: its id is refused for every request, its own retry included.

CREATE OR REPLACE FUNCTION public.cancel_session_item(p_request_id uuid, p_item_ids uuid[], p_reason text,
                                                      p_deduct_loss boolean, p_approval_id uuid DEFAULT NULL)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    s public.ban_sessions%ROWTYPE;
    i public.ban_session_items%ROWTYPE;
    r public.ban_session_items%ROWTYPE;
    v_rows public.ban_session_items[] := '{}';
    v_earlier json;
    v_request jsonb;
    v_reason text;
    v_ids uuid[] := '{}';
    v_qty numeric := 0;
    v_amount numeric := 0;
    v_loss boolean;
    v_table text;
    v_approver json;
    a public.void_audit_logs%ROWTYPE;
BEGIN
    IF p_request_id IS NULL OR p_item_ids IS NULL OR cardinality(p_item_ids) = 0 OR cardinality(p_item_ids) > 200 THEN
        RAISE EXCEPTION 'Thiếu mã yêu cầu hoặc mã món' USING ERRCODE = '22023';
    END IF;
    SELECT * INTO i FROM public.ban_session_items WHERE id = p_item_ids[1];
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Không tìm thấy món' USING ERRCODE = 'PT404';
    END IF;
    s := private.lock_session(i.session_id);
    v_request := jsonb_build_object('items', to_jsonb(p_item_ids), 'reason', private.trimmed(p_reason),
                                    'loss', coalesce(p_deduct_loss, false), 'by', auth.uid());
    v_earlier := private.repeated_void('cancel_session_item', p_request_id, s.store_id, v_request);
    IF v_earlier IS NOT NULL THEN
        RETURN v_earlier;
    END IF;
    v_reason := private.void_reason(p_reason);
    IF s.status <> 'open' THEN
        RAISE EXCEPTION 'Bàn này không còn mở' USING ERRCODE = 'PT409';
    END IF;
    PERFORM private.lock_item_tickets(s.store_id, p_item_ids);

    FOR r IN
        SELECT * FROM public.ban_session_items
         WHERE id = ANY (p_item_ids) AND session_id = s.id AND store_id = s.store_id
           AND kitchen_status IS DISTINCT FROM 'huy'
         ORDER BY added_at, id FOR UPDATE
    LOOP
        IF r.kitchen_status = 'xong' THEN
            RAISE EXCEPTION '%', '⚠️ Món "' || coalesce(r.product_name, '') || '" bếp đã xong, không thể xoá.'
                USING ERRCODE = 'PT409';
        END IF;
        IF r.kitchen_status IS NULL OR r.kitchen_status NOT IN ('da_gui', 'dang_lam') THEN
            RAISE EXCEPTION '%', 'Món "' || coalesce(r.product_name, '') || '" chưa gửi bếp' USING ERRCODE = 'PT409';
        END IF;
        v_rows := v_rows || r;
        v_ids := v_ids || r.id;
        v_qty := v_qty + r.quantity;
        v_amount := v_amount + coalesce(r.unit_price, r.price, 0) * r.quantity;
    END LOOP;
    IF cardinality(v_ids) = 0 THEN
        RAISE EXCEPTION 'Món này đã được huỷ' USING ERRCODE = 'PT409';
    END IF;
    i := v_rows[1];

    v_approver := private.take_approval(s.store_id, p_approval_id);
    SELECT name INTO v_table FROM public.ban_dining_tables WHERE id = s.table_id;

    UPDATE public.ban_session_items SET kitchen_status = 'huy' WHERE id = ANY (v_ids);
    PERFORM private.void_kitchen_lines(s.store_id, v_ids);
    -- The loss only for what the kitchen has started.
    v_loss := coalesce(p_deduct_loss, false) AND i.kitchen_status = 'dang_lam';
    IF v_loss THEN
        FOREACH r IN ARRAY v_rows LOOP
            PERFORM private.book_wastage(s.store_id, r.product_id, r.product_name, r.quantity, v_reason, v_table, s.id);
        END LOOP;
    END IF;

    INSERT INTO public.ban_session_void_logs (store_id, session_id, table_label, product_name, action, old_qty, new_qty,
                                              reason, staff_name)
    VALUES (s.store_id, s.id, v_table, i.product_name, 'cancel', trim_scale(v_qty), 0, v_reason, private.caller_name());
    INSERT INTO public.void_audit_logs (id, store_id, void_type, reference_id, label, requested_by_user_id,
                                        requested_by_name, approved_by_user_id, approved_by_name, reason, amount,
                                        details_json)
    VALUES (p_request_id, s.store_id, 'void_item', i.id::text,
            coalesce(v_table, '') || ' (Món: ' || coalesce(i.product_name, '') || ')', auth.uid(),
            private.caller_name(), (v_approver ->> 'id')::uuid, v_approver ->> 'name', v_reason, trim_scale(v_amount),
            jsonb_build_array(jsonb_build_object('product_name', i.product_name, 'quantity', trim_scale(v_qty),
                                                 'subtotal', trim_scale(v_amount), 'deducted_as_loss', v_loss)))
    RETURNING * INTO a;
    PERFORM private.remember_request('cancel_session_item', p_request_id, s.store_id, v_request);
    RETURN private.void_answer(a);
END
$$;

CREATE OR REPLACE FUNCTION public.cancel_table_session(p_request_id uuid, p_session_id uuid, p_reason text,
                                                       p_approval_id uuid DEFAULT NULL)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    s public.ban_sessions%ROWTYPE;
    v_earlier json;
    v_request jsonb;
    v_reason text;
    v_approver json;
    v_table text;
    v_amount numeric;
    v_details jsonb;
    a public.void_audit_logs%ROWTYPE;
BEGIN
    IF p_request_id IS NULL OR p_session_id IS NULL THEN
        RAISE EXCEPTION 'Thiếu mã yêu cầu hoặc mã phiên' USING ERRCODE = '22023';
    END IF;
    s := private.lock_session(p_session_id);
    v_request := jsonb_build_object('session', p_session_id, 'reason', private.trimmed(p_reason), 'by', auth.uid());
    v_earlier := private.repeated_void('cancel_table_session', p_request_id, s.store_id, v_request);
    IF v_earlier IS NOT NULL THEN
        RETURN v_earlier;
    END IF;
    v_reason := private.void_reason(p_reason);
    IF s.status <> 'open' THEN
        RAISE EXCEPTION 'Bàn này đã được thanh toán hoặc huỷ trên thiết bị khác.' USING ERRCODE = 'PT409';
    END IF;
    PERFORM 1 FROM public.kitchen_tickets WHERE session_id = s.id AND store_id = s.store_id ORDER BY id FOR UPDATE;
    PERFORM 1 FROM public.ban_session_items WHERE session_id = s.id AND store_id = s.store_id ORDER BY id FOR UPDATE;
    IF EXISTS (SELECT 1 FROM public.ban_session_items
               WHERE session_id = s.id AND kitchen_status IN ('dang_lam', 'xong'))
       AND v_reason NOT LIKE '[HAO PHÍ - %' THEN
        RAISE EXCEPTION 'Bếp đã bắt đầu làm món của bàn này, vui lòng huỷ lại để xác nhận hao phí.'
            USING ERRCODE = 'PT409';
    END IF;
    v_approver := private.take_approval(s.store_id, p_approval_id);
    SELECT name INTO v_table FROM public.ban_dining_tables WHERE id = s.table_id;

    SELECT coalesce(sum(coalesce(unit_price, price, 0) * quantity), 0),
           coalesce(jsonb_agg(jsonb_build_object('product_name', product_name, 'quantity', quantity,
                                                 'subtotal', trim_scale(coalesce(unit_price, price, 0) * quantity))
                              ORDER BY added_at, id), '[]'::jsonb)
      INTO v_amount, v_details
      FROM public.ban_session_items
     WHERE session_id = s.id AND kitchen_status IS DISTINCT FROM 'huy';

    INSERT INTO public.ban_session_void_logs (store_id, session_id, table_label, product_name, action, old_qty, new_qty,
                                              reason, staff_name)
    SELECT s.store_id, s.id, v_table, product_name, 'cancel', quantity, 0, 'Huỷ bàn: ' || v_reason,
           v_approver ->> 'name'
      FROM public.ban_session_items
     WHERE session_id = s.id AND kitchen_status IN ('da_gui', 'dang_lam', 'xong')
     ORDER BY added_at, id;

    UPDATE public.ban_sessions SET status = 'cancelled', closed_at = now() WHERE id = s.id;
    UPDATE public.ban_session_items SET kitchen_status = 'huy'
     WHERE session_id = s.id AND kitchen_status IS DISTINCT FROM 'huy';
    UPDATE public.kitchen_tickets SET status = 'huy' WHERE session_id = s.id AND status IN ('cho', 'dang_lam');

    INSERT INTO public.void_audit_logs (id, store_id, void_type, reference_id, label, requested_by_user_id,
                                        requested_by_name, approved_by_user_id, approved_by_name, reason, amount,
                                        details_json)
    VALUES (p_request_id, s.store_id, 'cancel_table', s.id::text, v_table, auth.uid(), private.caller_name(),
            (v_approver ->> 'id')::uuid, v_approver ->> 'name', v_reason, trim_scale(v_amount), v_details)
    RETURNING * INTO a;
    PERFORM private.remember_request('cancel_table_session', p_request_id, s.store_id, v_request);
    RETURN private.void_answer(a);
END
$$;
