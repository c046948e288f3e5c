-- Void records of the table service, append-only: members of the store insert and read them, nobody changes
-- or removes them.
--
-- ban_session_void_logs: a cancelled or reduced dish (and one row per item of a cancelled table), shown to the
--   kitchen as a notice; id and created_at are made by the server whatever the client sends.
-- void_audit_logs: one row per voided item or cancelled table, for the reports; the id is the client's (a
--   retry sends the same one), created_at the server's, and the requester must be the signed-in caller.

CREATE TABLE public.ban_session_void_logs (
    id           uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    store_id     uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    session_id   uuid,
    table_label  text,
    product_name text,
    action       text NOT NULL DEFAULT 'cancel',
    old_qty      numeric NOT NULL DEFAULT 0,
    new_qty      numeric NOT NULL DEFAULT 0,
    reason       text,
    staff_name   text,
    created_at   timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT ban_session_void_logs_session_fkey FOREIGN KEY (store_id, session_id)
        REFERENCES public.ban_sessions (store_id, id) ON DELETE SET NULL (session_id)
);
CREATE INDEX ban_session_void_logs_store_created_idx ON public.ban_session_void_logs (store_id, created_at);

CREATE TABLE public.void_audit_logs (
    id                   uuid PRIMARY KEY,
    store_id             uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    void_type            text NOT NULL,
    reference_id         text,
    label                text,
    requested_by_user_id uuid,
    requested_by_name    text,
    approved_by_user_id  uuid,
    approved_by_name     text,
    reason               text,
    amount               numeric NOT NULL DEFAULT 0,
    details_json         jsonb,
    created_at           timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX void_audit_logs_store_created_idx ON public.void_audit_logs (store_id, created_at);

-- The server's own id and time on every new row.
CREATE FUNCTION private.stamp_void_log() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog AS $$
BEGIN
    IF TG_TABLE_NAME = 'ban_session_void_logs' THEN
        NEW.id := gen_random_uuid();
    END IF;
    NEW.created_at := now();
    RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION private.stamp_void_log() FROM PUBLIC;
CREATE TRIGGER ban_session_void_logs_stamp BEFORE INSERT ON public.ban_session_void_logs
    FOR EACH ROW EXECUTE FUNCTION private.stamp_void_log();
CREATE TRIGGER void_audit_logs_stamp BEFORE INSERT ON public.void_audit_logs
    FOR EACH ROW EXECUTE FUNCTION private.stamp_void_log();

SELECT private.secure_store_table('public.ban_session_void_logs');
SELECT private.secure_store_table('public.void_audit_logs');

-- Append-only for members.
DROP POLICY member_update ON public.ban_session_void_logs;
DROP POLICY member_delete ON public.ban_session_void_logs;
REVOKE UPDATE, DELETE ON public.ban_session_void_logs FROM authenticated;
DROP POLICY member_update ON public.void_audit_logs;
DROP POLICY member_delete ON public.void_audit_logs;
REVOKE UPDATE, DELETE ON public.void_audit_logs FROM authenticated;

CREATE POLICY requester_is_caller ON public.void_audit_logs AS RESTRICTIVE FOR INSERT TO authenticated
    WITH CHECK (requested_by_user_id = (SELECT auth.uid()));
