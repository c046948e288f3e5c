-- Schema change tracking for the REST schema cache: every DDL statement bumps private.schema_version and sends
-- NOTIFY pgrst 'reload schema', so running back ends reload without a restart. Event triggers need a
-- superuser; where the migration runs without one, only the counter is created (reload by NOTIFY by hand).

CREATE SEQUENCE IF NOT EXISTS private.schema_version;
REVOKE ALL ON SEQUENCE private.schema_version FROM PUBLIC;

CREATE OR REPLACE FUNCTION private.schema_changed() RETURNS event_trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
BEGIN
    PERFORM nextval('private.schema_version');
    PERFORM pg_notify('pgrst', 'reload schema');
END
$$;
REVOKE ALL ON FUNCTION private.schema_changed() FROM PUBLIC;

DO $$
BEGIN
    IF (SELECT rolsuper FROM pg_roles WHERE rolname = current_user) THEN
        DROP EVENT TRIGGER IF EXISTS velico_schema_changed;
        CREATE EVENT TRIGGER velico_schema_changed ON ddl_command_end
            EXECUTE FUNCTION private.schema_changed();
        DROP EVENT TRIGGER IF EXISTS velico_schema_dropped;
        CREATE EVENT TRIGGER velico_schema_dropped ON sql_drop
            EXECUTE FUNCTION private.schema_changed();
    END IF;
END
$$;
