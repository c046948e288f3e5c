-- Roles, request helpers, token minting and the change outbox.
--
-- Requests run as one of three roles, switched to per request by the login role `authenticator`:
--   anon (no token), authenticated (a signed-in user's token), service_role (the service key; bypasses RLS).
-- auth.uid() / auth.role() / auth.jwt() read the verified claims the server publishes in request.jwt.claims.
-- private.jwt_settings holds the signing secret (written by the server at start-up); private.mint_user_token()
-- signs user tokens for the login functions. private.change_outbox receives one row per change of a tracked
-- table and a NOTIFY on "velico_changes" carrying only the outbox id; realtime reads it.
-- Written as plain PostgreSQL: objects a hosted project already has are only created when missing.

DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'anon') THEN
        CREATE ROLE anon NOLOGIN NOINHERIT;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'authenticated') THEN
        CREATE ROLE authenticated NOLOGIN NOINHERIT;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'service_role') THEN
        CREATE ROLE service_role NOLOGIN NOINHERIT BYPASSRLS;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'authenticator') THEN
        CREATE ROLE authenticator LOGIN NOINHERIT;
    END IF;
END
$$;

GRANT anon, authenticated, service_role TO authenticator;

CREATE SCHEMA IF NOT EXISTS extensions;
GRANT USAGE ON SCHEMA extensions TO anon, authenticated, service_role;
CREATE EXTENSION IF NOT EXISTS pgcrypto WITH SCHEMA extensions;

GRANT USAGE ON SCHEMA public TO anon, authenticated, service_role;

-- The service key is the administrator's: every table, sequence and function of public, now and later.
GRANT ALL ON ALL TABLES IN SCHEMA public TO service_role;
GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO service_role;
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA public TO service_role;
ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT ALL ON TABLES TO service_role;
ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT ALL ON SEQUENCES TO service_role;
ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT EXECUTE ON FUNCTIONS TO service_role;

-- Nothing in private is reachable by a client role.
CREATE SCHEMA IF NOT EXISTS private;
REVOKE ALL ON SCHEMA private FROM PUBLIC;

-- auth.uid(), auth.role(), auth.jwt()
CREATE SCHEMA IF NOT EXISTS auth;
GRANT USAGE ON SCHEMA auth TO anon, authenticated, service_role;

DO $$
BEGIN
    IF to_regprocedure('auth.uid()') IS NULL THEN
        CREATE FUNCTION auth.uid() RETURNS uuid LANGUAGE sql STABLE AS $f$
            SELECT nullif(coalesce(nullif(current_setting('request.jwt.claim.sub', true), ''),
                                   nullif(current_setting('request.jwt.claims', true), '')::jsonb ->> 'sub'),
                          '')::uuid
        $f$;
    END IF;
    IF to_regprocedure('auth.role()') IS NULL THEN
        CREATE FUNCTION auth.role() RETURNS text LANGUAGE sql STABLE AS $f$
            SELECT coalesce(nullif(current_setting('request.jwt.claim.role', true), ''),
                            nullif(current_setting('request.jwt.claims', true), '')::jsonb ->> 'role')
        $f$;
    END IF;
    IF to_regprocedure('auth.jwt()') IS NULL THEN
        CREATE FUNCTION auth.jwt() RETURNS jsonb LANGUAGE sql STABLE AS $f$
            SELECT coalesce(nullif(current_setting('request.jwt.claims', true), ''), '{}')::jsonb
        $f$;
    END IF;
END
$$;

GRANT EXECUTE ON FUNCTION auth.uid(), auth.role(), auth.jwt() TO anon, authenticated, service_role;

-- Signing secret and user tokens.
CREATE TABLE IF NOT EXISTS private.jwt_settings (
    id                  int PRIMARY KEY DEFAULT 1 CHECK (id = 1),
    secret              text NOT NULL CHECK (length(secret) >= 32),
    user_token_lifetime interval NOT NULL DEFAULT interval '30 days'
);
REVOKE ALL ON private.jwt_settings FROM PUBLIC;

