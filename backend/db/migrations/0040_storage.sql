-- Object storage: buckets, object metadata and who may write where.
--
-- storage.buckets: one row per bucket (made here; the server has no bucket-creating route). public buckets are
--   readable by anyone through /object/public/...; file_size_limit (bytes) narrows the server's size limit.
-- storage.objects: one row per object (bucket_id, name) with the system metadata (eTag, size, mimetype,
--   cacheControl, lastModified, ...) and the caller's user_metadata. The bytes live in the server's storage
--   folder under <bucket>/<version>; every upload gets a new version, and versions that an update or delete
--   leaves behind are queued in private.storage_garbage for the server to remove once the change is committed.
--
-- Who may do what (authenticated users; anon may do nothing but read public buckets through the server; the
-- service key bypasses all of this):
--   * A path whose folders hold a store id (the first folder that is a UUID, e.g.
--     "staff-photos/<store id>/<file>", "ops_proofs/<store id>/<date>/<log id>.jpg",
--     "purchase-invoices/<store id>/<note id>.png") belongs to that store: members of the store may read, list,
--     create, overwrite and remove it; nobody else may. A UUID folder that is not one of the user's stores is
--     refused, so nothing can be placed under another store's prefix.
--   * A path without a store id ("<uuid>.png" product images, "reports/bug_<ms>.jpg") belongs to whoever
--     created it: any signed-in user may create one, only its creator may read it through the API, overwrite it
--     or remove it. A name that is taken stays taken (duplicate on create, refused on overwrite).
-- The x-store-id header plays no part here.

CREATE SCHEMA IF NOT EXISTS storage;
GRANT USAGE ON SCHEMA storage TO anon, authenticated, service_role;

