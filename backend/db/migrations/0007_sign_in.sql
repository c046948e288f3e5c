-- Sign-in: registration, the login check, stores and memberships, the manager quick PIN.
--
-- Clients send credential digests (the device's SHA-256 text of phone, secret and salt); the back end stores a
-- bcrypt hash of that text and compares here, so neither password_hash nor quick_pin is ever sent back.
-- Older rows that still hold the plain 64-digit digest are accepted once and upgraded to bcrypt.
--
-- Wrong answers are counted per subject ("login:<phone>", "pin:<store>", "join:<user>"): after five in a row
-- within ten minutes the next try is refused with SQLSTATE PT429 (HTTP 429) until ten minutes have passed since
-- the last wrong answer. A right answer clears the count.
--
-- Functions answer results (not errors) for wrong credentials, so the failure count survives the request.

-- Stores are created "active"; "suspended" and "deleted" refuse joining.
ALTER TABLE public.stores ALTER COLUMN status SET DEFAULT 'active';
CREATE INDEX IF NOT EXISTS store_members_user_id_idx ON public.store_members (user_id);

-- Failure counts -----------------------------------------------------------------------------------------------

CREATE TABLE private.auth_attempts (
    subject      text PRIMARY KEY,
    failures     int NOT NULL DEFAULT 0,
    last_failure timestamptz
);
REVOKE ALL ON private.auth_attempts FROM PUBLIC;

CREATE FUNCTION private.attempt_limit() RETURNS int LANGUAGE sql IMMUTABLE AS $$ SELECT 5 $$;
CREATE FUNCTION private.attempt_window() RETURNS interval LANGUAGE sql IMMUTABLE AS $$ SELECT interval '10 minutes' $$;

-- Locks the subject's row for the rest of the transaction (concurrent tries queue up) and refuses the try when
-- the limit is reached.
CREATE FUNCTION private.check_attempts(p_subject text) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    a private.auth_attempts%ROWTYPE;
BEGIN
    INSERT INTO private.auth_attempts (subject) VALUES (p_subject) ON CONFLICT (subject) DO NOTHING;
    SELECT * INTO a FROM private.auth_attempts WHERE subject = p_subject FOR UPDATE;
    IF a.failures >= private.attempt_limit() AND a.last_failure > now() - private.attempt_window() THEN
        RAISE EXCEPTION 'too many failed attempts' USING ERRCODE = 'PT429',
            HINT = 'Try again after ' || private.attempt_window()::text;
    END IF;
END
$$;

CREATE FUNCTION private.note_failure(p_subject text) RETURNS void
LANGUAGE sql AS $$
    UPDATE private.auth_attempts
    SET failures = CASE WHEN last_failure IS NULL OR last_failure <= now() - private.attempt_window() THEN 1
                        ELSE failures + 1 END,
        last_failure = now()
    WHERE subject = p_subject
$$;

CREATE FUNCTION private.clear_failures(p_subject text) RETURNS void
LANGUAGE sql AS $$
    DELETE FROM private.auth_attempts WHERE subject = p_subject
$$;

-- Credentials --------------------------------------------------------------------------------------------------

CREATE FUNCTION private.is_digest(p text) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$ SELECT p ~ '^[0-9a-f]{64}$' $$;

CREATE FUNCTION private.credential_store(p_digest text) RETURNS text
LANGUAGE sql VOLATILE SET search_path = pg_catalog, extensions AS $$
    SELECT extensions.crypt(p_digest, extensions.gen_salt('bf', 10))
$$;

-- Whether the digest sent by a device matches the stored value (bcrypt, or an older plain digest).
CREATE FUNCTION private.credential_matches(p_digest text, p_stored text) RETURNS boolean
LANGUAGE sql STABLE SET search_path = pg_catalog, extensions AS $$
    SELECT CASE
        WHEN coalesce(p_stored, '') = '' OR coalesce(p_digest, '') = '' THEN false
        WHEN private.is_digest(p_stored) THEN p_stored = lower(p_digest)
        ELSE extensions.crypt(p_digest, p_stored) = p_stored
    END
$$;

-- Memberships --------------------------------------------------------------------------------------------------

CREATE FUNCTION private.memberships_of(p_user_id uuid) RETURNS json
LANGUAGE sql STABLE AS $$
    SELECT coalesce(json_agg(json_build_object('store_id', s.id, 'name', s.name, 'store_code', s.store_code,
                                               'role', m.role, 'is_owner', m.is_owner)
                             ORDER BY m.created_at, m.id), '[]'::json)
    FROM public.store_members m JOIN public.stores s ON s.id = m.store_id
    WHERE m.user_id = p_user_id
$$;

CREATE FUNCTION private.require_user(p_claimed uuid DEFAULT NULL) RETURNS uuid
LANGUAGE plpgsql STABLE AS $$
DECLARE
    uid uuid := auth.uid();
BEGIN
    IF uid IS NULL THEN
        RAISE EXCEPTION 'sign-in required' USING ERRCODE = '42501';
    END IF;
    IF p_claimed IS NOT NULL AND p_claimed <> uid THEN
        RAISE EXCEPTION 'the user id is not the signed-in user' USING ERRCODE = '42501';
    END IF;
    RETURN uid;
END
$$;

-- Public functions ---------------------------------------------------------------------------------------------

-- A new account: {id, phone, display_name, access_token}. A phone that exists fails with 23505.
CREATE FUNCTION public.register_account(p_phone text, p_password_hash text, p_display_name text) RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    acc public.user_accounts%ROWTYPE;
BEGIN
    IF coalesce(btrim(p_phone), '') = '' THEN
        RAISE EXCEPTION 'the phone number is empty' USING ERRCODE = '22023';
    END IF;
    IF NOT private.is_digest(lower(coalesce(p_password_hash, ''))) THEN
        RAISE EXCEPTION 'the password digest is malformed' USING ERRCODE = '22023';
    END IF;
    IF coalesce(btrim(p_display_name), '') = '' THEN
        RAISE EXCEPTION 'the display name is empty' USING ERRCODE = '22023';
    END IF;
    INSERT INTO public.user_accounts (phone, password_hash, display_name)
    VALUES (p_phone, private.credential_store(lower(p_password_hash)), btrim(p_display_name))
    RETURNING * INTO acc;
    RETURN json_build_object('id', acc.id, 'phone', acc.phone, 'display_name', acc.display_name,
                             'access_token', private.mint_user_token(acc.id));
END
$$;

-- The login check: {"result": "not_registered"}, {"result": "wrong_password"}, or {"result": "ok", id,
-- display_name, access_token, stores: [{store_id, name, store_code, role, is_owner}, …]}.
CREATE FUNCTION public.login_check(p_phone text, p_password_hash text) RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    subject text := 'login:' || coalesce(p_phone, '');
    acc     public.user_accounts%ROWTYPE;
BEGIN
    PERFORM private.check_attempts(subject);
    SELECT * INTO acc FROM public.user_accounts WHERE phone = p_phone;
    IF NOT FOUND THEN
        PERFORM private.note_failure(subject);
        RETURN json_build_object('result', 'not_registered');
    END IF;
    IF NOT private.credential_matches(p_password_hash, acc.password_hash) THEN
        PERFORM private.note_failure(subject);
        RETURN json_build_object('result', 'wrong_password');
    END IF;
    PERFORM private.clear_failures(subject);
    IF private.is_digest(acc.password_hash) THEN
        UPDATE public.user_accounts SET password_hash = private.credential_store(acc.password_hash) WHERE id = acc.id;
    END IF;
    RETURN json_build_object('result', 'ok', 'id', acc.id, 'display_name', acc.display_name,
                             'access_token', private.mint_user_token(acc.id),
                             'stores', private.memberships_of(acc.id));
END
$$;

-- The signed-in user's memberships, in the order they were made (p_user_id, when given, must be that user).
CREATE FUNCTION public.my_memberships(p_user_id uuid DEFAULT NULL) RETURNS json
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
BEGIN
    RETURN private.memberships_of(private.require_user(p_user_id));
END
$$;

-- Whether the signed-in user has a quick PIN (the PIN itself never leaves the back end).
CREATE FUNCTION public.has_quick_pin() RETURNS boolean
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
BEGIN
    RETURN coalesce((SELECT coalesce(a.quick_pin, '') <> '' FROM public.user_accounts a
                     WHERE a.id = private.require_user()), false);
END
$$;

-- Sets (or with an empty digest clears) the signed-in user's quick PIN.
CREATE FUNCTION public.set_quick_pin(p_pin_hash text) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    uid uuid := private.require_user();
BEGIN
    IF coalesce(p_pin_hash, '') = '' THEN
        UPDATE public.user_accounts SET quick_pin = NULL WHERE id = uid;
        RETURN;
    END IF;
    IF NOT private.is_digest(lower(p_pin_hash)) THEN
        RAISE EXCEPTION 'the PIN digest is malformed' USING ERRCODE = '22023';
    END IF;
    UPDATE public.user_accounts SET quick_pin = private.credential_store(lower(p_pin_hash)) WHERE id = uid;
END
$$;

-- Eligible approver: the role contains owner / chủ / manager / quản lý (any case), or the owner flag.
CREATE FUNCTION private.is_approver_role(p_role text, p_is_owner boolean) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT coalesce(p_is_owner, false)
        OR lower(btrim(coalesce(p_role, '')) COLLATE "und-x-icu") ~ '(owner|chủ|manager|quản lý)'
$$;

-- Manager approval for a store the caller belongs to. p_candidates maps member user ids to the digest of that
-- member's phone and the PIN typed on the device. The first eligible member (in membership order) whose quick
-- PIN matches is the approver: {"id", "name"} ("Quản lý" without a display name); no match answers null.
CREATE FUNCTION public.verify_manager_quick_pin(p_store_id uuid, p_candidates json) RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    subject text;
    r       record;
    digest  text;
BEGIN
    PERFORM private.require_user();
    IF p_store_id IS NULL OR NOT public.is_store_member(p_store_id) THEN
        RAISE EXCEPTION 'not a member of this store' USING ERRCODE = '42501';
    END IF;
    subject := 'pin:' || p_store_id::text;
    PERFORM private.check_attempts(subject);
    FOR r IN
        SELECT a.id, a.display_name, a.quick_pin, m.role, m.is_owner
        FROM public.store_members m JOIN public.user_accounts a ON a.id = m.user_id
        WHERE m.store_id = p_store_id
        ORDER BY m.created_at, m.id
    LOOP
        CONTINUE WHEN NOT private.is_approver_role(r.role, r.is_owner) OR coalesce(r.quick_pin, '') = '';
        digest := CASE WHEN json_typeof(p_candidates) = 'object' THEN p_candidates ->> r.id::text END;
        IF private.credential_matches(digest, r.quick_pin) THEN
            PERFORM private.clear_failures(subject);
            IF private.is_digest(r.quick_pin) THEN
                UPDATE public.user_accounts SET quick_pin = private.credential_store(r.quick_pin) WHERE id = r.id;
            END IF;
            RETURN json_build_object('id', r.id, 'name', coalesce(nullif(r.display_name, ''), 'Quản lý'));
        END IF;
    END LOOP;
    PERFORM private.note_failure(subject);
    RETURN NULL;
END
$$;

-- A store code: "VL-" and four characters from a 32-letter alphabet without I, O, 0 and 1.
CREATE FUNCTION private.new_store_code() RETURNS text
LANGUAGE plpgsql VOLATILE SET search_path = pg_catalog, extensions AS $$
DECLARE
    alphabet constant text := 'ABCDEFGHJKLMNPQRSTUVWXYZ23456789';
    bytes    bytea := extensions.gen_random_bytes(4);
    code     text := 'VL-';
BEGIN
    FOR i IN 0..3 LOOP
        code := code || substr(alphabet, get_byte(bytes, i) % 32 + 1, 1);
    END LOOP;
    RETURN code;
END
$$;

-- A new store owned by the caller, with the owner's membership, in one transaction: {id, store_code, name}.
-- The device's code is used when it is free and well formed; otherwise a new one is drawn.
CREATE FUNCTION public.create_store(p_name text, p_store_code text DEFAULT NULL, p_owner_user_id uuid DEFAULT NULL)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    uid   uuid := private.require_user(p_owner_user_id);
    code  text := p_store_code;
    store public.stores%ROWTYPE;
BEGIN
    IF coalesce(btrim(p_name), '') = '' THEN
        RAISE EXCEPTION 'the store name is empty' USING ERRCODE = '22023';
    END IF;
    IF code IS NULL OR code !~ '^VL-[ABCDEFGHJKLMNPQRSTUVWXYZ2-9]{4}$' THEN
        code := private.new_store_code();
    END IF;
    FOR attempt IN 1..50 LOOP
        BEGIN
            INSERT INTO public.stores (name, store_code, status, owner_user_id)
            VALUES (btrim(p_name), code, 'active', uid)
            RETURNING * INTO store;
            EXIT;
        EXCEPTION WHEN unique_violation THEN
            IF attempt = 50 THEN
                RAISE;
            END IF;
            code := private.new_store_code();
        END;
    END LOOP;
    INSERT INTO public.store_members (user_id, store_id, role, is_owner) VALUES (uid, store.id, 'owner', true);
    RETURN json_build_object('id', store.id, 'store_code', store.store_code, 'name', store.name);
END
$$;

-- Joining by code as "waiter": {"result": "not_found" | "locked" | "already_member" | "joined", and for the
-- last three store_id, name, store_code}. The code is compared trimmed and in capitals.
CREATE FUNCTION public.join_store_by_code(p_code text, p_user_id uuid DEFAULT NULL) RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    uid     uuid := private.require_user(p_user_id);
    subject text := 'join:' || uid::text;
    wanted  text := upper(btrim(coalesce(p_code, '')));
    store   public.stores%ROWTYPE;
    added   int;
BEGIN
    PERFORM private.check_attempts(subject);
    SELECT * INTO store FROM public.stores WHERE store_code = wanted;
    IF NOT FOUND THEN
        PERFORM private.note_failure(subject);
        RETURN json_build_object('result', 'not_found');
    END IF;
    PERFORM private.clear_failures(subject);
    IF store.status IN ('suspended', 'deleted') THEN
        RETURN json_build_object('result', 'locked', 'store_id', store.id, 'name', store.name,
                                 'store_code', store.store_code);
    END IF;
    INSERT INTO public.store_members (user_id, store_id, role, is_owner) VALUES (uid, store.id, 'waiter', false)
    ON CONFLICT ON CONSTRAINT store_members_user_store_key DO NOTHING;
    GET DIAGNOSTICS added = ROW_COUNT;
    RETURN json_build_object('result', CASE WHEN added = 1 THEN 'joined' ELSE 'already_member' END,
                             'store_id', store.id, 'name', store.name, 'store_code', store.store_code);
END
$$;

REVOKE ALL ON FUNCTION
    private.attempt_limit(), private.attempt_window(), private.check_attempts(text), private.note_failure(text),
    private.clear_failures(text), private.is_digest(text), private.credential_store(text),
    private.credential_matches(text, text), private.memberships_of(uuid), private.require_user(uuid),
    private.is_approver_role(text, boolean), private.new_store_code()
    FROM PUBLIC;

REVOKE ALL ON FUNCTION
    public.register_account(text, text, text), public.login_check(text, text), public.my_memberships(uuid),
    public.has_quick_pin(), public.set_quick_pin(text), public.verify_manager_quick_pin(uuid, json),
    public.create_store(text, text, uuid), public.join_store_by_code(text, uuid)
    FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.register_account(text, text, text), public.login_check(text, text)
    TO anon, authenticated;
GRANT EXECUTE ON FUNCTION public.my_memberships(uuid), public.has_quick_pin(), public.set_quick_pin(text),
    public.verify_manager_quick_pin(uuid, json), public.create_store(text, text, uuid),
    public.join_store_by_code(text, uuid)
    TO authenticated;
