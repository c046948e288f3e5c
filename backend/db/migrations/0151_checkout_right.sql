-- The "pos.checkout" right, checked where a sale is written.
--
-- private.has_action_perm(store, key): the signed-in user holds the action key in the store, by the app's rule:
--   the owner and a member whose role maps to "owner" or "manager" hold every key; otherwise the role's stored
--   list ("action_perms_<role>" in app_settings, a JSON array; unreadable: no key) if there is one, else the
--   defaults guessed from the role's words (cashier: discount, history, checkout; manager words: every key;
--   stock words: the stock quantity). A role that maps to "cashier" always holds "pos.checkout".
-- orders: a sale inserted for a signed-in user (both checkout functions) needs "pos.checkout" in its store;
--   refused with 42501 (403) "Bạn không có quyền \"Thanh toán\".". Inserts without a user are not checked.
-- can_manage_floor(store) is the same rule for "ban.manage_structure".

CREATE FUNCTION private.has_action_perm(p_store_id uuid, p_key text) RETURNS boolean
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
    IF public.is_store_owner(p_store_id) THEN
        RETURN true;
    END IF;
    SELECT m.role INTO v_role FROM public.store_members m WHERE m.store_id = p_store_id AND m.user_id = auth.uid();
    IF NOT FOUND OR coalesce(v_role, '') = '' THEN
        RETURN false;
    END IF;
    v_canon := public.canonical_role(v_role);
    IF v_canon IN ('owner', 'manager') THEN
        RETURN true;
    END IF;
    SELECT s.value INTO v_value FROM public.app_settings s
    WHERE s.store_id = p_store_id AND s.key = 'action_perms_' || v_role;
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
REVOKE ALL ON FUNCTION private.has_action_perm(uuid, text) FROM PUBLIC;

CREATE OR REPLACE FUNCTION public.can_manage_floor(store uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
    SELECT private.has_action_perm(store, 'ban.manage_structure')
$$;

CREATE FUNCTION private.guard_sale_permission() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public AS $$
BEGIN
    IF auth.uid() IS NOT NULL AND NOT private.has_action_perm(NEW.store_id, 'pos.checkout') THEN
        RAISE EXCEPTION 'Bạn không có quyền "Thanh toán".' USING ERRCODE = '42501';
    END IF;
    RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION private.guard_sale_permission() FROM PUBLIC;

CREATE TRIGGER orders_guard_permission BEFORE INSERT ON public.orders
    FOR EACH ROW EXECUTE FUNCTION private.guard_sale_permission();
