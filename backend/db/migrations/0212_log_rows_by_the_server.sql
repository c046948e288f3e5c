-- app_logs rows inserted by signed-in users carry the server's time and their author: created_at is the server's
-- now and staff_name the caller's account name (its display name, else its phone), whatever the row sent.

CREATE FUNCTION private.stamp_app_log() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public AS $$
BEGIN
    IF current_user = 'authenticated' THEN
        NEW.created_at := now();
        NEW.staff_name := (SELECT CASE WHEN btrim(a.display_name) <> '' THEN a.display_name ELSE a.phone END
                             FROM public.user_accounts a WHERE a.id = auth.uid());
    END IF;
    RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION private.stamp_app_log() FROM PUBLIC;

CREATE TRIGGER app_logs_stamp BEFORE INSERT ON public.app_logs
    FOR EACH ROW EXECUTE FUNCTION private.stamp_app_log();
