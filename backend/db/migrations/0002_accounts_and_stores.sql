-- Accounts, stores and memberships, and the membership test every store policy is built on.
--
-- user_accounts: one row per person; password_hash and quick_pin are readable by no client role (only the
--   other columns are granted). Sign-up, login and PIN checks come as SECURITY DEFINER functions later.
-- stores: a unique store code; visible to its members and its owner.
-- store_members: one membership per user and store; visible to the members of the same store; the store's
--   owner manages them. Changes feed realtime.
-- public.member_store_ids() / public.is_store_member(store): the stores of the signed-in user (auth.uid()).

CREATE TABLE public.user_accounts (
    id            uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    phone         text NOT NULL UNIQUE,
    password_hash text,
    display_name  text,
    quick_pin     text,
    created_at    timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE public.stores (
    id            uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    name          text NOT NULL,
    store_code    text NOT NULL UNIQUE,
    status        text DEFAULT 'active',
    owner_user_id uuid REFERENCES public.user_accounts (id),
    created_at    timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE public.store_members (
    id              uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    user_id         uuid NOT NULL REFERENCES public.user_accounts (id) ON DELETE CASCADE,
    store_id        uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    role            text NOT NULL DEFAULT 'waiter',
    is_owner        boolean NOT NULL DEFAULT false,
    shift_config_id uuid,
    created_at      timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT store_members_user_store_key UNIQUE (user_id, store_id)
);
CREATE INDEX store_members_store_id_idx ON public.store_members (store_id);

-- Membership helpers. SECURITY DEFINER so policies can ask them without recursing into store_members' own
-- policy; both answer only about the signed-in user, so exposing them is harmless.
CREATE FUNCTION public.member_store_ids() RETURNS uuid[]
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
    SELECT coalesce(array_agg(m.store_id), '{}')
    FROM public.store_members m
    WHERE m.user_id = auth.uid()
$$;

CREATE FUNCTION public.is_store_member(store uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
    SELECT EXISTS (SELECT 1 FROM public.store_members m WHERE m.store_id = store AND m.user_id = auth.uid())
$$;

CREATE FUNCTION public.is_store_owner(store uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
    SELECT EXISTS (SELECT 1 FROM public.stores s WHERE s.id = store AND s.owner_user_id = auth.uid())
        OR EXISTS (SELECT 1 FROM public.store_members m
                   WHERE m.store_id = store AND m.user_id = auth.uid() AND m.is_owner)
$$;

-- The x-store-id header of the current request, or null. It names the client's current store; it grants nothing.
CREATE FUNCTION public.request_store_id() RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT nullif(nullif(current_setting('request.headers', true), '')::json ->> 'x-store-id', '')
$$;

GRANT EXECUTE ON FUNCTION public.member_store_ids(), public.is_store_member(uuid), public.is_store_owner(uuid),
    public.request_store_id() TO anon, authenticated, service_role;

-- user_accounts
ALTER TABLE public.user_accounts ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.user_accounts FORCE ROW LEVEL SECURITY;
REVOKE ALL ON public.user_accounts FROM PUBLIC, anon, authenticated;
GRANT SELECT (id, phone, display_name, created_at) ON public.user_accounts TO authenticated;
CREATE POLICY user_accounts_select ON public.user_accounts FOR SELECT TO authenticated
    USING (id = (SELECT auth.uid())
           OR id IN (SELECT m.user_id FROM public.store_members m
                     WHERE m.store_id = ANY ((SELECT public.member_store_ids())::uuid[])));

-- stores
ALTER TABLE public.stores ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.stores FORCE ROW LEVEL SECURITY;
REVOKE ALL ON public.stores FROM PUBLIC, anon, authenticated;
GRANT SELECT, INSERT, UPDATE ON public.stores TO authenticated;
CREATE POLICY stores_select ON public.stores FOR SELECT TO authenticated
    USING (id = ANY ((SELECT public.member_store_ids())::uuid[]) OR owner_user_id = (SELECT auth.uid()));
CREATE POLICY stores_insert ON public.stores FOR INSERT TO authenticated
    WITH CHECK (owner_user_id = (SELECT auth.uid()));
CREATE POLICY stores_update ON public.stores FOR UPDATE TO authenticated
    USING (public.is_store_owner(id)) WITH CHECK (public.is_store_owner(id));

-- store_members: RLS enabled but not forced, so the SECURITY DEFINER helpers above (run as the owner) read
-- the table without applying its policies to themselves.
ALTER TABLE public.store_members ENABLE ROW LEVEL SECURITY;
REVOKE ALL ON public.store_members FROM PUBLIC, anon, authenticated;
GRANT SELECT, INSERT, UPDATE, DELETE ON public.store_members TO authenticated;
CREATE POLICY store_members_select ON public.store_members FOR SELECT TO authenticated
    USING (store_id = ANY ((SELECT public.member_store_ids())::uuid[]));
-- The creator of a store enters as its owner; the store's owner manages every membership of the store.
CREATE POLICY store_members_insert ON public.store_members FOR INSERT TO authenticated
    WITH CHECK (public.is_store_owner(store_id));
CREATE POLICY store_members_update ON public.store_members FOR UPDATE TO authenticated
    USING (public.is_store_owner(store_id)) WITH CHECK (public.is_store_owner(store_id));
CREATE POLICY store_members_delete ON public.store_members FOR DELETE TO authenticated
    USING (public.is_store_owner(store_id));

SELECT private.track_changes('public.store_members');
