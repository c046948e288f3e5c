-- Kitchen rounds: one kitchen_tickets row per round sent (from a table session or the counter's takeaway) and
-- one kitchen_ticket_items row per line, read by the kitchen display and the print server.
--
-- A ticket belongs to its session's store; its items to the ticket's store and go with the ticket. A session's
-- rounds are numbered 1, 2, … (unique per session). Ticket status: "cho" → "dang_lam" → "xong", or "huy".
-- archived_at set: the kitchen board no longer shows the ticket (done_at keeps the time it was finished).
-- Both tables feed realtime (channel "kitchen_<store>", filtered on store_id).

CREATE TABLE public.kitchen_tickets (
    id           uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    store_id     uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    session_id   uuid,
    table_id     uuid,
    zone_id      uuid,
    table_label  text,
    zone_label   text,
    round        integer NOT NULL DEFAULT 1,
    status       text NOT NULL DEFAULT 'cho' CHECK (status IN ('cho', 'dang_lam', 'xong', 'huy')),
    sent_at      timestamptz NOT NULL DEFAULT now(),
    started_at   timestamptz,
    done_at      timestamptz,
    archived_at  timestamptz,
    note         text,
    order_note   text,
    station_code text,
    CONSTRAINT kitchen_tickets_store_id_id_key UNIQUE (store_id, id),
    CONSTRAINT kitchen_tickets_session_round_key UNIQUE (session_id, round),
    CONSTRAINT kitchen_tickets_session_fkey FOREIGN KEY (store_id, session_id)
        REFERENCES public.ban_sessions (store_id, id) ON DELETE CASCADE
);
CREATE INDEX kitchen_tickets_store_sent_idx ON public.kitchen_tickets (store_id, sent_at);
SELECT private.secure_store_table('public.kitchen_tickets');

CREATE TABLE public.kitchen_ticket_items (
    id              uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    store_id        uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    ticket_id       uuid NOT NULL,
    session_item_id uuid,
    product_id      uuid,
    name            text,
    product_name    text,
    qty             integer,
    quantity        numeric NOT NULL DEFAULT 1,
    note            text,
    free_note       text,
    kitchen_note    text,
    modifiers_json  text,
    station_code    text,
    done            boolean NOT NULL DEFAULT false,
    CONSTRAINT kitchen_ticket_items_ticket_fkey FOREIGN KEY (store_id, ticket_id)
        REFERENCES public.kitchen_tickets (store_id, id) ON DELETE CASCADE,
    CONSTRAINT kitchen_ticket_items_session_item_fkey FOREIGN KEY (store_id, session_item_id)
        REFERENCES public.ban_session_items (store_id, id) ON DELETE SET NULL (session_item_id)
);
CREATE INDEX kitchen_ticket_items_ticket_idx ON public.kitchen_ticket_items (ticket_id);
CREATE INDEX kitchen_ticket_items_session_item_idx ON public.kitchen_ticket_items (session_item_id);
SELECT private.secure_store_table('public.kitchen_ticket_items');
