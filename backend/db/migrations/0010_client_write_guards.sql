-- Triggers that hold who writes a table over REST. Only a signed-in user's own writes are checked (current_user is
-- "authenticated"); the back end's functions run as their owner. They run as the signed-in user, so they call
-- public functions only, and a row that row security keeps from the user has no store anyone may open.
--
-- guard_module_write(module, message [, 'product_id']): inserting, changing or deleting a row needs the module
--   (can_open_module) of the row's store, before and after the change; with 'product_id', of the store of the
--   row's product. Otherwise 42501 with the message.
-- refuse_client_write(message): no signed-in user writes the table at all; 42501 with the message.

CREATE FUNCTION private.guard_module_write() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public AS $$
DECLARE
    v_module text := TG_ARGV[0];
    v_old uuid;
    v_new uuid;
BEGIN
    IF current_user <> 'authenticated' THEN
        RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
    END IF;
    IF TG_NARGS > 2 AND TG_ARGV[2] = 'product_id' THEN
        IF TG_OP <> 'INSERT' THEN
            SELECT p.store_id INTO v_old FROM public.products p WHERE p.id = OLD.product_id;
        END IF;
        IF TG_OP <> 'DELETE' THEN
            SELECT p.store_id INTO v_new FROM public.products p WHERE p.id = NEW.product_id;
        END IF;
    ELSE
        IF TG_OP <> 'INSERT' THEN
            v_old := OLD.store_id;
        END IF;
        IF TG_OP <> 'DELETE' THEN
            v_new := NEW.store_id;
        END IF;
    END IF;
    IF (TG_OP <> 'INSERT' AND NOT public.can_open_module(v_old, v_module))
       OR (TG_OP <> 'DELETE' AND NOT public.can_open_module(v_new, v_module)) THEN
        RAISE EXCEPTION '%', TG_ARGV[1] USING ERRCODE = '42501';
    END IF;
    RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
END
$$;

CREATE FUNCTION private.refuse_client_write() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public AS $$
BEGIN
    IF current_user = 'authenticated' THEN
        RAISE EXCEPTION '%', TG_ARGV[0] USING ERRCODE = '42501';
    END IF;
    RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
END
$$;

REVOKE ALL ON FUNCTION private.guard_module_write(), private.refuse_client_write() FROM PUBLIC;
