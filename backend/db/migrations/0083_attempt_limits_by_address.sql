-- Store codes cannot be harvested: stores are made only by create_store, and guesses are limited per client
-- address as well as per account.
--
-- The client address is the request's "x-real-ip" header as the server publishes it (the socket's peer, or
-- behind a trusted proxy the address that proxy forwards; a client's own x-real-ip never reaches SQL). Without
-- one (a deployment whose gateway sets none) the per-address limits do not apply.
--
-- Counted per address within the attempt window (ten minutes); the next try after the limit is refused with
-- SQLSTATE PT429 (HTTP 429) "Thử sai quá nhiều lần. Vui lòng thử lại sau ít phút." until the window has passed
-- since the last counted one:
--   join_store_by_code: unknown codes, 10 (besides five per account); a right code does not clear it;
--   register_account and create_store: each account and each store made, 10 — so a script can neither make
--   accounts to spread its guesses over, nor confirm codes by having create_store replace a taken one.
-- The other limits (login per phone, PIN per store) keep their counts and now answer with the same text.

-- Subjects hold client text (a phone): long ones are kept as a prefix and a digest.
CREATE OR REPLACE FUNCTION private.attempt_subject(p_subject text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN length(p_subject) <= 100 THEN p_subject
                ELSE left(p_subject, 60) || '#' || md5(p_subject) END
$$;

CREATE OR REPLACE FUNCTION private.address_attempt_limit() RETURNS int LANGUAGE sql IMMUTABLE AS $$ SELECT 10 $$;

-- The request's client address as the server published it, or null.
CREATE OR REPLACE FUNCTION private.client_address() RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT nullif(btrim(left(nullif(current_setting('request.headers', true), '')::json ->> 'x-real-ip', 64)), '')
$$;

-- Locks the subject's row for the rest of the transaction (concurrent tries queue up) and refuses the try when
-- the limit is reached.
CREATE OR REPLACE FUNCTION private.check_attempts(p_subject text, p_limit int) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    v_subject text := private.attempt_subject(p_subject);
    a         private.auth_attempts%ROWTYPE;
BEGIN
    INSERT INTO private.auth_attempts (subject) VALUES (v_subject) ON CONFLICT (subject) DO NOTHING;
    SELECT * INTO a FROM private.auth_attempts WHERE subject = v_subject FOR UPDATE;
    IF a.failures >= p_limit AND a.last_failure > now() - private.attempt_window() THEN
        RAISE EXCEPTION 'Thử sai quá nhiều lần. Vui lòng thử lại sau ít phút.' USING ERRCODE = 'PT429',
            HINT = 'Try again after ' || private.attempt_window()::text;
    END IF;
END
$$;

CREATE OR REPLACE FUNCTION private.check_attempts(p_subject text) RETURNS void
LANGUAGE sql AS $$
    SELECT private.check_attempts(p_subject, private.attempt_limit())
$$;

-- Counts one try (a wrong answer, or a counted action) of the subject.
CREATE OR REPLACE FUNCTION private.note_failure(p_subject text) RETURNS void
LANGUAGE sql AS $$
    UPDATE private.auth_attempts
    SET failures = CASE WHEN last_failure IS NULL OR last_failure <= now() - private.attempt_window() THEN 1
                        ELSE failures + 1 END,
        last_failure = now()
    WHERE subject = private.attempt_subject(p_subject)
$$;

CREATE OR REPLACE FUNCTION private.clear_failures(p_subject text) RETURNS void
LANGUAGE sql AS $$
    DELETE FROM private.auth_attempts WHERE subject = private.attempt_subject(p_subject)
$$;

-- The per-address subject of an action ("join-from:127.0.0.1"), checked against the address limit; null
-- when the address is unknown.
CREATE OR REPLACE FUNCTION private.check_address_attempts(p_action text) RETURNS text
LANGUAGE plpgsql AS $$
DECLARE
    v_subject text := p_action || '-from:' || private.client_address();
BEGIN
    IF v_subject IS NOT NULL THEN
        PERFORM private.check_attempts(v_subject, private.address_attempt_limit());
    END IF;
    RETURN v_subject;
END
$$;

-- Stores ---------------------------------------------------------------------------------------------------------

-- No direct inserts (a taken code would answer a conflict), and no changing a store's code.
DROP POLICY IF EXISTS stores_insert ON public.stores;
REVOKE INSERT, UPDATE ON public.stores FROM authenticated;
GRANT UPDATE (name, status, owner_user_id) ON public.stores TO authenticated;

-- A new account: {id, phone, display_name, access_token}. A phone that exists fails with 23505.
CREATE OR REPLACE FUNCTION public.register_account(p_phone text, p_password_hash text, p_display_name text) RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    acc     public.user_accounts%ROWTYPE;
    address text := private.check_address_attempts('register');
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
    IF address IS NOT NULL THEN
        PERFORM private.note_failure(address);
    END IF;
    RETURN json_build_object('id', acc.id, 'phone', acc.phone, 'display_name', acc.display_name,
                             'access_token', private.mint_user_token(acc.id));
END
$$;

-- A new store owned by the caller, with the owner's membership, in one transaction: {id, store_code, name}.
-- The device's code is used when it is free and well formed; otherwise a new one is drawn.
CREATE OR REPLACE FUNCTION public.create_store(p_name text, p_store_code text DEFAULT NULL,
                                               p_owner_user_id uuid DEFAULT NULL)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    uid     uuid := private.require_user(p_owner_user_id);
    address text := private.check_address_attempts('create-store');
    code    text := p_store_code;
    store   public.stores%ROWTYPE;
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
    IF address IS NOT NULL THEN
        PERFORM private.note_failure(address);
    END IF;
    RETURN json_build_object('id', store.id, 'store_code', store.store_code, 'name', store.name);
END
$$;

-- Joining by code as "waiter": {"result": "not_found" | "locked" | "already_member" | "joined", and for the
-- last three store_id, name, store_code}. The code is compared trimmed and in capitals.
CREATE OR REPLACE FUNCTION public.join_store_by_code(p_code text, p_user_id uuid DEFAULT NULL) RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    uid     uuid := private.require_user(p_user_id);
    subject text := 'join:' || uid::text;
    address text := private.check_address_attempts('join');
    wanted  text := upper(btrim(coalesce(p_code, '')));
    store   public.stores%ROWTYPE;
    added   int;
BEGIN
    PERFORM private.check_attempts(subject);
    SELECT * INTO store FROM public.stores WHERE store_code = wanted;
    IF NOT FOUND THEN
        PERFORM private.note_failure(subject);
        IF address IS NOT NULL THEN
            PERFORM private.note_failure(address);
        END IF;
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

REVOKE ALL ON FUNCTION private.attempt_subject(text), private.address_attempt_limit(), private.client_address(),
    private.check_attempts(text, int), private.check_address_attempts(text)
    FROM PUBLIC;
