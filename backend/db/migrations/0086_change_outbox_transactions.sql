-- Each captured change names the transaction that wrote it, so realtime can tell whether it committed before a
-- subscription started (pg_current_snapshot() taken then) and leave it out for that subscription.
ALTER TABLE private.change_outbox ADD COLUMN IF NOT EXISTS xid xid8 NOT NULL DEFAULT pg_catalog.pg_current_xact_id();
