-- Published builds of the application, one row per platform and build. Provisioned by the operator (service key);
-- every client (signed in or not) may read them and none may change them.

CREATE TABLE public.app_versions (
    id              uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    platform        text NOT NULL,
    build_number    numeric NOT NULL,
    version_name    text,
    download_url    text,
    changelog       text,
    is_force_update boolean NOT NULL DEFAULT false,
    created_at      timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX app_versions_platform_build_idx ON public.app_versions (platform, build_number DESC);

ALTER TABLE public.app_versions ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.app_versions FORCE ROW LEVEL SECURITY;
REVOKE ALL ON public.app_versions FROM PUBLIC, anon, authenticated;
GRANT SELECT ON public.app_versions TO anon, authenticated;
GRANT ALL ON public.app_versions TO service_role;
CREATE POLICY app_versions_read ON public.app_versions FOR SELECT TO anon, authenticated USING (true);
