-- can_open_module(store, module key): whether the signed-in user may open a module of the store, by the same rule
-- the device uses for its tabs. The store's owner, a membership with the owner flag, or a role that maps to
-- "owner" or "manager": every module. Otherwise the store role named exactly like the member's role gives its
-- modules (JSON text; unreadable text gives none); a role the store does not define gives the built-in modules of
-- its canonical role (kitchen: pos, kitchen; cashier: pos, ban; waiter: ban, kitchen; stock: pos, kho).
-- Not a member: false.

CREATE FUNCTION public.can_open_module(p_store_id uuid, p_module text) RETURNS boolean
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
     WHERE r.store_id = p_store_id AND r.name = v_role;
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

REVOKE ALL ON FUNCTION public.can_open_module(uuid, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.can_open_module(uuid, text) TO authenticated, service_role;
