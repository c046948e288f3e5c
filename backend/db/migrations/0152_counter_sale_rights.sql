-- complete_counter_sale runs as its owner (security definer), so it may call what signed-in users may not:
-- book_finance_record (the sale's income) and wallet_spend (a wallet payment). It checks the caller's membership
-- first and filters every row it reads or writes by the sale's store; the orders trigger still checks the
-- caller's "pos.checkout" right (auth.uid() is the caller's). Any later redefinition must keep SECURITY DEFINER.

ALTER FUNCTION public.complete_counter_sale(uuid, uuid, jsonb, uuid, uuid, numeric, text, text, numeric, date,
                                            timestamptz) SECURITY DEFINER;

-- The action keys follow the one owner-or-manager rule (migration 0149): the owner flag or a role that maps to
-- "manager" holds every key; a role that maps to "owner" without the flag has its stored list or word defaults.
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
