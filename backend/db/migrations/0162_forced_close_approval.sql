-- The floor's forced close of a table that still holds dishes is a table cancellation, approved as one.
--
-- close_table_session(session, request, approval):
--   Who: a table's session by members who may open the tables module (can_open_module(store, 'ban')); a takeaway
--   session (is_takeaway) by members who may open the counter (can_open_module(store, 'pos')), which closes its
--   takeaway sessions when its checkout sheet closes. Others: 403, nothing written.
--   A takeaway session, or a table's session with no line or only cancelled ("huy") lines: "closed" as before,
--   total_amount the stored lines that are not cancelled; the request and approval are not used.
--   A table's session with a line that is not cancelled (sent or not: nothing in an open session is paid):
--   without a request id refused with 428 "Bàn còn món chưa thanh toán, cần quản lý duyệt để đóng." and nothing
--   written; with one, approved as cancel_table_session is (the caller when owner or manager, else the one-use
--   approval id of verify_manager_quick_pin) and written as a cancelled table: session "cancelled", lines "huy",
--   waiting and cooking tickets "huy", a void notice per sent line, the audit row "cancel_table" (counted as
--   "Huỷ Bàn / Huỷ Bill") with requester and approver, reason "Đóng session khi còn món chưa thanh toán". No
--   stock is booked and no responsibility text is asked (the forced close has no reason dialog).
--   The request ({session, caller}) is remembered under the kind "close_table_session": the same request again
--   answers the first outcome; another request under a used id is 409 "Mã yêu cầu đã được dùng cho thao tác khác".
-- private.cancel_table_rows(session, request, reason, approver): the writes of a table cancellation, shared by
--   cancel_table_session (unchanged otherwise, migration 0159) and the approved forced close.

CREATE FUNCTION private.cancel_table_rows(s public.ban_sessions, p_request_id uuid, p_reason text, p_approver json)
RETURNS public.void_audit_logs
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    v_table text;
    v_amount numeric;
    v_details jsonb;
    a public.void_audit_logs%ROWTYPE;
BEGIN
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
    SELECT s.store_id, s.id, v_table, product_name, 'cancel', quantity, 0, 'Huỷ bàn: ' || p_reason,
           p_approver ->> 'name'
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
            (p_approver ->> 'id')::uuid, p_approver ->> 'name', p_reason, trim_scale(v_amount), v_details)
    RETURNING * INTO a;
    RETURN a;
END
$$;
REVOKE ALL ON FUNCTION private.cancel_table_rows(public.ban_sessions, uuid, text, json) FROM PUBLIC;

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
    a := private.cancel_table_rows(s, p_request_id, v_reason, v_approver);
    PERFORM private.remember_request('cancel_table_session', p_request_id, s.store_id, v_request);
    RETURN private.void_answer(a);
END
$$;

DROP FUNCTION public.close_table_session(uuid);

CREATE FUNCTION public.close_table_session(p_session_id uuid, p_request_id uuid DEFAULT NULL,
                                           p_approval_id uuid DEFAULT NULL)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    s public.ban_sessions%ROWTYPE;
    v_request jsonb;
    v_earlier json;
    v_approver json;
    a public.void_audit_logs%ROWTYPE;
BEGIN
    IF p_session_id IS NULL THEN
        RAISE EXCEPTION 'Thiếu mã phiên' USING ERRCODE = '22023';
    END IF;
    s := private.lock_session(p_session_id);
    IF s.is_takeaway AND NOT public.can_open_module(s.store_id, 'pos') THEN
        RAISE EXCEPTION 'Bạn không có quyền đóng đơn mang đi của quán này' USING ERRCODE = '42501';
    END IF;
    IF NOT s.is_takeaway AND NOT public.can_open_module(s.store_id, 'ban') THEN
        RAISE EXCEPTION 'Bạn không có quyền đóng bàn của quán này' USING ERRCODE = '42501';
    END IF;
    IF p_request_id IS NOT NULL THEN
        v_request := jsonb_build_object('session', p_session_id, 'by', auth.uid());
        v_earlier := private.repeated_void('close_table_session', p_request_id, s.store_id, v_request);
        IF v_earlier IS NOT NULL THEN
            RETURN v_earlier;
        END IF;
    END IF;
    IF s.status <> 'open' THEN
        RAISE EXCEPTION 'Bàn này đã được thanh toán hoặc huỷ trên thiết bị khác.' USING ERRCODE = 'PT409';
    END IF;
    PERFORM 1 FROM public.kitchen_tickets WHERE session_id = s.id AND store_id = s.store_id ORDER BY id FOR UPDATE;
    PERFORM 1 FROM public.ban_session_items WHERE session_id = s.id AND store_id = s.store_id ORDER BY id FOR UPDATE;

    IF s.is_takeaway OR NOT EXISTS (SELECT 1 FROM public.ban_session_items
                                    WHERE session_id = s.id AND store_id = s.store_id
                                      AND kitchen_status IS DISTINCT FROM 'huy') THEN
        UPDATE public.ban_sessions
           SET status = 'closed', closed_at = now(),
               total_amount = (SELECT trim_scale(coalesce(sum(coalesce(i.unit_price, i.price, 0) * i.quantity), 0))
                                 FROM public.ban_session_items i
                                WHERE i.session_id = s.id AND i.store_id = s.store_id
                                  AND i.kitchen_status IS DISTINCT FROM 'huy')
         WHERE id = s.id
        RETURNING * INTO s;
        RETURN to_json(s);
    END IF;

    IF p_request_id IS NULL THEN
        RAISE EXCEPTION 'Bàn còn món chưa thanh toán, cần quản lý duyệt để đóng.' USING ERRCODE = 'PT428';
    END IF;
    v_approver := private.take_approval(s.store_id, p_approval_id);
    a := private.cancel_table_rows(s, p_request_id, 'Đóng session khi còn món chưa thanh toán', v_approver);
    PERFORM private.remember_request('close_table_session', p_request_id, s.store_id, v_request);
    RETURN private.void_answer(a);
END
$$;
REVOKE ALL ON FUNCTION public.close_table_session(uuid, uuid, uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.close_table_session(uuid, uuid, uuid) TO authenticated, service_role;
