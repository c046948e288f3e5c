-- Several back ends on one database.
--
-- Broadcasts reach a topic's members on every server: a server relays each broadcast it delivers on
-- "velico_broadcasts" — the message itself, or "@<id> <server>" naming a row here when the message is too long
-- for a notification. Every server reads the relayed ones of the others.
--
-- The change outbox is pruned by when the writing transactions ended, not by when they wrote: a row of a
-- transaction that ran for hours is kept as long as any other after its commit, whichever server prunes.

CREATE TABLE IF NOT EXISTS private.broadcast_relay (
    id         bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    message    json NOT NULL,
    created_at timestamptz NOT NULL DEFAULT now()
);
REVOKE ALL ON private.broadcast_relay FROM PUBLIC;

CREATE OR REPLACE FUNCTION private.relay_broadcast(p_server text, p_message text) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog AS $$
DECLARE
    new_id bigint;
BEGIN
    IF octet_length(p_message) <= 7500 THEN
        PERFORM pg_notify('velico_broadcasts', p_message);
    ELSE
        INSERT INTO private.broadcast_relay (message) VALUES (p_message::json) RETURNING id INTO new_id;
        PERFORM pg_notify('velico_broadcasts', '@' || new_id || ' ' || p_server);
    END IF;
END
$$;
REVOKE ALL ON FUNCTION private.relay_broadcast(text, text) FROM PUBLIC;

-- Now and then the oldest running transaction is noted: every transaction before it had ended by then.
CREATE TABLE IF NOT EXISTS private.change_outbox_marks (
    taken_at     timestamptz NOT NULL DEFAULT now(),
    ended_before xid8 NOT NULL
);
REVOKE ALL ON private.change_outbox_marks FROM PUBLIC;
CREATE INDEX IF NOT EXISTS change_outbox_xid_idx ON private.change_outbox (xid);

CREATE OR REPLACE FUNCTION private.prune_change_outbox(keep interval DEFAULT interval '1 hour') RETURNS bigint
LANGUAGE plpgsql SET search_path = pg_catalog AS $$
DECLARE
    cutoff xid8;
    gone   bigint;
BEGIN
    INSERT INTO private.change_outbox_marks (ended_before) VALUES (pg_snapshot_xmin(pg_current_snapshot()));
    SELECT max(ended_before) INTO cutoff FROM private.change_outbox_marks WHERE taken_at < now() - keep;
    DELETE FROM private.broadcast_relay WHERE created_at < now() - keep;
    IF cutoff IS NULL THEN
        RETURN 0;
    END IF;
    WITH d AS (DELETE FROM private.change_outbox WHERE xid < cutoff RETURNING 1) SELECT count(*) INTO gone FROM d;
    DELETE FROM private.change_outbox_marks WHERE taken_at < now() - keep AND ended_before < cutoff;
    RETURN gone;
END
$$;
REVOKE ALL ON FUNCTION private.prune_change_outbox(interval) FROM PUBLIC;
