-- Cancellations at the table, each one transaction under the session's lock: the rows change, the kitchen's
-- tickets follow, the wastage is booked, and the void notice (ban_session_void_logs) and the audit row
-- (void_audit_logs) are written together, with amounts taken from the stored rows at that moment. Clients can no
-- longer insert void records themselves, so no device writes an approver of its own choosing.
--
-- Approval: a caller who is the store's owner or a manager (can_manage_staff) approves their own action; anyone
-- else passes the approval id that verify_manager_quick_pin now returns with the approver: one use, by the caller
-- who asked, in the same store, within five minutes.
--
-- cancel_session_item(request, items, reason, loss, approval): the listed sent rows (one shown line) become "huy";
--   ticket lines done, a ticket with no open line left goes from "cho"/"dang_lam" to "huy"; the loss is booked
--   only for rows the kitchen has started. A finished dish is refused.
-- reduce_sent_item(request, items, new quantity, reason, loss): the sent line down to a whole quantity of at least
--   one, below the stored one, taken from the newest rows first; the ticket lines follow (quantity and qty). The
--   caller is requester and approver.
-- cancel_table_session(request, session, reason, approval): the session "cancelled", its rows "huy", its waiting
--   and cooking tickets "huy", one void notice per sent row, one audit row; no stock. A table the kitchen has
--   started needs the responsibility text ("[HAO PHÍ - …"), so a table that started cooking after the device
--   chose the plain road is refused.
-- The request id becomes the audit row's id: a retry after a lost answer gets the first answer, nothing doubled.
-- transfer_table_session: only onto a table the floor shows (active, in an active zone that is not the
--   takeaway's) and free at that moment, else "⚠️ Bàn … đang có khách, không thể chuyển sang.".

CREATE TABLE private.manager_approvals (
    id            uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    store_id      uuid NOT NULL,
    requested_by  uuid NOT NULL,
    approver_id   uuid NOT NULL,
    approver_name text NOT NULL,
    created_at    timestamptz NOT NULL DEFAULT now(),
    used_at       timestamptz
);
CREATE INDEX manager_approvals_created_idx ON private.manager_approvals (created_at);
REVOKE ALL ON private.manager_approvals FROM PUBLIC;

CREATE FUNCTION private.approval_lifetime() RETURNS interval LANGUAGE sql IMMUTABLE AS $$ SELECT interval '5 minutes' $$;

-- The caller's display name, "Nhân viên" when none.
CREATE FUNCTION private.caller_name() RETURNS text
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
    SELECT coalesce((SELECT nullif(display_name, '') FROM public.user_accounts WHERE id = auth.uid()), 'Nhân viên')
$$;

-- The approver of a sensitive action in the store: the caller when owner or manager, else the approval id used
-- up now. Refused (42501) without a valid one.
CREATE FUNCTION private.take_approval(p_store_id uuid, p_approval_id uuid) RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    a private.manager_approvals%ROWTYPE;
BEGIN
    IF public.can_manage_staff(p_store_id) THEN
        RETURN json_build_object('id', auth.uid(),
                                 'name', coalesce((SELECT nullif(display_name, '') FROM public.user_accounts
                                                   WHERE id = auth.uid()), 'Quản lý'));
    END IF;
    UPDATE private.manager_approvals SET used_at = now()
     WHERE id = p_approval_id AND store_id = p_store_id AND requested_by = auth.uid() AND used_at IS NULL
       AND created_at > now() - private.approval_lifetime()
    RETURNING * INTO a;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Cần quản lý duyệt thao tác này (mã duyệt không hợp lệ hoặc đã dùng)' USING ERRCODE = '42501';
    END IF;
    RETURN json_build_object('id', a.approver_id, 'name', a.approver_name);
END
$$;

-- A reason as people chose it: trimmed, not empty, at most 500 characters.
CREATE FUNCTION private.void_reason(p_reason text) RETURNS text
LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog AS $$
DECLARE
    v text := private.trimmed(p_reason);
BEGIN
    IF coalesce(v, '') = '' THEN
        RAISE EXCEPTION 'Vui lòng chọn lý do' USING ERRCODE = '22023';
    END IF;
    IF length(v) > 500 THEN
        RAISE EXCEPTION 'Lý do quá dài' USING ERRCODE = '22023';
    END IF;
    RETURN v;
END
$$;

-- The answer of a void, from its audit row (also for a retried request).
CREATE FUNCTION private.void_answer(p_audit public.void_audit_logs) RETURNS json
LANGUAGE sql STABLE SET search_path = pg_catalog AS $$
    SELECT json_build_object('id', p_audit.id, 'void_type', p_audit.void_type, 'amount', p_audit.amount,
                             'approved_by_user_id', p_audit.approved_by_user_id,
                             'approved_by_name', p_audit.approved_by_name)
$$;

-- The audit row of an earlier try with this request id, checked against the store; null when there is none.
CREATE FUNCTION private.earlier_void(p_request_id uuid, p_store_id uuid) RETURNS json
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    a public.void_audit_logs%ROWTYPE;
BEGIN
    SELECT * INTO a FROM public.void_audit_logs WHERE id = p_request_id;
    IF NOT FOUND THEN
        RETURN NULL;
    END IF;
    IF a.store_id <> p_store_id THEN
        RAISE EXCEPTION 'Mã yêu cầu đã được dùng' USING ERRCODE = 'PT409';
    END IF;
    RETURN private.void_answer(a);
END
$$;

-- The kitchen tickets holding lines of these session rows, locked in id order (before the rows, as the
-- kitchen's own functions lock a ticket before its rows).
CREATE FUNCTION private.lock_item_tickets(p_store_id uuid, p_items uuid[]) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
BEGIN
    PERFORM 1 FROM public.kitchen_tickets
     WHERE store_id = p_store_id
       AND id IN (SELECT ticket_id FROM public.kitchen_ticket_items
                  WHERE store_id = p_store_id AND session_item_id = ANY (p_items))
     ORDER BY id FOR UPDATE;
END
$$;

-- The kitchen after rows were cancelled: their lines done; a waiting or cooking ticket with no open line left
-- cancelled; any other ticket touched so that the kitchen's feed reports it.
CREATE FUNCTION private.void_kitchen_lines(p_store_id uuid, p_items uuid[]) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    v_tickets uuid[];
BEGIN
    SELECT coalesce(array_agg(DISTINCT ticket_id), '{}') INTO v_tickets FROM public.kitchen_ticket_items
     WHERE store_id = p_store_id AND session_item_id = ANY (p_items);
    UPDATE public.kitchen_ticket_items SET done = true
     WHERE store_id = p_store_id AND session_item_id = ANY (p_items) AND NOT done;
    UPDATE public.kitchen_tickets k SET status = 'huy', done_at = now()
     WHERE k.id = ANY (v_tickets) AND k.status IN ('cho', 'dang_lam')
       AND NOT EXISTS (SELECT 1 FROM public.kitchen_ticket_items x WHERE x.ticket_id = k.id AND NOT x.done);
    UPDATE public.kitchen_tickets k SET order_note = k.order_note
     WHERE k.id = ANY (v_tickets) AND k.status <> 'huy'
       AND EXISTS (SELECT 1 FROM public.kitchen_ticket_items x WHERE x.ticket_id = k.id AND NOT x.done);
END
$$;

-- Lost goods of a dish: the ingredients of the product's recipe (the oldest one, when it has ingredient lines),
-- else the product's own stock with a "loss" movement referring to the session. A product gone books nothing.
CREATE FUNCTION private.book_wastage(p_store_id uuid, p_product_id uuid, p_product_name text, p_quantity numeric,
                                     p_reason text, p_table_label text, p_session_id uuid) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    v_recipe uuid;
    v_name text := '"' || coalesce(p_product_name, '') || '"';
    v_where text := ' tại Bàn "' || coalesce(p_table_label, '') || '" (Lý do: ' || coalesce(p_reason, '') || ')';
BEGIN
    IF p_product_id IS NULL OR coalesce(p_quantity, 0) <= 0 THEN
        RETURN;
    END IF;
    SELECT r.id INTO v_recipe FROM public.recipes r
     WHERE r.store_id = p_store_id AND r.pos_product_id = p_product_id AND NOT r.is_deleted
     ORDER BY r.created_at, r.id LIMIT 1;
    IF v_recipe IS NOT NULL AND EXISTS (SELECT 1 FROM public.recipe_ingredients
                                        WHERE recipe_id = v_recipe AND ingredient_id IS NOT NULL) THEN
        PERFORM public.deduct_recipe_ingredients(gen_random_uuid(), p_store_id, v_recipe, p_quantity, 'loss',
                                                 'Hao hụt hủy món: ' || v_name || ' x ' || round(p_quantity)::text
                                                     || v_where,
                                                 p_session_id::text);
    ELSE
        PERFORM public.apply_stock_change(gen_random_uuid(), p_store_id, p_product_id, -p_quantity, 'loss',
                                          'Hao hụt hủy món: ' || v_name || v_where, p_session_id::text, true);
    END IF;
END
$$;

REVOKE ALL ON FUNCTION private.approval_lifetime(), private.caller_name(), private.take_approval(uuid, uuid),
    private.void_reason(text), private.void_answer(public.void_audit_logs), private.earlier_void(uuid, uuid),
    private.lock_item_tickets(uuid, uuid[]), private.void_kitchen_lines(uuid, uuid[]),
    private.book_wastage(uuid, uuid, text, numeric, text, text, uuid) FROM PUBLIC;

-- Manager approval: as before, and a one-use approval id for the caller's next sensitive action.
CREATE OR REPLACE FUNCTION public.verify_manager_quick_pin(p_store_id uuid, p_candidates json) RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    subject text;
    r       record;
    digest  text;
    v_name  text;
    v_id    uuid;
BEGIN
    PERFORM private.require_user();
    IF p_store_id IS NULL OR NOT public.is_store_member(p_store_id) THEN
        RAISE EXCEPTION 'not a member of this store' USING ERRCODE = '42501';
    END IF;
    subject := 'pin:' || p_store_id::text;
    PERFORM private.check_account_attempts(subject);
    FOR r IN
        SELECT a.id, a.display_name, a.quick_pin, m.role, m.is_owner
        FROM public.store_members m JOIN public.user_accounts a ON a.id = m.user_id
        WHERE m.store_id = p_store_id
        ORDER BY m.created_at, m.id
    LOOP
        CONTINUE WHEN NOT private.is_approver_role(r.role, r.is_owner) OR coalesce(r.quick_pin, '') = '';
        digest := CASE WHEN json_typeof(p_candidates) = 'object' THEN p_candidates ->> r.id::text END;
        IF private.credential_matches(digest, r.quick_pin) THEN
            PERFORM private.clear_account_failures(subject);
            IF private.is_digest(r.quick_pin) THEN
                UPDATE public.user_accounts SET quick_pin = private.credential_store(r.quick_pin) WHERE id = r.id;
            END IF;
            v_name := coalesce(nullif(r.display_name, ''), 'Quản lý');
            DELETE FROM private.manager_approvals WHERE created_at < now() - interval '1 day';
            INSERT INTO private.manager_approvals (store_id, requested_by, approver_id, approver_name)
            VALUES (p_store_id, auth.uid(), r.id, v_name)
            RETURNING id INTO v_id;
            RETURN json_build_object('id', r.id, 'name', v_name, 'approval_id', v_id);
        END IF;
    END LOOP;
    PERFORM private.note_account_failure(subject);
    RETURN NULL;
END
$$;

CREATE FUNCTION public.cancel_session_item(p_request_id uuid, p_item_ids uuid[], p_reason text,
                                           p_deduct_loss boolean, p_approval_id uuid DEFAULT NULL)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    s public.ban_sessions%ROWTYPE;
    i public.ban_session_items%ROWTYPE;
    r public.ban_session_items%ROWTYPE;
    v_rows public.ban_session_items[] := '{}';
    v_earlier json;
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
    v_earlier := private.earlier_void(p_request_id, s.store_id);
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
    RETURN private.void_answer(a);
END
$$;

CREATE FUNCTION public.reduce_sent_item(p_request_id uuid, p_item_ids uuid[], p_new_qty numeric, p_reason text,
                                        p_deduct_loss boolean)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    s public.ban_sessions%ROWTYPE;
    i public.ban_session_items%ROWTYPE;
    r public.ban_session_items%ROWTYPE;
    v_rows public.ban_session_items[] := '{}';
    v_earlier json;
    v_reason text;
    v_ids uuid[] := '{}';
    v_old numeric := 0;
    v_left numeric;
    v_take numeric;
    v_amount numeric := 0;
    v_loss boolean;
    v_table text;
    v_name text;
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
    v_earlier := private.earlier_void(p_request_id, s.store_id);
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
    v_name := i.product_name;
    v_loss := coalesce(p_deduct_loss, false) AND i.kitchen_status IN ('dang_lam', 'xong');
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
            auth.uid(), private.caller_name(), v_reason, trim_scale(v_amount),
            jsonb_build_array(jsonb_build_object('product_name', v_name, 'quantity', trim_scale(v_old - p_new_qty),
                                                 'subtotal', trim_scale(v_amount), 'deducted_as_loss', v_loss)))
    RETURNING * INTO a;
    RETURN private.void_answer(a);
END
$$;

CREATE FUNCTION public.cancel_table_session(p_request_id uuid, p_session_id uuid, p_reason text,
                                            p_approval_id uuid DEFAULT NULL)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    s public.ban_sessions%ROWTYPE;
    v_earlier json;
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
    v_earlier := private.earlier_void(p_request_id, s.store_id);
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
    RETURN private.void_answer(a);
END
$$;

-- Transfers only onto a table the floor shows, free at this moment.
CREATE OR REPLACE FUNCTION public.transfer_table_session(p_session_id uuid, p_target_table_id uuid)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    s public.ban_sessions%ROWTYPE;
    t public.ban_dining_tables%ROWTYPE;
BEGIN
    IF p_session_id IS NULL OR p_target_table_id IS NULL THEN
        RAISE EXCEPTION 'Thiếu mã phiên hoặc mã bàn' USING ERRCODE = '22023';
    END IF;
    s := private.lock_session(p_session_id);
    IF s.status <> 'open' THEN
        RAISE EXCEPTION 'Bàn này không còn mở' USING ERRCODE = 'PT409';
    END IF;
    IF s.table_id = p_target_table_id THEN
        RETURN to_json(s);
    END IF;
    SELECT t0.* INTO t FROM public.ban_dining_tables t0
      JOIN public.ban_zones z ON z.id = t0.zone_id AND z.store_id = t0.store_id
     WHERE t0.id = p_target_table_id AND t0.store_id = s.store_id AND t0.is_active AND z.is_active
       AND z.id <> '00000000-0000-0000-0001-000000000001'::uuid
       AND z.id <> extensions.uuid_generate_v5('00000000-0000-0000-0001-000000000001'::uuid, s.store_id::text)
    FOR UPDATE OF t0;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Không tìm thấy bàn muốn chuyển đến' USING ERRCODE = 'PT404';
    END IF;
    IF EXISTS (SELECT 1 FROM public.ban_sessions WHERE table_id = t.id AND status = 'open') THEN
        RAISE EXCEPTION '%', '⚠️ Bàn ' || coalesce(t.name, '') || ' đang có khách, không thể chuyển sang.'
            USING ERRCODE = 'PT409';
    END IF;
    UPDATE public.ban_sessions SET table_id = t.id WHERE id = s.id RETURNING * INTO s;
    RETURN to_json(s);
END
$$;

REVOKE ALL ON FUNCTION public.cancel_session_item(uuid, uuid[], text, boolean, uuid),
    public.reduce_sent_item(uuid, uuid[], numeric, text, boolean),
    public.cancel_table_session(uuid, uuid, text, uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.cancel_session_item(uuid, uuid[], text, boolean, uuid),
    public.reduce_sent_item(uuid, uuid[], numeric, text, boolean),
    public.cancel_table_session(uuid, uuid, text, uuid) TO authenticated, service_role;

-- Void records are written only by the functions above.
DROP POLICY member_insert ON public.ban_session_void_logs;
DROP POLICY member_insert ON public.void_audit_logs;
DROP POLICY requester_is_caller ON public.void_audit_logs;
REVOKE INSERT ON public.ban_session_void_logs, public.void_audit_logs FROM authenticated;
