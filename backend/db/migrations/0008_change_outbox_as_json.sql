-- Realtime renders captured rows exactly as REST renders table rows (to_json): the outbox keeps them as json
-- text, so json columns keep their own text and large floats their notation (jsonb would normalise both).
ALTER TABLE private.change_outbox
    ALTER COLUMN record TYPE json USING record::json,
    ALTER COLUMN old_record TYPE json USING old_record::json;

CREATE OR REPLACE FUNCTION private.capture_change() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
DECLARE
    new_id bigint;
BEGIN
    INSERT INTO private.change_outbox (schema_name, table_name, change_type, record, old_record)
    VALUES (TG_TABLE_SCHEMA, TG_TABLE_NAME, TG_OP,
            CASE WHEN TG_OP <> 'DELETE' THEN to_json(NEW) END,
            CASE WHEN TG_OP <> 'INSERT' THEN to_json(OLD) END)
    RETURNING id INTO new_id;
    PERFORM pg_notify('velico_changes', new_id::text);
    RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION private.capture_change() FROM PUBLIC;
