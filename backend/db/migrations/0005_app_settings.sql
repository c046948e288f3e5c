-- Store settings: one text value per store and key ("shop_name", "loyalty_rate", "module_config_v2", …).
-- Written by upsert on (store_id, key); the writers through the settings repository send a fresh id with every
-- write, other writers leave it to the default. Reachable by the store's members only; changes feed realtime
-- (the printer configuration follows its row).

CREATE TABLE public.app_settings (
    id         uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    store_id   uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    key        text NOT NULL,
    value      text,
    created_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT app_settings_store_id_key_key UNIQUE (store_id, key)
);

SELECT private.secure_store_table('public.app_settings');
