-- Payroll managers follow the one owner-or-manager rule (migration 0149: the owner flag, the store's recorded
-- owner, or a role that maps to "manager"), plus the roles exactly "accountant" and "ketoan". A role that maps to
-- "owner" without the flag is not a payroll manager.

CREATE OR REPLACE FUNCTION public.can_manage_payroll(store uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
    SELECT private.owner_or_manager(store, auth.uid())
        OR EXISTS (SELECT 1 FROM public.store_members m
                   WHERE m.store_id = store AND m.user_id = auth.uid()
                     AND public.canonical_role(m.role) IN ('accountant', 'ketoan'))
$$;
