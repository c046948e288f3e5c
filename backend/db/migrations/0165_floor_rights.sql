-- The floor's writes follow the tables module, as the forced close does (migration 0162): a member whose role
-- does not open the tables module (can_open_module(store, 'ban')) is refused with 403 (42501) "Bạn không có quyền
-- phục vụ bàn của quán này" and nothing is written. The counter keeps its takeaway path (members who open 'pos').
--
-- private.require_floor_member(store): membership (as before), then the tables module.
-- private.lock_session(session): as before, with the right of the session's kind checked before its lock: a
--   table's session needs the tables module, a takeaway session the counter. So sending a round, moving a table,
--   the unsent lines' steps and the cancellations follow the module.
-- open_table_session: as before (migration 0143), for members of the tables module only (also when the table is
--   already open: the answer is the session a waiter would work on).
-- ban_sessions: a signed-in user's request that writes a table's session (not a takeaway one), through any of the
--   back end's functions, needs the tables module (trigger ban_sessions_floor_right; the table checkout closes
--   its session, so it follows too).
-- ban_session_items: a signed-in user's own REST writes (the unsent lines' notes and removals) need the tables
--   module (trigger ban_session_items_floor_right, before the other checks of migrations 0149 and 0164).

CREATE FUNCTION private.require_floor_member(p_store_id uuid) RETURNS void
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
BEGIN
    PERFORM private.require_store_member(p_store_id);
    IF NOT public.can_open_module(p_store_id, 'ban') THEN
        RAISE EXCEPTION 'Bạn không có quyền phục vụ bàn của quán này' USING ERRCODE = '42501';
    END IF;
END
$$;

CREATE FUNCTION private.require_counter_member(p_store_id uuid) RETURNS void
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
BEGIN
    PERFORM private.require_store_member(p_store_id);
    IF NOT public.can_open_module(p_store_id, 'pos') THEN
        RAISE EXCEPTION 'Bạn không có quyền bán hàng mang đi của quán này' USING ERRCODE = '42501';
    END IF;
END
$$;
REVOKE ALL ON FUNCTION private.require_floor_member(uuid), private.require_counter_member(uuid) FROM PUBLIC;

CREATE OR REPLACE FUNCTION private.lock_session(p_session_id uuid) RETURNS public.ban_sessions
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    s public.ban_sessions%ROWTYPE;
BEGIN
    SELECT * INTO s FROM public.ban_sessions WHERE id = p_session_id;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Không tìm thấy phiên bàn' USING ERRCODE = 'PT404';
    END IF;
    IF s.is_takeaway THEN
        PERFORM private.require_counter_member(s.store_id);
    ELSE
        PERFORM private.require_floor_member(s.store_id);
    END IF;
    SELECT * INTO s FROM public.ban_sessions WHERE id = p_session_id FOR UPDATE;
    RETURN s;
END
$$;

CREATE OR REPLACE FUNCTION public.open_table_session(p_session_id uuid, p_table_id uuid, p_guest_count integer)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    t public.ban_dining_tables%ROWTYPE;
    s public.ban_sessions%ROWTYPE;
    m record;
    v_waiter uuid;
BEGIN
    IF p_session_id IS NULL OR p_table_id IS NULL THEN
        RAISE EXCEPTION 'Thiếu mã phiên hoặc mã bàn' USING ERRCODE = '22023';
    END IF;
    SELECT * INTO t FROM public.ban_dining_tables WHERE id = p_table_id;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Không tìm thấy bàn' USING ERRCODE = 'PT404';
    END IF;
    PERFORM private.require_floor_member(t.store_id);
    PERFORM 1 FROM public.ban_dining_tables WHERE id = p_table_id FOR UPDATE;

    SELECT * INTO s FROM public.ban_sessions WHERE table_id = p_table_id AND status = 'open';
    IF FOUND THEN
        RETURN to_json(s);
    END IF;
    SELECT * INTO s FROM public.ban_sessions WHERE id = p_session_id;
    IF FOUND THEN
        IF s.store_id <> t.store_id OR s.table_id <> t.id THEN
            RAISE EXCEPTION 'Mã phiên đã được dùng cho bàn khác' USING ERRCODE = 'PT409';
        END IF;
        RETURN to_json(s);
    END IF;

    SELECT sm.id, sm.role, a.display_name, a.phone INTO m
    FROM public.store_members sm JOIN public.user_accounts a ON a.id = sm.user_id
    WHERE sm.store_id = t.store_id AND sm.user_id = auth.uid();
    IF FOUND THEN
        v_waiter := m.id;
        INSERT INTO public.staff_members AS x (id, store_id, name, role, phone, is_active, updated_at)
        VALUES (m.id, t.store_id, coalesce(nullif(m.display_name, ''), 'Waiter'), coalesce(nullif(m.role, ''), 'waiter'),
                m.phone, true, (extract(epoch FROM clock_timestamp()) * 1000)::bigint)
        ON CONFLICT (id) DO UPDATE
            SET name = EXCLUDED.name, role = EXCLUDED.role, phone = EXCLUDED.phone, is_active = true,
                updated_at = EXCLUDED.updated_at
            WHERE x.store_id = EXCLUDED.store_id;
    END IF;

    INSERT INTO public.ban_sessions (id, store_id, table_id, status, opened_at, total_amount, guest_count, waiter_id)
    VALUES (p_session_id, t.store_id, t.id, 'open', now(), 0, coalesce(p_guest_count, 1), v_waiter)
    RETURNING * INTO s;
    RETURN to_json(s);
END
$$;

-- A signed-in user's request writing a table's session, inside any function.
CREATE FUNCTION private.guard_session_floor_right() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public AS $$
BEGIN
    IF coalesce(current_setting('role', true), '') = 'authenticated' AND auth.uid() IS NOT NULL
       AND NOT NEW.is_takeaway AND NOT public.can_open_module(NEW.store_id, 'ban') THEN
        RAISE EXCEPTION 'Bạn không có quyền phục vụ bàn của quán này' USING ERRCODE = '42501';
    END IF;
    RETURN NEW;
END
$$;

-- A signed-in user's own REST write of a line.
CREATE FUNCTION private.guard_item_floor_right() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public AS $$
DECLARE
    v_store uuid := CASE WHEN TG_OP = 'DELETE' THEN OLD.store_id ELSE NEW.store_id END;
BEGIN
    IF current_user = 'authenticated' AND NOT public.can_open_module(v_store, 'ban') THEN
        RAISE EXCEPTION 'Bạn không có quyền phục vụ bàn của quán này' USING ERRCODE = '42501';
    END IF;
    RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
END
$$;
REVOKE ALL ON FUNCTION private.guard_session_floor_right(), private.guard_item_floor_right() FROM PUBLIC;

-- Named to run before ban_sessions_guard and ban_session_items_guard.
CREATE TRIGGER ban_sessions_floor_right BEFORE INSERT OR UPDATE ON public.ban_sessions
    FOR EACH ROW EXECUTE FUNCTION private.guard_session_floor_right();
CREATE TRIGGER ban_session_items_floor_right BEFORE INSERT OR UPDATE OR DELETE ON public.ban_session_items
    FOR EACH ROW EXECUTE FUNCTION private.guard_item_floor_right();
