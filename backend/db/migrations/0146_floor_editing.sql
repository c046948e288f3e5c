-- Editing the floor and the unsent lines of a table.
--
-- can_manage_floor(store): the signed-in user may change the store's zones and tables ("ban.manage_structure"):
--   the owner, a member whose role maps to "owner" or "manager", or a member whose role's stored action keys
--   ("action_perms_<role>" in app_settings) hold the key; without a stored list, roles naming a manager
--   ("quản lý", "manager", "trưởng", "giám sát"). Same rule as the app's permission cell.
-- ban_zones, ban_dining_tables: a signed-in user's own writes (not those of the back end's functions) need
--   can_manage_floor; a zone or table is not hidden (is_active off: the app's removal) while the table, or one of
--   the zone's tables, has an open session.
-- change_session_item_qty(item, delta): under the session's lock, the whole part of an unsent line's quantity
--   plus 1 or minus 1; a line that comes to 0 is removed. Taps made on several devices, or before a list reloads,
--   all count. A line sent meanwhile is refused.

CREATE FUNCTION public.can_manage_floor(store uuid) RETURNS boolean
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    v_role text;
    v_value text;
    v_keys jsonb;
BEGIN
    IF store IS NULL THEN
        RETURN false;
    END IF;
    IF public.is_store_owner(store) THEN
        RETURN true;
    END IF;
    SELECT m.role INTO v_role FROM public.store_members m WHERE m.store_id = store AND m.user_id = auth.uid();
    IF NOT FOUND OR coalesce(v_role, '') = '' THEN
        RETURN false;
    END IF;
    IF public.canonical_role(v_role) IN ('owner', 'manager') THEN
        RETURN true;
    END IF;
    SELECT s.value INTO v_value FROM public.app_settings s WHERE s.store_id = store AND s.key = 'action_perms_' || v_role;
    IF NOT FOUND THEN
        RETURN regexp_replace(lower(v_role COLLATE "und-x-icu"), '^\s+|\s+$', '', 'g')
               ~ '(quản lý|manager|trưởng|giám sát)';
    END IF;
    BEGIN
        v_keys := v_value::jsonb;
    EXCEPTION WHEN others THEN
        RETURN false;
    END;
    RETURN jsonb_typeof(v_keys) = 'array' AND v_keys ? 'ban.manage_structure';
END
$$;
GRANT EXECUTE ON FUNCTION public.can_manage_floor(uuid) TO authenticated, service_role;

-- A signed-in user's direct writes (current_user is "authenticated" only outside the back end's functions).
CREATE FUNCTION private.guard_floor_permission() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public AS $$
BEGIN
    IF current_user = 'authenticated'
       AND NOT public.can_manage_floor(CASE WHEN TG_OP = 'DELETE' THEN OLD.store_id ELSE NEW.store_id END) THEN
        RAISE EXCEPTION 'Bạn không có quyền sửa khu vực và bàn' USING ERRCODE = '42501';
    END IF;
    RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
END
$$;

-- Hiding a zone or a table that still has guests. The tables are locked first, so an
-- opening of one of them (open_table_session locks the table) waits for this change or is waited for.
CREATE FUNCTION private.guard_floor_removal() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    v_tables uuid[];
BEGIN
    IF NOT (OLD.is_active AND NOT NEW.is_active) THEN
        RETURN NEW;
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
    RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION private.guard_floor_permission(), private.guard_floor_removal() FROM PUBLIC;

CREATE TRIGGER ban_zones_guard_permission BEFORE INSERT OR UPDATE OR DELETE ON public.ban_zones
    FOR EACH ROW EXECUTE FUNCTION private.guard_floor_permission();
CREATE TRIGGER ban_zones_guard_removal BEFORE UPDATE OF is_active ON public.ban_zones
    FOR EACH ROW EXECUTE FUNCTION private.guard_floor_removal();
CREATE TRIGGER ban_dining_tables_guard_permission BEFORE INSERT OR UPDATE OR DELETE ON public.ban_dining_tables
    FOR EACH ROW EXECUTE FUNCTION private.guard_floor_permission();
CREATE TRIGGER ban_dining_tables_guard_removal BEFORE UPDATE OF is_active ON public.ban_dining_tables
    FOR EACH ROW EXECUTE FUNCTION private.guard_floor_removal();

CREATE FUNCTION public.change_session_item_qty(p_item_id uuid, p_delta integer)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    i public.ban_session_items%ROWTYPE;
    s public.ban_sessions%ROWTYPE;
    v_quantity numeric;
BEGIN
    IF p_item_id IS NULL OR p_delta IS NULL OR p_delta NOT IN (-1, 1) THEN
        RAISE EXCEPTION 'Thay đổi số lượng không hợp lệ' USING ERRCODE = '22023';
    END IF;
    SELECT * INTO i FROM public.ban_session_items WHERE id = p_item_id;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Không tìm thấy món' USING ERRCODE = 'PT404';
    END IF;
    s := private.lock_session(i.session_id);
    IF s.status <> 'open' THEN
        RAISE EXCEPTION 'Bàn này không còn mở' USING ERRCODE = 'PT409';
    END IF;
    SELECT * INTO i FROM public.ban_session_items WHERE id = p_item_id FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Không tìm thấy món' USING ERRCODE = 'PT404';
    END IF;
    IF i.kitchen_status IS NOT NULL AND i.kitchen_status NOT IN ('chua_gui', 'pending') THEN
        RAISE EXCEPTION 'Món đã gửi bếp, không đổi được số lượng' USING ERRCODE = 'PT409';
    END IF;
    v_quantity := trunc(i.quantity) + p_delta;
    IF v_quantity <= 0 THEN
        DELETE FROM public.ban_session_items WHERE id = i.id;
        RETURN json_build_object('id', i.id, 'quantity', 0, 'removed', true);
    END IF;
    UPDATE public.ban_session_items
       SET quantity = v_quantity, subtotal = trim_scale(coalesce(unit_price, price, 0) * v_quantity)
     WHERE id = i.id;
    RETURN json_build_object('id', i.id, 'quantity', v_quantity, 'removed', false);
END
$$;
REVOKE ALL ON FUNCTION public.change_session_item_qty(uuid, integer) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.change_session_item_qty(uuid, integer) TO authenticated, service_role;
