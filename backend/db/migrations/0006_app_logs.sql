-- The audit log of business events (logins, checkouts, kitchen sends, stock changes, printing), one row per event
-- and store. The back end makes id and created_at; the activity log reads the newest rows of its store first.
-- Reachable by the store's members only.

CREATE TABLE public.app_logs (
    id         uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    store_id   uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    device_id  text,
    staff_name text,
    level      text NOT NULL DEFAULT 'INFO',
    tag        text,
    message    text,
    details    jsonb,
    created_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX app_logs_store_created_idx ON public.app_logs (store_id, created_at DESC);

SELECT private.secure_store_table('public.app_logs');
