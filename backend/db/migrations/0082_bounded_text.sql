-- Bounded text: every indexed or unique text column has a length check, so no client text reaches an index
-- entry larger than PostgreSQL takes (SQLSTATE 54000, "index row size exceeds maximum"). A value too long fails
-- the check instead (23514, answered 400; the constraint is named "<table>_<column>_length").
--
-- The bounds leave room for four-byte characters in an index entry (at most about 2,700 bytes). Added NOT VALID:
-- every new or changed row is checked; rows already stored are left as they are.
--
-- Tables made later follow the same rule in their own migration (see backend/README.md, "Securing a table");
-- private.unbounded_text_columns() lists the indexed text columns that still have no such check.

ALTER TABLE public.user_accounts ADD CONSTRAINT user_accounts_phone_length CHECK (length(phone) <= 64) NOT VALID;
ALTER TABLE public.stores ADD CONSTRAINT stores_store_code_length CHECK (length(store_code) <= 32) NOT VALID;
ALTER TABLE public.products ADD CONSTRAINT products_name_length CHECK (length(name) <= 500) NOT VALID;
ALTER TABLE public.customers ADD CONSTRAINT customers_phone_length CHECK (length(phone) <= 64) NOT VALID;
ALTER TABLE public.store_roles ADD CONSTRAINT store_roles_name_length CHECK (length(name) <= 200) NOT VALID;
ALTER TABLE public.app_settings ADD CONSTRAINT app_settings_key_length CHECK (length(key) <= 600) NOT VALID;
ALTER TABLE public.app_versions ADD CONSTRAINT app_versions_platform_length CHECK (length(platform) <= 50) NOT VALID;
ALTER TABLE private.auth_attempts ADD CONSTRAINT auth_attempts_subject_length CHECK (length(subject) <= 200) NOT VALID;
ALTER TABLE private.schema_migrations ADD CONSTRAINT schema_migrations_version_length
    CHECK (length(version) <= 200) NOT VALID;

-- Storage keys are ASCII (the server refuses others), 1024 bytes at most.
DO $$
BEGIN
    ALTER TABLE storage.buckets ADD CONSTRAINT buckets_id_length CHECK (length(id) <= 63) NOT VALID;
    ALTER TABLE storage.buckets ADD CONSTRAINT buckets_name_length CHECK (length(name) <= 100) NOT VALID;
    ALTER TABLE storage.objects ADD CONSTRAINT objects_bucket_id_length CHECK (length(bucket_id) <= 63) NOT VALID;
    ALTER TABLE storage.objects ADD CONSTRAINT objects_name_length CHECK (octet_length(name) <= 1024) NOT VALID;
EXCEPTION WHEN insufficient_privilege THEN
    -- A hosted project's storage tables belong to its storage service, which bounds names itself.
    NULL;
END
$$;

-- Indexed text columns (keys, expressions) without a length check: text, or varchar/char without a length.
CREATE OR REPLACE FUNCTION private.unbounded_text_columns()
RETURNS TABLE (table_name regclass, column_name name)
LANGUAGE sql STABLE AS $$
    SELECT DISTINCT c.oid::regclass, a.attname
    FROM pg_catalog.pg_index i
    JOIN pg_catalog.pg_class c ON c.oid = i.indrelid
    JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
    JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped
    WHERE n.nspname NOT IN ('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg\_%'
      AND a.atttypid IN ('text'::regtype, 'varchar'::regtype, 'bpchar'::regtype)
      AND NOT (a.atttypid <> 'text'::regtype AND a.atttypmod > 0)
      AND (a.attnum = ANY (i.indkey::int2[])
           OR (i.indexprs IS NOT NULL AND EXISTS (
               SELECT 1 FROM pg_catalog.pg_depend d
               WHERE d.classid = 'pg_class'::regclass AND d.objid = i.indexrelid
                 AND d.refobjid = c.oid AND d.refobjsubid = a.attnum)))
      AND NOT EXISTS (
          SELECT 1 FROM pg_catalog.pg_constraint k
          WHERE k.conrelid = c.oid AND k.contype = 'c' AND a.attnum = ANY (k.conkey)
            AND (pg_catalog.pg_get_constraintdef(k.oid)
                     ~ ('(octet_|char_)?length\(' || pg_catalog.quote_ident(a.attname) || '\) <= \d+')
                 -- a fixed vocabulary (col IN ('a', 'b')) bounds it too
                 OR pg_catalog.pg_get_constraintdef(k.oid)
                     ~ ('^CHECK \(\(' || pg_catalog.quote_ident(a.attname) || ' = ANY \(ARRAY\[''[^'']*''::text(, ''[^'']*''::text)*\]\)\)\)$')))
    ORDER BY 1, 2
$$;
REVOKE ALL ON FUNCTION private.unbounded_text_columns() FROM PUBLIC;
