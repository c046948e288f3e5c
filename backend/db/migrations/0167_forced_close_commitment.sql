-- The forced close of a table the kitchen has started takes the responsibility commitment, as cancelling that table
-- does (cancel_table_session, migrations 0148 and 0159).
--
-- close_table_session(session, request, approval, reason): as before (migration 0162), with:
--   - 428 "Bàn còn món chưa thanh toán, cần quản lý duyệt để đóng." carries the hint {"cooking": true|false}: whether
--     a line that is not cancelled is being cooked or done ("dang_lam", "xong"), so the device asks what "Huỷ bàn"
--     asks for such a table;
--   - a table being cooked closes only with the commitment text as `p_reason` ("[HAO PHÍ - <reason>] Đã ký cam kết
--     chịu trách nhiệm"), else 409 "Bếp đã bắt đầu làm món của bàn này, vui lòng đóng lại để xác nhận hao phí." and
--     nothing written (a table that started cooking after the device asked the plain road included);
--   - the record's reason is "Đóng session khi còn món chưa thanh toán", or, with a reason, that reason followed by
--     " (Đóng session khi còn món chưa thanh toán)"; the reason is part of the remembered request when given.
--   The rights stay as migration 0162 put them (a table's session: the tables module; a takeaway session: the
--   counter), with their own messages.

DROP FUNCTION public.close_table_session(uuid, uuid, uuid);

CREATE FUNCTION public.close_table_session(p_session_id uuid, p_request_id uuid DEFAULT NULL,
                                           p_approval_id uuid DEFAULT NULL, p_reason text DEFAULT NULL)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    s public.ban_sessions%ROWTYPE;
    v_request jsonb;
    v_earlier json;
    v_approver json;
    v_reason text;
    v_cooking boolean;
    a public.void_audit_logs%ROWTYPE;
BEGIN
    IF p_session_id IS NULL THEN
        RAISE EXCEPTION 'Thiếu mã phiên' USING ERRCODE = '22023';
    END IF;
    SELECT * INTO s FROM public.ban_sessions WHERE id = p_session_id;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Không tìm thấy phiên bàn' USING ERRCODE = 'PT404';
    END IF;
    PERFORM private.require_store_member(s.store_id);
    IF s.is_takeaway AND NOT public.can_open_module(s.store_id, 'pos') THEN
        RAISE EXCEPTION 'Bạn không có quyền đóng đơn mang đi của quán này' USING ERRCODE = '42501';
    END IF;
    IF NOT s.is_takeaway AND NOT public.can_open_module(s.store_id, 'ban') THEN
        RAISE EXCEPTION 'Bạn không có quyền đóng bàn của quán này' USING ERRCODE = '42501';
    END IF;
    SELECT * INTO s FROM public.ban_sessions WHERE id = p_session_id FOR UPDATE;
    IF p_reason IS NOT NULL THEN
        v_reason := private.void_reason(p_reason);
    END IF;
    IF p_request_id IS NOT NULL THEN
        v_request := jsonb_build_object('session', p_session_id, 'by', auth.uid());
        IF v_reason IS NOT NULL THEN
            v_request := v_request || jsonb_build_object('reason', v_reason);
        END IF;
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

    v_cooking := EXISTS (SELECT 1 FROM public.ban_session_items
                         WHERE session_id = s.id AND store_id = s.store_id AND kitchen_status IN ('dang_lam', 'xong'));
    IF p_request_id IS NULL THEN
        RAISE EXCEPTION 'Bàn còn món chưa thanh toán, cần quản lý duyệt để đóng.' USING ERRCODE = 'PT428',
            HINT = json_build_object('cooking', v_cooking)::text;
    END IF;
    IF v_cooking AND (v_reason IS NULL OR v_reason NOT LIKE '[HAO PHÍ - %') THEN
        RAISE EXCEPTION 'Bếp đã bắt đầu làm món của bàn này, vui lòng đóng lại để xác nhận hao phí.'
            USING ERRCODE = 'PT409';
    END IF;
    v_approver := private.take_approval(s.store_id, p_approval_id);
    a := private.cancel_table_rows(s, p_request_id,
                                   CASE WHEN v_reason IS NULL THEN 'Đóng session khi còn món chưa thanh toán'
                                        ELSE v_reason || ' (Đóng session khi còn món chưa thanh toán)' END,
                                   v_approver);
    PERFORM private.remember_request('close_table_session', p_request_id, s.store_id, v_request);
    RETURN private.void_answer(a);
END
$$;
REVOKE ALL ON FUNCTION public.close_table_session(uuid, uuid, uuid, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.close_table_session(uuid, uuid, uuid, text) TO authenticated, service_role;
