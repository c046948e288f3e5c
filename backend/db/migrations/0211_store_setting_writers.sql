-- Who may write each store setting (app_settings), for signed-in users' own requests (current_user
-- "authenticated"; the back end's functions that write settings check their callers themselves):
--   "shop_name", "app_pin", "pin_enabled", "recovery_email": every member (the settings page and the PIN screens
--     are every member's);
--   "action_perms_…", "perm_…", "attendance_…": the owner and managers, by their own policies (migrations 0060,
--     0180);
--   "vl_bill_template_cashier", "vl_kitchen_ticket_template_…", "vl_station_printers_global": members who may
--     open the printing module (can_open_module(store, 'bill_printer'));
--   "module_config_v2": the owner (the owner flag or the store's recorded owner). Another member's device may
--     only add the always-on modules (pos, chamcong, tinhluong, log_viewer) to the list, as its first read of the
--     modules does: a new list of those alone, or the stored list with some of them appended;
--   every other key ("loyalty_rate", "loyalty_redeem_rate", "stamp_threshold", "drive_folder_id", "shop_address",
--     …, keys nothing in the application writes): the owner and managers (private.owner_or_manager).
-- A delete is a write of its key. Refusals are 403 (42501) with a Vietnamese message; nothing is written.
-- change_active_module(store, key, active): the owner only.

CREATE FUNCTION private.guard_store_setting() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public AS $$
DECLARE
    v_always constant text[] := ARRAY['pos', 'chamcong', 'tinhluong', 'log_viewer'];
    v_rows public.app_settings[];
    r public.app_settings;
    v_old jsonb;
    v_new jsonb;
    v_stored text;
BEGIN
    IF current_user <> 'authenticated' THEN
        RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
    END IF;
    v_rows := CASE TG_OP WHEN 'INSERT' THEN ARRAY[NEW] WHEN 'DELETE' THEN ARRAY[OLD] ELSE ARRAY[OLD, NEW] END;
    FOREACH r IN ARRAY v_rows LOOP
        IF r.key IN ('shop_name', 'app_pin', 'pin_enabled', 'recovery_email')
           OR r.key LIKE 'action\_perms\_%' OR r.key LIKE 'perm\_%' OR r.key LIKE 'attendance\_%' THEN
            CONTINUE;
        ELSIF r.key IN ('vl_bill_template_cashier', 'vl_station_printers_global')
              OR r.key LIKE 'vl\_kitchen\_ticket\_template\_%' THEN
            IF NOT public.can_open_module(r.store_id, 'bill_printer') THEN
                RAISE EXCEPTION 'Bạn không có quyền sửa mẫu in hoặc máy in của quán này.' USING ERRCODE = '42501';
            END IF;
        ELSIF r.key = 'module_config_v2' THEN
            IF public.is_store_owner(r.store_id) THEN
                CONTINUE;
            END IF;
            -- The always-on modules added by a device's first read: the new list keeps every stored key.
            -- An upsert's insert is checked against the stored list it would update.
            v_old := NULL;
            v_new := NULL;
            IF TG_OP <> 'DELETE' AND NEW.key = 'module_config_v2'
               AND (TG_OP = 'INSERT' OR (OLD.key = 'module_config_v2' AND OLD.store_id = NEW.store_id)) THEN
                IF TG_OP = 'INSERT' THEN
                    SELECT s.value INTO v_stored FROM public.app_settings s
                    WHERE s.store_id = NEW.store_id AND s.key = 'module_config_v2';
                ELSE
                    v_stored := OLD.value;
                END IF;
                BEGIN
                    v_new := NEW.value::jsonb;
                    v_old := coalesce(v_stored, '[]')::jsonb;
                EXCEPTION WHEN others THEN
                    v_new := NULL;
                END;
            END IF;
            IF v_new IS NULL OR jsonb_typeof(v_new) <> 'array' OR jsonb_typeof(v_old) <> 'array' THEN
                v_new := NULL;
            ELSIF EXISTS (SELECT 1 FROM jsonb_array_elements(v_new) e WHERE jsonb_typeof(e) <> 'string')
                  OR NOT v_new @> v_old
                  OR EXISTS (SELECT 1 FROM jsonb_array_elements_text(v_new) k
                             WHERE NOT v_old ? k AND k <> ALL (v_always)) THEN
                v_new := NULL;
            END IF;
            IF v_new IS NULL THEN
                RAISE EXCEPTION 'Chỉ chủ quán mới bật hoặc tắt module của quán.' USING ERRCODE = '42501';
            END IF;
            EXIT;
        ELSIF NOT public.can_manage_staff(r.store_id) THEN
            RAISE EXCEPTION 'Chỉ chủ quán hoặc quản lý được thay đổi cài đặt này của quán.' USING ERRCODE = '42501';
        END IF;
    END LOOP;
    RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
END
$$;
REVOKE ALL ON FUNCTION private.guard_store_setting() FROM PUBLIC;

CREATE TRIGGER app_settings_writers BEFORE INSERT OR UPDATE OR DELETE ON public.app_settings
    FOR EACH ROW EXECUTE FUNCTION private.guard_store_setting();

CREATE OR REPLACE FUNCTION public.change_active_module(p_store_id uuid, p_key text, p_active boolean)
RETURNS text
LANGUAGE plpgsql VOLATILE SECURITY INVOKER SET search_path = pg_catalog, public AS $$
DECLARE
    current_value text;
    list jsonb;
    result text;
BEGIN
    IF p_store_id IS NULL OR p_key IS NULL OR p_active IS NULL THEN
        RAISE EXCEPTION 'store, key and flag are required' USING ERRCODE = '22004';
    END IF;
    IF NOT public.is_store_owner(p_store_id) THEN
        RAISE EXCEPTION 'Chỉ chủ quán mới bật hoặc tắt module của quán.' USING ERRCODE = '42501';
    END IF;
    INSERT INTO public.app_settings (store_id, key, value) VALUES (p_store_id, 'module_config_v2', '[]')
    ON CONFLICT (store_id, key) DO NOTHING;
    SELECT s.value INTO current_value FROM public.app_settings s
    WHERE s.store_id = p_store_id AND s.key = 'module_config_v2' FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'store settings not reachable' USING ERRCODE = '42501';
    END IF;
    BEGIN
        list := coalesce(current_value, '[]')::jsonb;
    EXCEPTION WHEN invalid_text_representation THEN
        RAISE EXCEPTION 'stored module list is not a JSON list' USING ERRCODE = '22023';
    END;
    IF jsonb_typeof(list) <> 'array'
       OR EXISTS (SELECT 1 FROM jsonb_array_elements(list) e WHERE jsonb_typeof(e) <> 'string') THEN
        RAISE EXCEPTION 'stored module list is not a JSON list of texts' USING ERRCODE = '22023';
    END IF;
    IF p_active THEN
        IF NOT list ? p_key THEN
            list := list || jsonb_build_array(p_key);
        END IF;
    ELSE
        list := list - p_key;
    END IF;
    SELECT '[' || coalesce(string_agg(to_json(e.value #>> '{}')::text, ',' ORDER BY e.ord), '') || ']'
    INTO result
    FROM jsonb_array_elements(list) WITH ORDINALITY AS e(value, ord);
    UPDATE public.app_settings SET value = result WHERE store_id = p_store_id AND key = 'module_config_v2';
    RETURN result;
END
$$;
