-- Attempt limits that do not lock a person out from every device, and phone numbers that are phone numbers.
--
-- Wrong passwords (per phone), unknown store codes (per account) and wrong quick PINs (per store) are counted per
-- client address: five from one address within the attempt window refuse the next try from that address only.
-- A second count across all addresses refuses every address at twenty (account_attempt_limit), so spreading the
-- guesses over many addresses gains little. A right answer clears both counts. Without a client address (a
-- gateway that sets no x-real-ip) every request counts as one address, as before.
--
-- A refusal says how long to wait: "Thử sai quá nhiều lần. Vui lòng thử lại sau N phút." (whole minutes, at
-- least one, until the window has passed since the last counted try).
--
-- register_account and login_check refuse a phone that is not a phone number (22023, HTTP 400, not counted):
-- the device's normalised form is digits, optionally after "+84"; registration also needs eight characters.

CREATE OR REPLACE FUNCTION private.account_attempt_limit() RETURNS int LANGUAGE sql IMMUTABLE AS $$ SELECT 20 $$;

-- Whole minutes until a subject whose last counted try was at p_last may try again (at least 1).
CREATE OR REPLACE FUNCTION private.minutes_to_wait(p_last timestamptz) RETURNS int
LANGUAGE sql STABLE AS $$
    SELECT greatest(1, ceil(extract(epoch FROM (p_last + private.attempt_window() - now())) / 60.0)::int)
$$;

CREATE OR REPLACE FUNCTION private.check_attempts(p_subject text, p_limit int) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    v_subject text := private.attempt_subject(p_subject);
    a         private.auth_attempts%ROWTYPE;
BEGIN
    INSERT INTO private.auth_attempts (subject) VALUES (v_subject) ON CONFLICT (subject) DO NOTHING;
    SELECT * INTO a FROM private.auth_attempts WHERE subject = v_subject FOR UPDATE;
    IF a.failures >= p_limit AND a.last_failure > now() - private.attempt_window() THEN
        RAISE EXCEPTION '%', format('Thử sai quá nhiều lần. Vui lòng thử lại sau %s phút.',
                                   private.minutes_to_wait(a.last_failure))
            USING ERRCODE = 'PT429', HINT = 'Try again after ' || private.attempt_window()::text;
    END IF;
END
$$;

-- The subject as tried from this request's address ("login:+84901234567@127.0.0.1").
CREATE OR REPLACE FUNCTION private.device_subject(p_subject text) RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT p_subject || '@' || coalesce(private.client_address(), '?')
$$;

-- Refuses the try when this address or all addresses together reached their limit for the subject. The address
-- count is locked first, everywhere, so concurrent tries never wait on each other in opposite orders.
CREATE OR REPLACE FUNCTION private.check_account_attempts(p_subject text) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM private.check_attempts(private.device_subject(p_subject), private.attempt_limit());
    PERFORM private.check_attempts(p_subject, private.account_attempt_limit());
END
$$;

CREATE OR REPLACE FUNCTION private.note_account_failure(p_subject text) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM private.note_failure(private.device_subject(p_subject));
    PERFORM private.note_failure(p_subject);
END
$$;

CREATE OR REPLACE FUNCTION private.clear_account_failures(p_subject text) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM private.clear_failures(private.device_subject(p_subject));
    PERFORM private.clear_failures(p_subject);
END
$$;

-- The device's normalised phone: digits, optionally after "+84".
CREATE OR REPLACE FUNCTION private.is_phone_text(p text) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$ SELECT coalesce(p, '') ~ '^(\+84)?[0-9]+$' $$;

-- Accounts -------------------------------------------------------------------------------------------------------

CREATE OR REPLACE FUNCTION public.register_account(p_phone text, p_password_hash text, p_display_name text) RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    acc     public.user_accounts%ROWTYPE;
    address text;
