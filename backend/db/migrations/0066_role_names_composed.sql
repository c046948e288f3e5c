-- A role is one name however its accents were typed: a role text, or a store role's name, written with combining
-- marks (some keyboards, pasted text) means what its composed form (NFC) means.
--
-- canonical_role(text): as before (migration 0060), on the text composed first, so "Quản lý" typed with combining
--   marks maps to "manager" (and so the owner-or-manager rule, approvals, payroll managers and the action keys).
-- can_open_module(store, module key): as before (migration 0064); the store role named like the member's role is
--   found by the composed names (the one stored composed first, when a store holds both forms).

CREATE OR REPLACE FUNCTION public.canonical_role(p_role text) RETURNS text
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog AS $$
    SELECT CASE
        WHEN r LIKE '%owner%' OR r LIKE '%chủ%' THEN 'owner'
        WHEN r LIKE '%manager%' OR r LIKE '%quản lý%' THEN 'manager'
        WHEN r LIKE '%cashier%' OR r LIKE '%thu ngân%' OR r LIKE '%quầy%' THEN 'cashier'
        WHEN r LIKE '%waiter%' OR r LIKE '%phục vụ%' OR r LIKE '%chạy bàn%' THEN 'waiter'
        WHEN r LIKE '%kitchen%' OR r LIKE '%bếp%' THEN 'kitchen'
        WHEN r LIKE '%stock%' OR r LIKE '%kho%' THEN 'stock'
        ELSE p_role
    END
    FROM (SELECT regexp_replace(lower(normalize(coalesce(p_role, ''), NFC) COLLATE "und-x-icu"), '^\s+|\s+$', '',
                                'g') AS r) s
$$;

CREATE OR REPLACE FUNCTION public.can_open_module(p_store_id uuid, p_module text) RETURNS boolean
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    v_role    text;
    v_owner   boolean;
    v_modules text;
    v_keys    jsonb;
BEGIN
    IF p_store_id IS NULL OR p_module IS NULL OR auth.uid() IS NULL THEN
        RETURN false;
    END IF;
    IF EXISTS (SELECT 1 FROM public.stores s WHERE s.id = p_store_id AND s.owner_user_id = auth.uid()) THEN
        RETURN true;
    END IF;
    SELECT m.role, m.is_owner INTO v_role, v_owner
      FROM public.store_members m
     WHERE m.store_id = p_store_id AND m.user_id = auth.uid();
    IF NOT FOUND THEN
        RETURN false;
    END IF;
    IF coalesce(v_owner, false) OR public.canonical_role(v_role) IN ('owner', 'manager') THEN
        RETURN true;
    END IF;
    IF v_role IS NULL OR v_role = '' THEN
        RETURN false;
    END IF;
    SELECT r.modules INTO v_modules
      FROM public.store_roles r
     WHERE r.store_id = p_store_id AND normalize(r.name, NFC) = normalize(v_role, NFC)
     ORDER BY r.name = normalize(v_role, NFC) DESC
     LIMIT 1;
    IF FOUND THEN
        BEGIN
            v_keys := v_modules::jsonb;
        EXCEPTION WHEN others THEN
            RETURN false;
        END;
        RETURN jsonb_typeof(v_keys) = 'array' AND v_keys ? p_module;
    END IF;
    RETURN p_module = ANY (CASE public.canonical_role(v_role)
                               WHEN 'kitchen' THEN ARRAY['pos', 'kitchen']
                               WHEN 'cashier' THEN ARRAY['pos', 'ban']
                               WHEN 'waiter' THEN ARRAY['ban', 'kitchen']
                               WHEN 'stock' THEN ARRAY['pos', 'kho']
                               ELSE ARRAY[]::text[] END);
END
$$;