CREATE OR REPLACE FUNCTION private.base64url(data bytea) RETURNS text
LANGUAGE sql IMMUTABLE STRICT AS $$
    SELECT translate(encode(data, 'base64'), E'+/=\n', '-_')
$$;

-- A token for a signed-in user: role "authenticated", sub = the user id, iat and exp.
CREATE OR REPLACE FUNCTION private.mint_user_token(p_user_id uuid) RETURNS text
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, extensions, public AS $$
DECLARE
    cfg    private.jwt_settings%ROWTYPE;
    issued bigint := floor(extract(epoch FROM clock_timestamp()))::bigint;
    head   text := private.base64url(convert_to('{"alg":"HS256","typ":"JWT"}', 'UTF8'));
    body   text;
BEGIN
    IF p_user_id IS NULL THEN
        RAISE EXCEPTION 'mint_user_token: the user id is null';
    END IF;
    SELECT * INTO cfg FROM private.jwt_settings WHERE id = 1;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'the token secret is not configured' USING ERRCODE = '55000';
    END IF;
    body := private.base64url(convert_to(json_build_object(
                'aud', 'authenticated',
                'role', 'authenticated',
                'sub', p_user_id,
                'iat', issued,
                'exp', issued + floor(extract(epoch FROM cfg.user_token_lifetime))::bigint)::text, 'UTF8'));
    RETURN head || '.' || body || '.' || private.base64url(hmac(head || '.' || body, cfg.secret, 'sha256'));
END
$$;
REVOKE ALL ON FUNCTION private.base64url(bytea), private.mint_user_token(uuid) FROM PUBLIC;

-- Change outbox for realtime: the whole new and old rows; realtime trims them per subscriber.
CREATE TABLE IF NOT EXISTS private.change_outbox (
    id               bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    schema_name      text NOT NULL,
    table_name       text NOT NULL,
    change_type      text NOT NULL CHECK (change_type IN ('INSERT', 'UPDATE', 'DELETE')),
    record           jsonb,
    old_record       jsonb,
    commit_timestamp timestamptz NOT NULL DEFAULT clock_timestamp()
);
REVOKE ALL ON private.change_outbox FROM PUBLIC;

CREATE OR REPLACE FUNCTION private.capture_change() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
DECLARE
    new_id bigint;
BEGIN
    INSERT INTO private.change_outbox (schema_name, table_name, change_type, record, old_record)
    VALUES (TG_TABLE_SCHEMA, TG_TABLE_NAME, TG_OP,
            CASE WHEN TG_OP <> 'DELETE' THEN to_jsonb(NEW) END,
            CASE WHEN TG_OP <> 'INSERT' THEN to_jsonb(OLD) END)
    RETURNING id INTO new_id;
    PERFORM pg_notify('velico_changes', new_id::text);
    RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION private.capture_change() FROM PUBLIC;

-- Delivered changes are only needed for a short while: the server prunes older ones regularly.
CREATE INDEX IF NOT EXISTS change_outbox_commit_timestamp_idx ON private.change_outbox (commit_timestamp);
CREATE OR REPLACE FUNCTION private.prune_change_outbox(keep interval DEFAULT interval '1 hour') RETURNS bigint
LANGUAGE sql AS $$
    WITH gone AS (DELETE FROM private.change_outbox WHERE commit_timestamp < now() - keep RETURNING 1)
    SELECT count(*) FROM gone
$$;
REVOKE ALL ON FUNCTION private.prune_change_outbox(interval) FROM PUBLIC;

-- Attaches the change trigger to a table (idempotent).
CREATE OR REPLACE FUNCTION private.track_changes(tbl regclass) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    EXECUTE format('DROP TRIGGER IF EXISTS velico_capture_change ON %s', tbl);
    EXECUTE format('CREATE TRIGGER velico_capture_change AFTER INSERT OR UPDATE OR DELETE ON %s '
                   'FOR EACH ROW EXECUTE FUNCTION private.capture_change()', tbl);
END
$$;
REVOKE ALL ON FUNCTION private.track_changes(regclass) FROM PUBLIC;
