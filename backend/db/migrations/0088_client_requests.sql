-- Requests carried out under an id made by the client.
--
-- A write function keyed by a client-made id remembers what it was asked (kind + id, the request's normalised
-- arguments as jsonb). Called again with that id it writes nothing and answers `created: false`, `same` (the
-- remembered request equals this one) and `stored` (what the first call asked for), so a retry sent after the
-- user changed the form never reports the new values as written. Rows older than 30 days are dropped as new
-- ones come in: a retry never comes days later.
--
-- Only functions running as their owner reach these (private is closed to client roles).

CREATE TABLE IF NOT EXISTS private.client_requests (
    kind       text NOT NULL CHECK (length(kind) <= 64),
    id         uuid NOT NULL,
    store_id   uuid,
    request    jsonb NOT NULL,
    created_at timestamptz NOT NULL DEFAULT now(),
    PRIMARY KEY (kind, id)
);
REVOKE ALL ON private.client_requests FROM PUBLIC;
CREATE INDEX IF NOT EXISTS client_requests_created_idx ON private.client_requests (created_at);

CREATE OR REPLACE FUNCTION private.remember_request(p_kind text, p_id uuid, p_store uuid, p_request jsonb)
RETURNS void LANGUAGE plpgsql SET search_path = pg_catalog AS $$
BEGIN
    INSERT INTO private.client_requests (kind, id, store_id, request)
    VALUES (p_kind, p_id, p_store, coalesce(p_request, 'null'::jsonb))
    ON CONFLICT (kind, id) DO NOTHING;
    DELETE FROM private.client_requests
     WHERE created_at < now() - interval '30 days'
       AND ctid IN (SELECT ctid FROM private.client_requests
                     WHERE created_at < now() - interval '30 days' LIMIT 100);
END
$$;
REVOKE ALL ON FUNCTION private.remember_request(text, uuid, uuid, jsonb) FROM PUBLIC;

-- The request remembered under (kind, id), or NULL.
CREATE OR REPLACE FUNCTION private.repeated_request(p_kind text, p_id uuid) RETURNS jsonb
LANGUAGE sql STABLE SET search_path = pg_catalog AS $$
    SELECT request FROM private.client_requests WHERE kind = p_kind AND id = p_id
$$;
REVOKE ALL ON FUNCTION private.repeated_request(text, uuid) FROM PUBLIC;

-- The members a repeated call adds to its answer. A row written before its request was remembered has none:
-- `same` is false and `stored` null (the client then says the id was stored with other content).
CREATE OR REPLACE FUNCTION private.repeat_answer(p_stored jsonb, p_request jsonb) RETURNS jsonb
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog AS $$
    SELECT jsonb_build_object('created', false,
                              'same', coalesce(p_stored = p_request, false),
                              'stored', p_stored)
$$;
REVOKE ALL ON FUNCTION private.repeat_answer(jsonb, jsonb) FROM PUBLIC;