BEGIN
    IF coalesce(btrim(p_phone), '') = '' THEN
        RAISE EXCEPTION 'the phone number is empty' USING ERRCODE = '22023';
    END IF;
    IF NOT private.is_phone_text(p_phone) OR length(p_phone) < 8 THEN
        RAISE EXCEPTION 'Số điện thoại không hợp lệ.' USING ERRCODE = '22023';
    END IF;
    address := private.check_address_attempts('register');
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

-- The login check. An empty phone is simply not registered; text that is no phone number is refused.
CREATE OR REPLACE FUNCTION public.login_check(p_phone text, p_password_hash text) RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    subject text := 'login:' || coalesce(p_phone, '');
    acc     public.user_accounts%ROWTYPE;
BEGIN
    IF coalesce(p_phone, '') <> '' AND NOT private.is_phone_text(p_phone) THEN
        RAISE EXCEPTION 'Số điện thoại không hợp lệ.' USING ERRCODE = '22023';
    END IF;
    PERFORM private.check_account_attempts(subject);
    SELECT * INTO acc FROM public.user_accounts WHERE phone = p_phone;
    IF NOT FOUND THEN
        PERFORM private.note_account_failure(subject);
        RETURN json_build_object('result', 'not_registered');
    END IF;
    IF NOT private.credential_matches(p_password_hash, acc.password_hash) THEN
        PERFORM private.note_account_failure(subject);
        RETURN json_build_object('result', 'wrong_password');
    END IF;
    PERFORM private.clear_account_failures(subject);
    IF private.is_digest(acc.password_hash) THEN
        UPDATE public.user_accounts SET password_hash = private.credential_store(acc.password_hash) WHERE id = acc.id;
    END IF;
    RETURN json_build_object('result', 'ok', 'id', acc.id, 'display_name', acc.display_name,
                             'access_token', private.mint_user_token(acc.id),
                             'stores', private.memberships_of(acc.id));
END
$$;

-- Stores ---------------------------------------------------------------------------------------------------------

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
    PERFORM private.check_account_attempts(subject);
    SELECT * INTO store FROM public.stores WHERE store_code = wanted;
    IF NOT FOUND THEN
        PERFORM private.note_account_failure(subject);
        IF address IS NOT NULL THEN
            PERFORM private.note_failure(address);
        END IF;
        RETURN json_build_object('result', 'not_found');
    END IF;
    PERFORM private.clear_account_failures(subject);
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

-- Manager approval: wrong PINs are counted per store and device.
CREATE OR REPLACE FUNCTION public.verify_manager_quick_pin(p_store_id uuid, p_candidates json) RETURNS json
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
    PERFORM private.check_account_attempts(subject);
    FOR r IN
        SELECT a.id, a.display_name, a.quick_pin, m.role, m.is_owner
        FROM public.store_members m JOIN public.user_accounts a ON a.id = m.user_id
        WHERE m.store_id = p_store_id
        ORDER BY m.created_at, m.id
    LOOP
        CONTINUE WHEN NOT private.is_approver_role(r.role, r.is_owner) OR coalesce(r.quick_pin, '') = '';
        digest := CASE WHEN json_typeof(p_candidates) = 'object' THEN p_candidates ->> r.id::text END;
        IF private.credential_matches(digest, r.quick_pin) THEN
            PERFORM private.clear_account_failures(subject);
            IF private.is_digest(r.quick_pin) THEN
                UPDATE public.user_accounts SET quick_pin = private.credential_store(r.quick_pin) WHERE id = r.id;
            END IF;
            RETURN json_build_object('id', r.id, 'name', coalesce(nullif(r.display_name, ''), 'Quản lý'));
        END IF;
    END LOOP;
    PERFORM private.note_account_failure(subject);
    RETURN NULL;
END
$$;

REVOKE ALL ON FUNCTION private.account_attempt_limit(), private.minutes_to_wait(timestamptz),
    private.device_subject(text), private.check_account_attempts(text), private.note_account_failure(text),
    private.clear_account_failures(text), private.is_phone_text(text)
    FROM PUBLIC;