CREATE TABLE IF NOT EXISTS storage.buckets (
    id              text PRIMARY KEY CHECK (id ~ '^[A-Za-z0-9][A-Za-z0-9_.-]{0,62}$'),
    name            text NOT NULL UNIQUE,
    owner           uuid,
    public          boolean NOT NULL DEFAULT false,
    file_size_limit bigint CHECK (file_size_limit IS NULL OR file_size_limit >= 0),
    created_at      timestamptz NOT NULL DEFAULT now(),
    updated_at      timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE IF NOT EXISTS storage.objects (
    id               uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    bucket_id        text NOT NULL REFERENCES storage.buckets (id),
    name             text NOT NULL,
    owner            uuid,
    owner_id         text,
    created_at       timestamptz NOT NULL DEFAULT now(),
    updated_at       timestamptz NOT NULL DEFAULT now(),
    last_accessed_at timestamptz NOT NULL DEFAULT now(),
    metadata         jsonb,
    user_metadata    jsonb,
    version          text,
    path_tokens      text[] GENERATED ALWAYS AS (string_to_array(name, '/')) STORED,
    CONSTRAINT objects_bucket_name_key UNIQUE (bucket_id, name)
);
CREATE INDEX IF NOT EXISTS objects_bucket_name_c_idx ON storage.objects (bucket_id, name COLLATE "C");

-- Path helpers, as on the hosted service: foldername('a/b/c.png') = {a,b}, filename = 'c.png', extension = 'png'.
CREATE OR REPLACE FUNCTION storage.foldername(name text) RETURNS text[]
LANGUAGE sql IMMUTABLE AS $$
    SELECT (string_to_array(name, '/'))[1:cardinality(string_to_array(name, '/')) - 1]
$$;

CREATE OR REPLACE FUNCTION storage.filename(name text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT (string_to_array(name, '/'))[cardinality(string_to_array(name, '/'))]
$$;

CREATE OR REPLACE FUNCTION storage.extension(name text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN storage.filename(name) LIKE '%.%'
                THEN lower(regexp_replace(storage.filename(name), '^.*\.', '')) ELSE '' END
$$;

-- The store a path belongs to: its first folder that is a UUID (canonical form, any case), or null.
CREATE OR REPLACE FUNCTION storage.store_segment(name text) RETURNS uuid
LANGUAGE sql IMMUTABLE AS $$
    SELECT f::uuid
    FROM unnest(storage.foldername(name)) WITH ORDINALITY AS t(f, i)
    WHERE f ~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$'
    ORDER BY i
    LIMIT 1
$$;

-- Whether the signed-in user may reach an object: members for store paths, the creator otherwise.
CREATE OR REPLACE FUNCTION storage.can_reach_object(name text, owner uuid) RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN storage.store_segment(name) IS NULL
                THEN owner IS NOT NULL AND owner = (SELECT auth.uid())
                ELSE storage.store_segment(name) = ANY ((SELECT public.member_store_ids())::uuid[]) END
$$;

GRANT EXECUTE ON FUNCTION storage.foldername(text), storage.filename(text), storage.extension(text),
    storage.store_segment(text), storage.can_reach_object(text, uuid) TO anon, authenticated, service_role;

-- Bucket rows are not secret; objects are decided by the policies below.
REVOKE ALL ON storage.buckets, storage.objects FROM PUBLIC, anon, authenticated;
GRANT SELECT ON storage.buckets TO anon, authenticated;
GRANT SELECT ON storage.objects TO anon;
GRANT SELECT, INSERT, UPDATE, DELETE ON storage.objects TO authenticated;
GRANT ALL ON storage.buckets, storage.objects TO service_role;

ALTER TABLE storage.objects ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS velico_objects_select ON storage.objects;
DROP POLICY IF EXISTS velico_objects_insert ON storage.objects;
DROP POLICY IF EXISTS velico_objects_update ON storage.objects;
DROP POLICY IF EXISTS velico_objects_delete ON storage.objects;
CREATE POLICY velico_objects_select ON storage.objects FOR SELECT TO authenticated
    USING (storage.can_reach_object(name, owner));
CREATE POLICY velico_objects_insert ON storage.objects FOR INSERT TO authenticated
    WITH CHECK (owner = (SELECT auth.uid()) AND storage.can_reach_object(name, owner));
CREATE POLICY velico_objects_update ON storage.objects FOR UPDATE TO authenticated
    USING (storage.can_reach_object(name, owner))
    WITH CHECK (owner = (SELECT auth.uid()) AND storage.can_reach_object(name, owner));
CREATE POLICY velico_objects_delete ON storage.objects FOR DELETE TO authenticated
    USING (storage.can_reach_object(name, owner));

-- Versions whose bytes are no longer referenced; the server removes the files and the rows.
CREATE TABLE IF NOT EXISTS private.storage_garbage (
    id        bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    bucket_id text NOT NULL,
    version   text NOT NULL,
    queued_at timestamptz NOT NULL DEFAULT now()
);
REVOKE ALL ON private.storage_garbage FROM PUBLIC;

CREATE OR REPLACE FUNCTION private.queue_storage_garbage() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
BEGIN
    IF OLD.version IS NOT NULL AND (TG_OP = 'DELETE' OR NEW.version IS DISTINCT FROM OLD.version) THEN
        INSERT INTO private.storage_garbage (bucket_id, version) VALUES (OLD.bucket_id, OLD.version);
    END IF;
    RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION private.queue_storage_garbage() FROM PUBLIC;

DROP TRIGGER IF EXISTS velico_storage_garbage ON storage.objects;
CREATE TRIGGER velico_storage_garbage AFTER UPDATE OR DELETE ON storage.objects
    FOR EACH ROW EXECUTE FUNCTION private.queue_storage_garbage();

-- The application's buckets; all public (their objects' public addresses are kept in rows).
INSERT INTO storage.buckets (id, name, public) VALUES
    ('staff-photos', 'staff-photos', true),
    ('ops-photos', 'ops-photos', true),
    ('product-images', 'product-images', true),
    ('invoices', 'invoices', true),
    ('bug-screenshots', 'bug-screenshots', true)
ON CONFLICT (id) DO NOTHING;
