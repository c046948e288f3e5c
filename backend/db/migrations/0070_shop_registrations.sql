-- Shops registered by the onboarding wizard: one row per e-mail (empty text when none was given), written by
-- upsert so a second registration with the same e-mail overwrites the first. Nothing in the application reads
-- them back.
--
-- Access: the wizard runs before anyone signs in, so the anon role (and signed-in users) may register, but only
-- through public.register_shop(...), which upserts one row with bounded texts. No client role can read, list,
-- change or delete rows directly; the operator reads them with the service key.

CREATE TABLE public.shop_registrations (
    email        text PRIMARY KEY CHECK (length(email) <= 254),
    shop_name    text NOT NULL CHECK (length(shop_name) <= 200),
    owner_name   text NOT NULL CHECK (length(owner_name) <= 200),
    phone        text NOT NULL CHECK (length(phone) <= 40),
    address      text NOT NULL DEFAULT '' CHECK (length(address) <= 300),
    city         text NOT NULL CHECK (length(city) <= 200),
    app_version  text NOT NULL CHECK (length(app_version) <= 40),
    installed_at text NOT NULL CHECK (length(installed_at) <= 40),
    last_seen_at text NOT NULL CHECK (length(last_seen_at) <= 40)
);

-- Row security on and no policy: client roles reach no row even if a grant appears later. The function below
-- runs as the table's owner, to whom (RLS not forced) the table is open.
ALTER TABLE public.shop_registrations ENABLE ROW LEVEL SECURITY;
REVOKE ALL ON public.shop_registrations FROM PUBLIC, anon, authenticated;
GRANT ALL ON public.shop_registrations TO service_role;

CREATE FUNCTION public.register_shop(p_shop_name text, p_owner_name text, p_email text, p_phone text,
                                     p_address text, p_city text, p_app_version text, p_installed_at text,
                                     p_last_seen_at text)
RETURNS void
LANGUAGE sql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
    INSERT INTO public.shop_registrations AS r
        (email, shop_name, owner_name, phone, address, city, app_version, installed_at, last_seen_at)
    VALUES (btrim(lower(coalesce(p_email, ''))), btrim(coalesce(p_shop_name, '')), btrim(coalesce(p_owner_name, '')),
            btrim(coalesce(p_phone, '')), coalesce(p_address, ''), btrim(coalesce(p_city, '')),
            coalesce(p_app_version, ''), coalesce(p_installed_at, ''), coalesce(p_last_seen_at, ''))
    ON CONFLICT (email) DO UPDATE SET
        shop_name = excluded.shop_name, owner_name = excluded.owner_name, phone = excluded.phone,
        address = excluded.address, city = excluded.city, app_version = excluded.app_version,
        installed_at = excluded.installed_at, last_seen_at = excluded.last_seen_at
$$;

REVOKE ALL ON FUNCTION public.register_shop(text, text, text, text, text, text, text, text, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.register_shop(text, text, text, text, text, text, text, text, text)
    TO anon, authenticated, service_role;
