-- Table service: the floor (zones and dining tables), table sessions and their items, the quick options of a
-- product, and the staff members who serve and sell.
--
-- Ids are made by the client (uuid); instants are timestamptz; money and quantities are numeric.
-- Children stay in their parent's store: a table names a zone, a session a table and an item a session of the
-- same store (foreign keys on (store_id, id)).
-- ban_sessions: at most one "open" session per table (partial unique index).
-- staff_members: one row per member who has served or sold (id = the member's store_members id);
--   updated_at holds whole milliseconds since the epoch.
-- product_modifiers: rows reached through their product (secured as children of products).

CREATE TABLE public.staff_members (
    id         uuid PRIMARY KEY,
    store_id   uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    name       text,
    role       text,
    phone      text,
    is_active  boolean NOT NULL DEFAULT true,
    updated_at bigint DEFAULT (extract(epoch FROM clock_timestamp()) * 1000)::bigint,
    created_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX staff_members_store_idx ON public.staff_members (store_id);
SELECT private.secure_store_table('public.staff_members');

CREATE TABLE public.ban_zones (
    id          uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    store_id    uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    name        text NOT NULL DEFAULT '',
    color       text,
    color_value bigint,
    icon_code   integer,
    sort_order  integer,
    is_active   boolean NOT NULL DEFAULT true,
    created_at  timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT ban_zones_store_id_id_key UNIQUE (store_id, id)
);
CREATE INDEX ban_zones_store_idx ON public.ban_zones (store_id, sort_order);
SELECT private.secure_store_table('public.ban_zones');

CREATE TABLE public.ban_dining_tables (
    id         uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    store_id   uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    zone_id    uuid,
    name       text,
    label      text,
    capacity   integer,
    seats      integer,
    shape      text,
    sort_order integer NOT NULL DEFAULT 0,
    is_active  boolean NOT NULL DEFAULT true,
    pos_x      double precision,
    pos_y      double precision,
    created_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT ban_dining_tables_store_id_id_key UNIQUE (store_id, id),
    CONSTRAINT ban_dining_tables_zone_fkey FOREIGN KEY (store_id, zone_id)
        REFERENCES public.ban_zones (store_id, id) ON DELETE CASCADE
);
CREATE INDEX ban_dining_tables_store_idx ON public.ban_dining_tables (store_id);
CREATE INDEX ban_dining_tables_zone_idx ON public.ban_dining_tables (zone_id);
SELECT private.secure_store_table('public.ban_dining_tables');

CREATE TABLE public.ban_sessions (
    id           uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    store_id     uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    table_id     uuid NOT NULL,
    status       text NOT NULL DEFAULT 'open' CHECK (status IN ('open', 'closed', 'cancelled')),
    opened_at    timestamptz NOT NULL DEFAULT now(),
    closed_at    timestamptz,
    total_amount numeric NOT NULL DEFAULT 0,
    guest_count  integer NOT NULL DEFAULT 1,
    waiter_id    uuid,
    CONSTRAINT ban_sessions_store_id_id_key UNIQUE (store_id, id),
    CONSTRAINT ban_sessions_table_fkey FOREIGN KEY (store_id, table_id)
        REFERENCES public.ban_dining_tables (store_id, id) ON DELETE CASCADE
);
CREATE UNIQUE INDEX ban_sessions_one_open_per_table ON public.ban_sessions (table_id) WHERE status = 'open';
CREATE INDEX ban_sessions_store_open_idx ON public.ban_sessions (store_id) WHERE status = 'open';
CREATE INDEX ban_sessions_table_idx ON public.ban_sessions (store_id, table_id);
SELECT private.secure_store_table('public.ban_sessions');

CREATE TABLE public.ban_session_items (
    id             uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    store_id       uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    session_id     uuid NOT NULL,
    product_id     uuid,
    product_name   text,
    unit_price     numeric,
    price          numeric,
    quantity       numeric NOT NULL DEFAULT 1,
    subtotal       numeric,
    note           text,
    modifiers_json text,
    added_at       timestamptz NOT NULL DEFAULT now(),
    kitchen_status text DEFAULT 'chua_gui' CHECK (length(kitchen_status) <= 32),
    added_by       text,
    CONSTRAINT ban_session_items_store_id_id_key UNIQUE (store_id, id),
    CONSTRAINT ban_session_items_session_fkey FOREIGN KEY (store_id, session_id)
        REFERENCES public.ban_sessions (store_id, id) ON DELETE CASCADE
);
CREATE INDEX ban_session_items_session_idx ON public.ban_session_items (session_id, added_at);
SELECT private.secure_store_table('public.ban_session_items');

CREATE TABLE public.product_modifiers (
    id           uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    product_id   uuid NOT NULL REFERENCES public.products (id) ON DELETE CASCADE,
    group_name   text,
    name         text NOT NULL DEFAULT '',
    price_adjust numeric NOT NULL DEFAULT 0,
    sort_order   integer NOT NULL DEFAULT 0,
    is_active    boolean NOT NULL DEFAULT true,
    created_at   timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX product_modifiers_product_idx ON public.product_modifiers (product_id);
SELECT private.secure_child_table('public.product_modifiers', 'public.products', 'product_id');
