-- Sessions, their lines and kitchen tickets change only through the back end's functions that own the change
-- (open, add, send, transfer, cancel with approval, checkout, the takeaway send and close, the kitchen's status
-- functions). A signed-in user's direct REST writes (current_user "authenticated"; inside a function it is the
-- function's owner) are refused with 403 and a Vietnamese message, except:
--   ban_session_items: the note of any line, and deleting an unsent line, while its session is open (409 "Bàn này
--     không còn mở" otherwise). A sent line's price, quantity, subtotal and kitchen status never change directly.
--   kitchen_tickets: archived_at only (stamped with the server's now); kitchen_ticket_items: kitchen_note only.
-- ban_sessions.closed_by: who ended the session (checkout, cancellation, takeaway or forced close), set with
--   closed_at when a session leaves "open".
-- close_table_session(session): the forced close of an open session by any member; total_amount is the sum of
--   the stored lines that are not cancelled. A session no longer open: 409.
-- set_kitchen_ticket_status accepts "dang_lam" and "xong"; "huy" is written only by the cancellation functions
--   (403), and a cancelled ticket is not started, finished, reopened or ticked (409).
-- ban_zones, ban_dining_tables: a signed-in user's delete is refused (409) while one of the tables has an open
--   session, and for a table with closed sessions (their history stays; hide the table instead).
-- private.owner_or_manager(store, user): the one rule for owner or manager (the owner flag or the store's recorded
--   owner, or a role that maps to "manager"); can_manage_staff and the quick-PIN approver follow it.

ALTER TABLE public.ban_sessions ADD COLUMN closed_by uuid;

CREATE FUNCTION private.guard_ban_session() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public AS $$
BEGIN
    IF current_user = 'authenticated' THEN
        RAISE EXCEPTION 'Phiên bàn chỉ thay đổi qua chức năng mở bàn, chuyển bàn, thanh toán, đóng hoặc huỷ bàn.'
            USING ERRCODE = '42501';
    END IF;
    IF TG_OP = 'UPDATE' AND OLD.status = 'open' AND NEW.status <> 'open' THEN
        NEW.closed_by := coalesce(NEW.closed_by, auth.uid());
        NEW.closed_at := coalesce(NEW.closed_at, now());
    END IF;
    RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
END
$$;

CREATE FUNCTION private.guard_session_item() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public AS $$
DECLARE
    v_status text;
    v_sent boolean;
    r public.ban_session_items%ROWTYPE;
BEGIN
    IF current_user <> 'authenticated' THEN
        RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
    END IF;
    IF TG_OP = 'INSERT' THEN
        RAISE EXCEPTION 'Món chỉ được thêm qua chức năng gọi món.' USING ERRCODE = '42501';
    END IF;
    SELECT s.status INTO v_status FROM public.ban_sessions s WHERE s.id = OLD.session_id AND s.store_id = OLD.store_id;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Không tìm thấy phiên bàn' USING ERRCODE = 'PT404';
    END IF;
    IF v_status <> 'open' THEN
        RAISE EXCEPTION 'Bàn này không còn mở' USING ERRCODE = 'PT409';
    END IF;
    v_sent := OLD.kitchen_status IS NOT NULL AND OLD.kitchen_status NOT IN ('chua_gui', 'pending');
    IF TG_OP = 'DELETE' THEN
        IF v_sent THEN
            RAISE EXCEPTION 'Món đã gửi bếp không xoá được, hãy huỷ món (cần quản lý duyệt).' USING ERRCODE = '42501';
        END IF;
        RETURN OLD;
    END IF;
    r := NEW;
    r.note := OLD.note;
    IF r IS DISTINCT FROM OLD THEN
        IF v_sent THEN
            RAISE EXCEPTION 'Món đã gửi bếp: chỉ huỷ hoặc giảm qua chức năng huỷ món (cần quản lý duyệt).'
                USING ERRCODE = '42501';
        END IF;
        RAISE EXCEPTION 'Chỉ sửa được ghi chú; số lượng đổi bằng nút cộng trừ.' USING ERRCODE = '42501';
    END IF;
    RETURN NEW;
END
$$;

CREATE FUNCTION private.guard_kitchen_write() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public AS $$
DECLARE
    v_free text := CASE WHEN TG_TABLE_NAME = 'kitchen_tickets' THEN 'archived_at' ELSE 'kitchen_note' END;
BEGIN
    IF current_user <> 'authenticated' THEN
        RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
    END IF;
    IF TG_OP = 'UPDATE' AND (to_jsonb(NEW) - v_free) IS NOT DISTINCT FROM (to_jsonb(OLD) - v_free) THEN
        IF TG_TABLE_NAME = 'kitchen_tickets' THEN
            IF NEW.archived_at IS NOT NULL AND NEW.archived_at IS DISTINCT FROM OLD.archived_at THEN
                NEW.archived_at := now();
            END IF;
        END IF;
        RETURN NEW;
    END IF;
    RAISE EXCEPTION 'Phiếu bếp chỉ thay đổi qua chức năng của bếp.' USING ERRCODE = '42501';
END
$$;

-- Who may delete a zone or a table: never one with guests, nor one that served before.
CREATE FUNCTION private.guard_floor_delete() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    v_tables uuid[];
BEGIN
    IF coalesce(current_setting('role', true), '') <> 'authenticated' THEN
        RETURN OLD;
    END IF;
    IF TG_TABLE_NAME = 'ban_zones' THEN
        SELECT coalesce(array_agg(t.id ORDER BY t.id), '{}') INTO v_tables
        FROM (SELECT id FROM public.ban_dining_tables WHERE zone_id = OLD.id AND store_id = OLD.store_id
              ORDER BY id FOR UPDATE) t;
    ELSE
        v_tables := ARRAY[OLD.id];
    END IF;
    IF EXISTS (SELECT 1 FROM public.ban_sessions WHERE table_id = ANY (v_tables) AND status = 'open') THEN
        RAISE EXCEPTION 'Bàn đang có khách, không thể xoá.' USING ERRCODE = 'PT409';
    END IF;
    IF EXISTS (SELECT 1 FROM public.ban_sessions WHERE table_id = ANY (v_tables)) THEN
        RAISE EXCEPTION 'Bàn đã có lịch sử phục vụ, không xoá được. Hãy ẩn bàn thay vì xoá.' USING ERRCODE = 'PT409';
    END IF;
    RETURN OLD;
END
$$;

REVOKE ALL ON FUNCTION private.guard_ban_session(), private.guard_session_item(), private.guard_kitchen_write(),
    private.guard_floor_delete() FROM PUBLIC;

CREATE TRIGGER ban_sessions_guard BEFORE INSERT OR UPDATE OR DELETE ON public.ban_sessions
    FOR EACH ROW EXECUTE FUNCTION private.guard_ban_session();
CREATE TRIGGER ban_session_items_guard BEFORE INSERT OR UPDATE OR DELETE ON public.ban_session_items
    FOR EACH ROW EXECUTE FUNCTION private.guard_session_item();
CREATE TRIGGER kitchen_tickets_guard BEFORE INSERT OR UPDATE OR DELETE ON public.kitchen_tickets
    FOR EACH ROW EXECUTE FUNCTION private.guard_kitchen_write();
CREATE TRIGGER kitchen_ticket_items_guard BEFORE INSERT OR UPDATE OR DELETE ON public.kitchen_ticket_items
    FOR EACH ROW EXECUTE FUNCTION private.guard_kitchen_write();
-- Named to run after the floor right's check.
CREATE TRIGGER ban_zones_guard_removal_delete BEFORE DELETE ON public.ban_zones
    FOR EACH ROW EXECUTE FUNCTION private.guard_floor_delete();
CREATE TRIGGER ban_dining_tables_guard_removal_delete BEFORE DELETE ON public.ban_dining_tables
    FOR EACH ROW EXECUTE FUNCTION private.guard_floor_delete();

CREATE FUNCTION public.close_table_session(p_session_id uuid)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    s public.ban_sessions%ROWTYPE;
BEGIN
    IF p_session_id IS NULL THEN
        RAISE EXCEPTION 'Thiếu mã phiên' USING ERRCODE = '22023';
    END IF;
    s := private.lock_session(p_session_id);
    IF s.status <> 'open' THEN
        RAISE EXCEPTION 'Bàn này đã được thanh toán hoặc huỷ trên thiết bị khác.' USING ERRCODE = 'PT409';
    END IF;
    UPDATE public.ban_sessions
       SET status = 'closed', closed_at = now(),
           total_amount = (SELECT trim_scale(coalesce(sum(coalesce(i.unit_price, i.price, 0) * i.quantity), 0))
                             FROM public.ban_session_items i
                            WHERE i.session_id = s.id AND i.store_id = s.store_id
                              AND i.kitchen_status IS DISTINCT FROM 'huy')
     WHERE id = s.id
    RETURNING * INTO s;
    RETURN to_json(s);
END
$$;
REVOKE ALL ON FUNCTION public.close_table_session(uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.close_table_session(uuid) TO authenticated, service_role;

CREATE OR REPLACE FUNCTION public.set_kitchen_ticket_status(p_ticket_id uuid, p_status text)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    k public.kitchen_tickets%ROWTYPE;
BEGIN
    IF p_status = 'huy' THEN
        RAISE EXCEPTION 'Chỉ huỷ món qua chức năng huỷ món hoặc huỷ bàn (cần quản lý duyệt).' USING ERRCODE = '42501';
    END IF;
    IF p_status IS NULL OR p_status NOT IN ('dang_lam', 'xong') THEN
        RAISE EXCEPTION 'Trạng thái phiếu bếp không hợp lệ' USING ERRCODE = '22023';
    END IF;
    k := private.lock_kitchen_ticket(p_ticket_id);
    IF k.status = 'huy' THEN
        RAISE EXCEPTION 'Phiếu bếp đã bị huỷ' USING ERRCODE = 'PT409';
    END IF;
    k := private.apply_kitchen_status(k, p_status);
    RETURN to_json(k);
END
$$;

CREATE OR REPLACE FUNCTION public.reopen_kitchen_ticket(p_ticket_id uuid)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    k public.kitchen_tickets%ROWTYPE;
BEGIN
    k := private.lock_kitchen_ticket(p_ticket_id);
    IF k.status = 'huy' THEN
        RAISE EXCEPTION 'Phiếu bếp đã bị huỷ' USING ERRCODE = 'PT409';
    END IF;
    UPDATE public.kitchen_tickets SET status = 'dang_lam', done_at = NULL WHERE id = k.id RETURNING * INTO k;
    UPDATE public.kitchen_ticket_items SET done = false WHERE ticket_id = k.id AND store_id = k.store_id AND done;
    PERFORM private.mirror_kitchen_status(k, 'dang_lam');
    RETURN to_json(k);
END
$$;

CREATE OR REPLACE FUNCTION public.toggle_kitchen_item_done(p_item_id uuid, p_done boolean)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    v_ticket uuid;
    k public.kitchen_tickets%ROWTYPE;
BEGIN
    IF p_done IS NULL THEN
        RAISE EXCEPTION 'Thiếu trạng thái xong của món' USING ERRCODE = '22023';
    END IF;
    SELECT ticket_id INTO v_ticket FROM public.kitchen_ticket_items WHERE id = p_item_id;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Không tìm thấy món trong phiếu bếp' USING ERRCODE = 'PT404';
    END IF;
    k := private.lock_kitchen_ticket(v_ticket);
    IF k.status = 'huy' THEN
        RAISE EXCEPTION 'Phiếu bếp đã bị huỷ' USING ERRCODE = 'PT409';
    END IF;
    UPDATE public.kitchen_ticket_items SET done = p_done WHERE id = p_item_id;
    PERFORM private.mirror_kitchen_status(k, CASE WHEN p_done THEN 'xong' ELSE 'dang_lam' END, p_item_id);
    IF p_done THEN
        IF k.status <> 'xong'
           AND NOT EXISTS (SELECT 1 FROM public.kitchen_ticket_items WHERE ticket_id = k.id AND NOT done) THEN
            k := private.apply_kitchen_status(k, 'xong');
        END IF;
    ELSIF k.status = 'xong' THEN
        UPDATE public.kitchen_tickets SET status = 'dang_lam', done_at = NULL WHERE id = k.id RETURNING * INTO k;
    END IF;
    RETURN to_json(k);
END
$$;

-- Owner or manager, one rule for every right that names them (approvals, staff, floor, payroll): the membership's
-- owner flag (or the store's recorded owner), or a role that maps to "manager". A role text that maps to "owner"
-- (say "Chủ bếp") makes nobody an owner; such a member needs a manager's PIN like any other.
CREATE FUNCTION private.owner_or_manager(p_store_id uuid, p_user_id uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
    SELECT p_store_id IS NOT NULL AND p_user_id IS NOT NULL
       AND (EXISTS (SELECT 1 FROM public.stores s WHERE s.id = p_store_id AND s.owner_user_id = p_user_id)
            OR EXISTS (SELECT 1 FROM public.store_members m
                       WHERE m.store_id = p_store_id AND m.user_id = p_user_id
                         AND (m.is_owner OR public.canonical_role(m.role) = 'manager')))
$$;
REVOKE ALL ON FUNCTION private.owner_or_manager(uuid, uuid) FROM PUBLIC;

CREATE OR REPLACE FUNCTION public.can_manage_staff(store uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
    SELECT private.owner_or_manager(store, auth.uid())
$$;

CREATE OR REPLACE FUNCTION private.is_approver_role(p_role text, p_is_owner boolean) RETURNS boolean
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog AS $$
    SELECT coalesce(p_is_owner, false) OR public.canonical_role(p_role) = 'manager'
$$;
