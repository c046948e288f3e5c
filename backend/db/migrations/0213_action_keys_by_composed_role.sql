-- The action keys of a role follow its name however its accents were typed: "action_perms_<role>" written with the
-- role's accents as combining marks (some keyboards, pasted text), or the member's role text so written, is the
-- same role's list.
--
-- private.has_action_perm(store, key): as before (migration 0152); the stored list is the row whose key, composed
--   (NFC), is "action_perms_" and the composed role (the one stored composed first, when a store holds both
--   forms), and without a stored list the role's words are found in the composed role. So the floor's right
--   (can_manage_floor) and the checkout's follow too.

CREATE OR REPLACE FUNCTION private.has_action_perm(p_store_id uuid, p_key text) RETURNS boolean
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    v_role text;
    v_canon text;
    v_words text;
    v_value text;
    v_keys jsonb;
BEGIN
    IF p_store_id IS NULL OR p_key IS NULL OR auth.uid() IS NULL THEN
        RETURN false;
    END IF;
    IF private.owner_or_manager(p_store_id, auth.uid()) THEN
        RETURN true;
    END IF;
    SELECT m.role INTO v_role FROM public.store_members m WHERE m.store_id = p_store_id AND m.user_id = auth.uid();
    IF NOT FOUND OR coalesce(v_role, '') = '' THEN
        RETURN false;
    END IF;
    v_canon := public.canonical_role(v_role);
    v_role := normalize(v_role, NFC);
    SELECT s.value INTO v_value FROM public.app_settings s
     WHERE s.store_id = p_store_id AND s.key LIKE 'action\_perms\_%'
       AND normalize(s.key, NFC) = 'action_perms_' || v_role
     ORDER BY s.key = 'action_perms_' || v_role DESC
     LIMIT 1;
    IF NOT FOUND THEN
        v_words := regexp_replace(lower(v_role COLLATE "und-x-icu"), '^\s+|\s+$', '', 'g');
        IF v_words ~ '(thu ngân|cashier|quầy)' THEN
            RETURN p_key IN ('pos.apply_discount', 'pos.view_history', 'pos.checkout');
        ELSIF v_words ~ '(quản lý|manager|trưởng|giám sát)' THEN
            RETURN p_key IN ('pos.cancel_bill', 'pos.apply_discount', 'pos.edit_price', 'pos.view_history',
                             'pos.checkout', 'ban.manage_structure', 'kho.edit_quantity', 'kho.delete_item',
                             'finance.view_all', 'report.view');
        ELSIF v_words ~ '(kho|stock|tồn kho)' THEN
            RETURN p_key = 'kho.edit_quantity';
        END IF;
        RETURN false;
    END IF;
    BEGIN
        v_keys := v_value::jsonb;
    EXCEPTION WHEN others THEN
        RETURN false;
    END;
    IF v_keys IS NULL OR jsonb_typeof(v_keys) <> 'array' THEN
        RETURN false;
    END IF;
    RETURN v_keys ? p_key OR (v_canon = 'cashier' AND p_key = 'pos.checkout');
END
$$;
