-- A row never leaves its store. Membership of the store a row ends up in is not enough (anyone may open a store of
-- their own), so a client's write may not change a row's store column, nor point a reference at a row of another
-- store: 42501 "Không thể chuyển dữ liệu sang quán khác.", nothing written.
--
-- private.keep_row_in_store() is the one trigger function; private.keep_rows_in_store(tbl [, store column]) attaches
-- it from the catalog:
--   - the store column: the one given, else the one the table's trigger already names, else the column of a
--     one-column foreign key to public.stores, else "store_id";
--   - the references: every foreign key that does not include the store column and leads to a store-owned table
--     (one with a store column, or a child reaching one through its own foreign keys). A key that includes the
--     store column (store_id, x) holds by itself once the store is fixed.
--   A table with neither gets no trigger. "zz_row_stays_in_store" (BEFORE UPDATE, only when the store or a
--   reference changes) and, where a new row has something to compare, "zz_row_stays_in_store_insert" (BEFORE
--   INSERT). BEFORE triggers fire in name order, so these fire last and judge the row as the guards left it.
-- An upsert's update (ON CONFLICT DO UPDATE) is an UPDATE and is judged the same way.
--
-- A client is the role a request runs as ('authenticated' or 'anon'); the setting stays the caller's inside
-- SECURITY DEFINER functions, so a function a client calls never moves a row either. The back end's own work
-- (service key, migrations) is not checked.
--
-- Every table gets it through private.apply_row_rules (the rules every table's rows get): the securing helpers call
-- it, every existing public table is attached here, and an event trigger calls it for tables created or altered
-- later (also those with policies of their own). Where the migrations run without a superuser there is no event
-- trigger: a table secured by other means needs SELECT private.apply_row_rules('public.x').

-- The store column of a table: a one-column foreign key to the stores, else a column named store_id; none for the
-- stores themselves and for tables reached only through a parent.
CREATE FUNCTION private.store_column_of(tbl regclass) RETURNS name
LANGUAGE sql STABLE SET search_path = pg_catalog AS $$
    SELECT coalesce(
        (SELECT a.attname
         FROM pg_constraint c
         JOIN pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = c.conkey[1]
         WHERE c.conrelid = tbl AND c.contype = 'f' AND c.confrelid = 'public.stores'::regclass
           AND cardinality(c.conkey) = 1
         ORDER BY a.attname <> 'store_id', c.conname
         LIMIT 1),
        (SELECT a.attname FROM pg_attribute a
         WHERE a.attrelid = tbl AND a.attname = 'store_id' AND a.attnum > 0 AND NOT a.attisdropped
           AND tbl <> 'public.stores'::regclass))
$$;

-- The store column a table was secured with (kept as its trigger's first argument), else as above.
CREATE FUNCTION private.secured_store_column(tbl regclass) RETURNS name
LANGUAGE sql STABLE SET search_path = pg_catalog AS $$
    SELECT coalesce(
        (SELECT a.attname
         FROM pg_trigger t
         JOIN pg_attribute a ON a.attrelid = t.tgrelid AND a.attnum > 0 AND NOT a.attisdropped
                            AND a.attname = split_part(encode(t.tgargs, 'escape'), '\000', 1)
         WHERE t.tgrelid = tbl AND t.tgname = 'zz_row_stays_in_store'),
        private.store_column_of(tbl))
$$;

-- The way from a row of `tbl` (alias t<n>) to its store: the joins to add after "FROM tbl t<n>" and the store
-- expression; both null when the table is not store-owned (or the way is longer than four steps).
CREATE FUNCTION private.store_route(tbl regclass, n integer, OUT joins text, OUT expr text)
LANGUAGE plpgsql STABLE SET search_path = pg_catalog AS $$
DECLARE
    fk record;
    up record;
    sc name := private.secured_store_column(tbl);
BEGIN
    IF sc IS NOT NULL THEN
        joins := '';
        expr := format('t%s.%I', n, sc);
        RETURN;
    END IF;
    IF n >= 4 THEN
        RETURN;
    END IF;
    FOR fk IN
        SELECT c.confrelid::regclass AS parent, c.conkey, c.confkey
        FROM pg_constraint c
        WHERE c.conrelid = tbl AND c.contype = 'f' AND c.confrelid <> tbl
        ORDER BY c.conname
    LOOP
        up := private.store_route(fk.parent, n + 1);
        IF up.expr IS NOT NULL THEN
            joins := format(' JOIN %s t%s ON %s', private.qualified_name(fk.parent), n + 1,
                            (SELECT string_agg(format('t%s.%I = t%s.%I', n + 1, pa.attname, n, ca.attname), ' AND '
                                               ORDER BY k.i)
                             FROM generate_subscripts(fk.conkey, 1) k(i)
                             JOIN pg_attribute ca ON ca.attrelid = tbl AND ca.attnum = fk.conkey[k.i]
                             JOIN pg_attribute pa ON pa.attrelid = fk.parent AND pa.attnum = fk.confkey[k.i]))
                     || up.joins;
            expr := up.expr;
            RETURN;
        END IF;
    END LOOP;
END
$$;

CREATE FUNCTION private.qualified_name(tbl regclass) RETURNS text
LANGUAGE sql STABLE SET search_path = pg_catalog AS $$
    SELECT format('%I.%I', n.nspname, c.relname)
    FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
    WHERE c.oid = tbl
$$;

-- Arguments: the store column ('' for a child table), then per reference its columns (a JSON array) and the
-- statement that reads the store of the row it names ($1: the key's values as text).
CREATE FUNCTION private.keep_row_in_store() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
DECLARE
    v_new      jsonb := to_jsonb(NEW);
    v_old      jsonb;
    v_store    text;
    v_parent   text;
    v_cols     text[];
    v_vals     text[];
    v_old_vals text[];
    v_found    bigint;
    i          integer := 1;
BEGIN
    IF coalesce(current_setting('role', true), '') NOT IN ('authenticated', 'anon') THEN
        RETURN NEW;
    END IF;
    IF TG_OP = 'UPDATE' THEN
        v_old := to_jsonb(OLD);
    END IF;
    IF TG_ARGV[0] <> '' THEN
        IF TG_OP = 'UPDATE' AND (v_new -> TG_ARGV[0]) IS DISTINCT FROM (v_old -> TG_ARGV[0]) THEN
            RAISE EXCEPTION 'Không thể chuyển dữ liệu sang quán khác.' USING ERRCODE = '42501';
        END IF;
        v_store := v_new ->> TG_ARGV[0];
    END IF;
    WHILE i + 1 < TG_NARGS LOOP
        v_cols := ARRAY(SELECT jsonb_array_elements_text(TG_ARGV[i]::jsonb));
        v_vals := ARRAY(SELECT v_new ->> c FROM unnest(v_cols) WITH ORDINALITY u(c, k) ORDER BY k);
        IF TG_OP = 'UPDATE' THEN
            v_old_vals := ARRAY(SELECT v_old ->> c FROM unnest(v_cols) WITH ORDINALITY u(c, k) ORDER BY k);
            -- A child row's store is its old parent's.
            IF TG_ARGV[0] = '' AND v_store IS NULL AND array_position(v_old_vals, NULL) IS NULL THEN
                EXECUTE TG_ARGV[i + 1] INTO v_store USING v_old_vals;
            END IF;
            IF v_vals IS NOT DISTINCT FROM v_old_vals THEN
                i := i + 2;
                CONTINUE;
            END IF;
        END IF;
        IF array_position(v_vals, NULL) IS NULL THEN
            EXECUTE TG_ARGV[i + 1] INTO v_parent USING v_vals;
            GET DIAGNOSTICS v_found = ROW_COUNT;
            IF v_found > 0 THEN
                IF TG_ARGV[0] = '' AND v_store IS NULL THEN
                    v_store := v_parent;
                ELSIF v_parent IS DISTINCT FROM v_store THEN
                    RAISE EXCEPTION 'Không thể chuyển dữ liệu sang quán khác.' USING ERRCODE = '42501';
                END IF;
            END IF;
        END IF;
        i := i + 2;
    END LOOP;
    RETURN NEW;
END
$$;

CREATE FUNCTION private.keep_rows_in_store(tbl regclass, store_column name DEFAULT NULL) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog AS $$
DECLARE
    sc       name := store_column;
    fk       record;
    route    record;
    args     text[] := ARRAY[]::text[];
    changed  text[] := ARRAY[]::text[];
    refs     integer := 0;
    cols     text[];
    wanted   integer;
    stored   bytea;
BEGIN
    IF (SELECT relkind FROM pg_class WHERE oid = tbl) NOT IN ('r', 'p') THEN
        RETURN;
    END IF;
    sc := coalesce(sc, private.secured_store_column(tbl));
    FOR fk IN
        SELECT c.confrelid::regclass AS parent, c.conkey, c.confkey
        FROM pg_constraint c
        WHERE c.conrelid = tbl AND c.contype = 'f'
          AND NOT EXISTS (SELECT 1 FROM pg_attribute a
                          WHERE a.attrelid = tbl AND a.attnum = ANY (c.conkey) AND a.attname = sc)
        ORDER BY c.conname
    LOOP
        route := private.store_route(fk.parent, 0);
        CONTINUE WHEN route.expr IS NULL;
        SELECT array_agg(a.attname::text ORDER BY k.i) INTO cols
        FROM generate_subscripts(fk.conkey, 1) k(i)
        JOIN pg_attribute a ON a.attrelid = tbl AND a.attnum = fk.conkey[k.i];
        args := args || to_jsonb(cols)::text
                     || format('SELECT (%s)::text FROM %s t0%s WHERE %s', route.expr, private.qualified_name(fk.parent),
                               route.joins,
                               (SELECT string_agg(format('t0.%I = $1[%s]::%s', pa.attname, k.i,
                                                         format_type(pa.atttypid, pa.atttypmod)), ' AND ' ORDER BY k.i)
                                FROM generate_subscripts(fk.confkey, 1) k(i)
                                JOIN pg_attribute pa ON pa.attrelid = fk.parent AND pa.attnum = fk.confkey[k.i]));
        changed := changed || cols;
        refs := refs + 1;
    END LOOP;

    args := coalesce(sc::text, '') || args;
    -- A new row has something to compare when it names a parent beside its store, or two parents.
    wanted := CASE WHEN sc IS NULL AND refs = 0 THEN 0 WHEN (sc IS NOT NULL AND refs > 0) OR refs > 1 THEN 2 ELSE 1 END;
    stored := (SELECT decode(string_agg(encode(convert_to(a, 'UTF8'), 'hex') || '00', '' ORDER BY k), 'hex')
               FROM unnest(args) WITH ORDINALITY u(a, k));
    IF (SELECT count(*) FROM pg_trigger t
        WHERE t.tgrelid = tbl AND t.tgname IN ('zz_row_stays_in_store', 'zz_row_stays_in_store_insert')) = wanted
       AND (SELECT bool_and(t.tgargs = stored) FROM pg_trigger t
            WHERE t.tgrelid = tbl AND t.tgname IN ('zz_row_stays_in_store', 'zz_row_stays_in_store_insert'))
           IS NOT FALSE THEN
        RETURN; -- already as it should be
    END IF;
    IF EXISTS (SELECT 1 FROM pg_trigger WHERE tgrelid = tbl AND tgname = 'zz_row_stays_in_store') THEN
        EXECUTE format('DROP TRIGGER zz_row_stays_in_store ON %s', tbl);
    END IF;
    IF EXISTS (SELECT 1 FROM pg_trigger WHERE tgrelid = tbl AND tgname = 'zz_row_stays_in_store_insert') THEN
        EXECUTE format('DROP TRIGGER zz_row_stays_in_store_insert ON %s', tbl);
    END IF;
    IF wanted = 0 THEN
        RETURN;
    END IF;
    IF sc IS NOT NULL THEN
        changed := sc::text || changed;
    END IF;
    EXECUTE format('CREATE TRIGGER zz_row_stays_in_store BEFORE UPDATE ON %s FOR EACH ROW'
                   ' WHEN (current_setting(''role'', true) IN (''authenticated'', ''anon'') AND (%s))'
                   ' EXECUTE FUNCTION private.keep_row_in_store(%s)',
                   tbl,
                   (SELECT string_agg(format('OLD.%1$I IS DISTINCT FROM NEW.%1$I', c), ' OR ') FROM unnest(changed) c),
                   (SELECT string_agg(quote_literal(a), ', ') FROM unnest(args) a));
    IF wanted = 2 THEN
        EXECUTE format('CREATE TRIGGER zz_row_stays_in_store_insert BEFORE INSERT ON %s FOR EACH ROW'
                       ' WHEN (current_setting(''role'', true) IN (''authenticated'', ''anon''))'
                       ' EXECUTE FUNCTION private.keep_row_in_store(%s)',
                       tbl, (SELECT string_agg(quote_literal(a), ', ') FROM unnest(args) a));
    END IF;
END
$$;

-- The rules every table's rows get; later migrations add to it. The securing helpers and the event trigger call it.
CREATE FUNCTION private.apply_row_rules(tbl regclass, store_column name DEFAULT NULL) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog AS $$
BEGIN
    PERFORM private.keep_rows_in_store(tbl, store_column);
END
$$;

-- `tbl`, and when its rule changed, the public tables that reach their store through it (their routes name it).
CREATE FUNCTION private.apply_row_rules_around(tbl regclass, depth integer DEFAULT 0) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog AS $$
DECLARE
    before bytea := (SELECT t.tgargs FROM pg_trigger t WHERE t.tgrelid = tbl AND t.tgname = 'zz_row_stays_in_store');
    child  regclass;
BEGIN
    PERFORM private.apply_row_rules(tbl);
    IF depth >= 4 OR before IS NOT DISTINCT FROM
       (SELECT t.tgargs FROM pg_trigger t WHERE t.tgrelid = tbl AND t.tgname = 'zz_row_stays_in_store') THEN
        RETURN;
    END IF;
    FOR child IN
        SELECT DISTINCT c.conrelid::regclass
        FROM pg_constraint c JOIN pg_class r ON r.oid = c.conrelid
        WHERE c.contype = 'f' AND c.confrelid = tbl AND c.conrelid <> tbl
          AND r.relnamespace = 'public'::regnamespace AND r.relkind IN ('r', 'p')
    LOOP
        PERFORM private.apply_row_rules_around(child, depth + 1);
    END LOOP;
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
    PERFORM private.apply_row_rules(tbl, store_column);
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
    PERFORM private.apply_row_rules(tbl);
END
$$;

-- Tables made or changed later: on CREATE/ALTER TABLE the table and those reaching their store through it; on a
-- drop, the tables that lost a foreign key (a parent dropped with CASCADE).
CREATE FUNCTION private.row_rules_after_ddl() RETURNS event_trigger
LANGUAGE plpgsql SET search_path = pg_catalog AS $$
DECLARE
    t regclass;
BEGIN
    FOR t IN
        SELECT DISTINCT c.objid::regclass
        FROM pg_event_trigger_ddl_commands() c JOIN pg_class r ON r.oid = c.objid
        WHERE c.classid = 'pg_class'::regclass AND r.relkind IN ('r', 'p')
          AND r.relnamespace = 'public'::regnamespace
    LOOP
        PERFORM private.apply_row_rules_around(t);
    END LOOP;
END
$$;

CREATE FUNCTION private.row_rules_after_drop() RETURNS event_trigger
LANGUAGE plpgsql SET search_path = pg_catalog AS $$
DECLARE
    t regclass;
BEGIN
    FOR t IN
        SELECT DISTINCT to_regclass(format('%I.%I', o.address_names[1], o.address_names[2]))
        FROM pg_event_trigger_dropped_objects() o
        WHERE o.object_type = 'table constraint' AND o.address_names[1] = 'public'
    LOOP
        IF t IS NOT NULL THEN
            PERFORM private.apply_row_rules_around(t);
        END IF;
    END LOOP;
END
$$;

REVOKE ALL ON FUNCTION private.store_column_of(regclass), private.secured_store_column(regclass),
    private.store_route(regclass, integer),
    private.qualified_name(regclass), private.keep_row_in_store(), private.keep_rows_in_store(regclass, name),
    private.apply_row_rules(regclass, name), private.apply_row_rules_around(regclass, integer),
    private.row_rules_after_ddl(), private.row_rules_after_drop() FROM PUBLIC;

DO $$
DECLARE
    t regclass;
BEGIN
    FOR t IN SELECT c.oid::regclass FROM pg_class c
             WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p') ORDER BY c.relname LOOP
        PERFORM private.apply_row_rules(t);
    END LOOP;
    IF (SELECT rolsuper FROM pg_roles WHERE rolname = current_user) THEN
        DROP EVENT TRIGGER IF EXISTS velico_row_rules;
        CREATE EVENT TRIGGER velico_row_rules ON ddl_command_end
            WHEN TAG IN ('CREATE TABLE', 'ALTER TABLE', 'CREATE TABLE AS', 'SELECT INTO')
            EXECUTE FUNCTION private.row_rules_after_ddl();
        DROP EVENT TRIGGER IF EXISTS velico_row_rules_drop;
        CREATE EVENT TRIGGER velico_row_rules_drop ON sql_drop
            WHEN TAG IN ('ALTER TABLE', 'DROP TABLE')
            EXECUTE FUNCTION private.row_rules_after_drop();
    END IF;
END
$$;
