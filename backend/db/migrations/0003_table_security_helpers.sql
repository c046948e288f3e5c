-- One-line security for tables owned by a store, and for child tables reached through their parent.
--
--   SELECT private.secure_store_table('public.products');
--   SELECT private.secure_child_table('public.product_topping_links', 'public.products', 'product_id');
--
-- Each enables and forces row-level security, creates policies so that a signed-in user reaches only the rows
-- of stores they are a member of (select, insert, update, delete; inserts and updates cannot move a row into a
-- store they are not a member of), grants the table to authenticated (nothing to anon; service_role has
-- everything and bypasses RLS) and attaches the change trigger that feeds realtime. Calling again is harmless.
-- The x-store-id header scopes but never grants: when a request carries it, reads see only that store's rows
-- (and only if the user is its member); writes are decided by membership alone, so a client can still write the
-- first rows of a store it has just created before it switches its header. Child tables check their parent
-- through the parent's own policies, so the parent's read scope applies to them in every command.
-- Realtime sends no headers, so its checks see membership alone.

CREATE OR REPLACE FUNCTION private.grant_table_to_members(tbl regclass) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    seq regclass;
BEGIN
    EXECUTE format('REVOKE ALL ON %s FROM PUBLIC, anon, authenticated', tbl);
    EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON %s TO authenticated', tbl);
    EXECUTE format('GRANT ALL ON %s TO service_role', tbl);
    FOR seq IN
        SELECT d.objid::regclass
        FROM pg_depend d JOIN pg_class c ON c.oid = d.objid AND c.relkind = 'S'
        WHERE d.refobjid = tbl AND d.deptype IN ('a', 'i')
    LOOP
        EXECUTE format('GRANT USAGE, SELECT ON SEQUENCE %s TO authenticated, service_role', seq);
    END LOOP;
END
$$;

CREATE OR REPLACE FUNCTION private.apply_member_policies(tbl regclass, scope text, read_scope text) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    EXECUTE format('ALTER TABLE %s ENABLE ROW LEVEL SECURITY', tbl);
    EXECUTE format('ALTER TABLE %s FORCE ROW LEVEL SECURITY', tbl);
    EXECUTE format('DROP POLICY IF EXISTS member_select ON %s', tbl);
    EXECUTE format('DROP POLICY IF EXISTS member_insert ON %s', tbl);
    EXECUTE format('DROP POLICY IF EXISTS member_update ON %s', tbl);
    EXECUTE format('DROP POLICY IF EXISTS member_delete ON %s', tbl);
    EXECUTE format('CREATE POLICY member_select ON %s FOR SELECT TO authenticated USING (%s)', tbl, read_scope);
    EXECUTE format('CREATE POLICY member_insert ON %s FOR INSERT TO authenticated WITH CHECK (%s)', tbl, scope);
    EXECUTE format('CREATE POLICY member_update ON %s FOR UPDATE TO authenticated USING (%s) WITH CHECK (%s)',
                   tbl, scope, scope);
    EXECUTE format('CREATE POLICY member_delete ON %s FOR DELETE TO authenticated USING (%s)', tbl, scope);
    PERFORM private.grant_table_to_members(tbl);
    PERFORM private.track_changes(tbl);
END
$$;

CREATE OR REPLACE FUNCTION private.secure_store_table(tbl regclass, store_column name DEFAULT 'store_id')
RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    rel name := (SELECT relname FROM pg_class WHERE oid = tbl);
BEGIN
    IF NOT EXISTS (SELECT FROM pg_attribute WHERE attrelid = tbl AND attname = store_column AND NOT attisdropped) THEN
        RAISE EXCEPTION 'secure_store_table: % has no column %', tbl, store_column;
    END IF;
    PERFORM private.apply_member_policies(tbl,
        format('%I.%I = ANY ((SELECT public.member_store_ids())::uuid[])', rel, store_column),
        format('%1$I.%2$I = ANY ((SELECT public.member_store_ids())::uuid[])'
               ' AND ((SELECT public.request_store_id()) IS NULL OR %1$I.%2$I::text = (SELECT public.request_store_id()))',
               rel, store_column));
END
$$;

CREATE OR REPLACE FUNCTION private.secure_child_table(tbl regclass, parent regclass, fk_column name,
                                                      parent_store_column name DEFAULT 'store_id')
RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    rel       name := (SELECT relname FROM pg_class WHERE oid = tbl);
    parent_pk name;
    scope     text;
BEGIN
    SELECT a.attname INTO parent_pk
    FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = i.indkey[0]
    WHERE i.indrelid = parent AND i.indisprimary AND i.indnatts = 1;
    IF parent_pk IS NULL THEN
        RAISE EXCEPTION 'secure_child_table: % needs a one-column primary key', parent;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_attribute WHERE attrelid = tbl AND attname = fk_column AND NOT attisdropped) THEN
        RAISE EXCEPTION 'secure_child_table: % has no column %', tbl, fk_column;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_attribute WHERE attrelid = parent AND attname = parent_store_column
                   AND NOT attisdropped) THEN
        RAISE EXCEPTION 'secure_child_table: % has no column %', parent, parent_store_column;
    END IF;
    -- The parent's own policies apply inside the subquery, so its header scope carries over to the children.
    scope := format('EXISTS (SELECT 1 FROM %s p WHERE p.%I = %I.%I AND p.%I = ANY ((SELECT public.member_store_ids())::uuid[]))',
                    parent, parent_pk, rel, fk_column, parent_store_column);
    PERFORM private.apply_member_policies(tbl, scope, scope);
END
$$;

REVOKE ALL ON FUNCTION private.grant_table_to_members(regclass), private.apply_member_policies(regclass, text, text),
    private.secure_store_table(regclass, name), private.secure_child_table(regclass, regclass, name, name)
    FROM PUBLIC;
