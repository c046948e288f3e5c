-- A sent dish cancelled or decreased books its loss whenever the loss is asked for, whether or not the kitchen has
-- started it: the goods of a dish sent to the kitchen count as used. The device asks only when the kitchen is
-- cooking (the loss box, ticked at first); otherwise it sends its start value, on.
--
-- cancel_session_item(request, items, reason, loss, approval): as before (migration 0159); with the loss on, every
--   cancelled row ("da_gui" or "dang_lam") is booked through private.book_wastage (its recipe's ingredients, else
--   the product's own stock with a "loss" movement); off, nothing is booked.
-- reduce_sent_item(request, items, new quantity, reason, loss, approval): as before (migration 0158); with the loss
--   on, what is taken from each row ("da_gui", "dang_lam" or "xong") is booked the same way.
-- The audit row's deducted_as_loss is the loss as booked.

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
    -- Every row cancelled here was sent: its goods are lost whether or not the kitchen has started it.
    v_loss := coalesce(p_deduct_loss, false);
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

CREATE OR REPLACE FUNCTION public.reduce_sent_item(p_request_id uuid, p_item_ids uuid[], p_new_qty numeric,
                                                   p_reason text, p_deduct_loss boolean,
                                                   p_approval_id uuid DEFAULT NULL)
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
    v_old numeric := 0;
    v_left numeric;
    v_take numeric;
    v_amount numeric := 0;
    v_loss boolean;
    v_table text;
    v_name text;
    v_approver json;
    a public.void_audit_logs%ROWTYPE;
    n integer;
BEGIN
    IF p_request_id IS NULL OR p_item_ids IS NULL OR cardinality(p_item_ids) = 0 OR cardinality(p_item_ids) > 200 THEN
        RAISE EXCEPTION 'Thiếu mã yêu cầu hoặc mã món' USING ERRCODE = '22023';
    END IF;
    SELECT * INTO i FROM public.ban_session_items WHERE id = p_item_ids[1];
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Không tìm thấy món' USING ERRCODE = 'PT404';
    END IF;
    s := private.lock_session(i.session_id);
    v_request := jsonb_build_object('items', to_jsonb(p_item_ids), 'new_qty', p_new_qty,
                                    'reason', private.trimmed(p_reason), 'loss', coalesce(p_deduct_loss, false),
                                    'by', auth.uid());
    v_earlier := private.repeated_void('reduce_sent_item', p_request_id, s.store_id, v_request);
    IF v_earlier IS NOT NULL THEN
        RETURN v_earlier;
    END IF;
    IF NOT private.is_finite(p_new_qty) OR p_new_qty < 1 OR p_new_qty <> trunc(p_new_qty) THEN
        RAISE EXCEPTION 'Số lượng mới phải là số nguyên từ 1 trở lên' USING ERRCODE = '22023';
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
        IF r.kitchen_status IS NULL OR r.kitchen_status NOT IN ('da_gui', 'dang_lam', 'xong') THEN
            RAISE EXCEPTION '%', 'Món "' || coalesce(r.product_name, '') || '" chưa gửi bếp' USING ERRCODE = 'PT409';
        END IF;
        v_rows := v_rows || r;
        v_ids := v_ids || r.id;
        v_old := v_old + r.quantity;
    END LOOP;
    IF cardinality(v_ids) = 0 THEN
        RAISE EXCEPTION 'Món này đã được huỷ' USING ERRCODE = 'PT409';
    END IF;
    IF p_new_qty >= v_old THEN
        RAISE EXCEPTION '%', 'Số lượng mới phải nhỏ hơn số lượng hiện tại (' || private.quantity_text(v_old) || ')'
            USING ERRCODE = 'PT409';
    END IF;
    i := v_rows[1];

    -- Nothing is written before the approval; a refusal leaves the approval id unused.
    v_approver := private.take_approval(s.store_id, p_approval_id);
    v_name := i.product_name;
    v_loss := coalesce(p_deduct_loss, false);
    SELECT name INTO v_table FROM public.ban_dining_tables WHERE id = s.table_id;

    -- Taken from the newest rows first; a row brought to nothing is cancelled.
    v_left := v_old - p_new_qty;
    FOR n IN REVERSE cardinality(v_rows)..1 LOOP
        EXIT WHEN v_left <= 0;
        r := v_rows[n];
        v_take := least(r.quantity, v_left);
        v_left := v_left - v_take;
        v_amount := v_amount + coalesce(r.unit_price, r.price, 0) * v_take;
        IF v_take = r.quantity THEN
            UPDATE public.ban_session_items SET kitchen_status = 'huy' WHERE id = r.id;
            PERFORM private.void_kitchen_lines(s.store_id, ARRAY[r.id]);
        ELSE
            UPDATE public.ban_session_items
               SET quantity = trim_scale(r.quantity - v_take),
                   subtotal = trim_scale(coalesce(r.unit_price, r.price, 0) * (r.quantity - v_take))
             WHERE id = r.id;
            UPDATE public.kitchen_ticket_items
               SET quantity = trim_scale(r.quantity - v_take), qty = ceil(r.quantity - v_take)::integer
             WHERE store_id = s.store_id AND session_item_id = r.id;
            UPDATE public.kitchen_tickets k SET status = k.status
             WHERE k.id IN (SELECT ticket_id FROM public.kitchen_ticket_items
                            WHERE store_id = s.store_id AND session_item_id = r.id);
        END IF;
        IF v_loss THEN
            PERFORM private.book_wastage(s.store_id, r.product_id, r.product_name, v_take, v_reason, v_table, s.id);
        END IF;
    END LOOP;

    INSERT INTO public.ban_session_void_logs (store_id, session_id, table_label, product_name, action, old_qty, new_qty,
                                              reason, staff_name)
    VALUES (s.store_id, s.id, v_table, v_name, 'reduce_qty', trim_scale(v_old), trim_scale(p_new_qty), v_reason,
            private.caller_name());
    INSERT INTO public.void_audit_logs (id, store_id, void_type, reference_id, label, requested_by_user_id,
                                        requested_by_name, approved_by_user_id, approved_by_name, reason, amount,
                                        details_json)
    VALUES (p_request_id, s.store_id, 'void_item', i.id::text,
            coalesce(v_table, '') || ' (Giảm món: ' || coalesce(v_name, '') || ')', auth.uid(), private.caller_name(),
            (v_approver ->> 'id')::uuid, v_approver ->> 'name', v_reason, trim_scale(v_amount),
            jsonb_build_array(jsonb_build_object('product_name', v_name, 'quantity', trim_scale(v_old - p_new_qty),
                                                 'subtotal', trim_scale(v_amount), 'deducted_as_loss', v_loss)))
    RETURNING * INTO a;
    PERFORM private.remember_request('reduce_sent_item', p_request_id, s.store_id, v_request);
    RETURN private.void_answer(a);
END
$$;
