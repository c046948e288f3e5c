-- Staff, roles and permissions of a store.
--
-- canonical_role(text): any role text to "owner", "manager", "cashier", "waiter", "kitchen" or "stock" by the
--   first keyword it contains (lower-cased, trimmed); other text comes back unchanged. Same rule as the app's.
-- can_manage_staff(store): the signed-in user is the store's owner or a member whose role maps to "manager".
-- store_members: only the owner or a manager adds, re-roles and removes members; only the owner gives a role
--   that maps to "owner" or the owner flag; the owner's own membership is never removed or demoted.
-- finance_categories: the cash book's income and expense categories.
-- store_roles: a store's named roles with their module keys (JSON text); names unique per store; written by
--   the owner and managers only.
-- staff_profiles: pay profile per member and store; read by the member and managers, written by managers.
-- staff_perm_logs: append-only log of staff and permission changes; read by managers.
-- app_settings rows "action_perms_…" and "perm_…" (a role's permissions) are written by managers only.

CREATE FUNCTION public.canonical_role(p_role text) RETURNS text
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
    FROM (SELECT regexp_replace(lower(coalesce(p_role, '') COLLATE "und-x-icu"), '^\s+|\s+$', '', 'g') AS r) s
$$;

CREATE FUNCTION public.can_manage_staff(store uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
    SELECT public.is_store_owner(store)
        OR EXISTS (SELECT 1 FROM public.store_members m
                   WHERE m.store_id = store AND m.user_id = auth.uid()
                     AND public.canonical_role(m.role) = 'manager')
$$;

-- The membership that stands for the store's owner (the flag, or the store's recorded owner).
CREATE FUNCTION private.is_owner_membership(p_store uuid, p_user uuid, p_flag boolean) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
    SELECT coalesce(p_flag, false)
        OR EXISTS (SELECT 1 FROM public.stores s WHERE s.id = p_store AND s.owner_user_id = p_user)
$$;

GRANT EXECUTE ON FUNCTION public.canonical_role(text), public.can_manage_staff(uuid)
    TO anon, authenticated, service_role;
REVOKE ALL ON FUNCTION private.is_owner_membership(uuid, uuid, boolean) FROM PUBLIC;

-- store_members: owner or manager; owner-level roles and the flag are the owner's to give.
DROP POLICY store_members_insert ON public.store_members;
DROP POLICY store_members_update ON public.store_members;
DROP POLICY store_members_delete ON public.store_members;
CREATE POLICY store_members_insert ON public.store_members FOR INSERT TO authenticated
    WITH CHECK (public.can_manage_staff(store_id)
                AND (public.is_store_owner(store_id) OR (NOT is_owner AND public.canonical_role(role) <> 'owner')));
CREATE POLICY store_members_update ON public.store_members FOR UPDATE TO authenticated
    USING (public.can_manage_staff(store_id))
    WITH CHECK (public.can_manage_staff(store_id)
                AND (public.is_store_owner(store_id) OR (NOT is_owner AND public.canonical_role(role) <> 'owner')));
CREATE POLICY store_members_delete ON public.store_members FOR DELETE TO authenticated
    USING (public.can_manage_staff(store_id));

-- Signed-in users (request role authenticated) never move a membership, demote or remove the owner's one.
-- The service key and superuser SQL are not limited here.
CREATE FUNCTION private.guard_store_member() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public AS $$
BEGIN
    IF coalesce(current_setting('role', true), '') <> 'authenticated' THEN
        RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
    END IF;
    IF TG_OP = 'DELETE' THEN
        IF private.is_owner_membership(OLD.store_id, OLD.user_id, OLD.is_owner) THEN
            RAISE EXCEPTION 'the store''s owner cannot be removed' USING ERRCODE = '42501';
        END IF;
        RETURN OLD;
    END IF;
    IF NEW.user_id <> OLD.user_id OR NEW.store_id <> OLD.store_id THEN
        RAISE EXCEPTION 'a membership cannot be moved' USING ERRCODE = '42501';
    END IF;
    IF private.is_owner_membership(OLD.store_id, OLD.user_id, OLD.is_owner)
       AND (NEW.is_owner IS DISTINCT FROM OLD.is_owner
            OR (NEW.role IS DISTINCT FROM OLD.role AND public.canonical_role(NEW.role) <> 'owner')) THEN
        RAISE EXCEPTION 'the store''s owner cannot be demoted' USING ERRCODE = '42501';
    END IF;
    RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION private.guard_store_member() FROM PUBLIC;
CREATE TRIGGER store_members_guard BEFORE UPDATE OR DELETE ON public.store_members
    FOR EACH ROW EXECUTE FUNCTION private.guard_store_member();

-- Cash book categories.
CREATE TABLE public.finance_categories (
    id         uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    store_id   uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    name       text NOT NULL,
    type       text NOT NULL CHECK (type IN ('income', 'expense')),
    icon       text,
    is_system  boolean NOT NULL DEFAULT false,
    created_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX finance_categories_store_idx ON public.finance_categories (store_id);
SELECT private.secure_store_table('public.finance_categories');

-- Store roles.
CREATE TABLE public.store_roles (
    id         uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    store_id   uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    name       text NOT NULL CHECK (btrim(name) <> ''),
    icon       text DEFAULT 'badge',
    color      text DEFAULT '#1C2151',
    modules    text,
    sort_order integer NOT NULL DEFAULT 0,
    created_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT store_roles_store_name_key UNIQUE (store_id, name)
);
SELECT private.secure_store_table('public.store_roles');
CREATE POLICY managers_insert ON public.store_roles AS RESTRICTIVE FOR INSERT TO authenticated
    WITH CHECK (public.can_manage_staff(store_id));
CREATE POLICY managers_update ON public.store_roles AS RESTRICTIVE FOR UPDATE TO authenticated
    USING (public.can_manage_staff(store_id)) WITH CHECK (public.can_manage_staff(store_id));
CREATE POLICY managers_delete ON public.store_roles AS RESTRICTIVE FOR DELETE TO authenticated
    USING (public.can_manage_staff(store_id));

-- Pay profiles.
CREATE TABLE public.staff_profiles (
    id          uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    user_id     uuid NOT NULL REFERENCES public.user_accounts (id) ON DELETE CASCADE,
    store_id    uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    hourly_rate numeric NOT NULL DEFAULT 0,
    base_salary numeric NOT NULL DEFAULT 0,
    job_desc    text NOT NULL DEFAULT '',
    start_date  date,
    created_at  timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT staff_profiles_user_store_key UNIQUE (user_id, store_id)
);
CREATE INDEX staff_profiles_store_idx ON public.staff_profiles (store_id);
SELECT private.secure_store_table('public.staff_profiles');
CREATE POLICY own_or_managers_select ON public.staff_profiles AS RESTRICTIVE FOR SELECT TO authenticated
    USING (user_id = (SELECT auth.uid()) OR public.can_manage_staff(store_id));
CREATE POLICY managers_insert ON public.staff_profiles AS RESTRICTIVE FOR INSERT TO authenticated
    WITH CHECK (public.can_manage_staff(store_id));
CREATE POLICY managers_update ON public.staff_profiles AS RESTRICTIVE FOR UPDATE TO authenticated
    USING (public.can_manage_staff(store_id)) WITH CHECK (public.can_manage_staff(store_id));
CREATE POLICY managers_delete ON public.staff_profiles AS RESTRICTIVE FOR DELETE TO authenticated
    USING (public.can_manage_staff(store_id));

-- Permission log: appended by members (as themselves or as "system"), read by managers, never changed.
CREATE TABLE public.staff_perm_logs (
    id          uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    store_id    uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    by_user     text,
    target_user text,
    action      text NOT NULL,
    detail      text,
    created_at  timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX staff_perm_logs_store_idx ON public.staff_perm_logs (store_id, created_at);
SELECT private.secure_store_table('public.staff_perm_logs');
DROP POLICY member_update ON public.staff_perm_logs;
DROP POLICY member_delete ON public.staff_perm_logs;
REVOKE UPDATE, DELETE ON public.staff_perm_logs FROM authenticated;
CREATE POLICY managers_select ON public.staff_perm_logs AS RESTRICTIVE FOR SELECT TO authenticated
    USING (public.can_manage_staff(store_id));
CREATE POLICY self_insert ON public.staff_perm_logs AS RESTRICTIVE FOR INSERT TO authenticated
    WITH CHECK (by_user = (SELECT auth.uid())::text OR by_user = 'system');

-- A role's stored permissions are the owner's and managers' to write.
CREATE POLICY role_perms_insert ON public.app_settings AS RESTRICTIVE FOR INSERT TO authenticated
    WITH CHECK (NOT (key LIKE 'action\_perms\_%' OR key LIKE 'perm\_%') OR public.can_manage_staff(store_id));
CREATE POLICY role_perms_update ON public.app_settings AS RESTRICTIVE FOR UPDATE TO authenticated
    USING (NOT (key LIKE 'action\_perms\_%' OR key LIKE 'perm\_%') OR public.can_manage_staff(store_id))
    WITH CHECK (NOT (key LIKE 'action\_perms\_%' OR key LIKE 'perm\_%') OR public.can_manage_staff(store_id));
CREATE POLICY role_perms_delete ON public.app_settings AS RESTRICTIVE FOR DELETE TO authenticated
    USING (NOT (key LIKE 'action\_perms\_%' OR key LIKE 'perm\_%') OR public.can_manage_staff(store_id));

-- The account with this phone (as normalised by the app), for the owner or a manager of the store adding a
-- member: {id, display_name, phone}, or null when no account has it.
CREATE FUNCTION public.find_account_for_store(p_store_id uuid, p_phone text) RETURNS json
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    acct public.user_accounts%ROWTYPE;
BEGIN
    IF p_store_id IS NULL OR NOT public.can_manage_staff(p_store_id) THEN
        RAISE EXCEPTION 'only the store''s owner or a manager may add members' USING ERRCODE = '42501';
    END IF;
    SELECT * INTO acct FROM public.user_accounts WHERE phone = p_phone;
    IF NOT FOUND THEN
        RETURN NULL;
    END IF;
    RETURN json_build_object('id', acct.id, 'display_name', acct.display_name, 'phone', acct.phone);
END
$$;
REVOKE ALL ON FUNCTION public.find_account_for_store(uuid, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.find_account_for_store(uuid, text) TO authenticated, service_role;
