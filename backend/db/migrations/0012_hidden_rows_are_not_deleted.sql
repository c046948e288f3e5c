-- What the screens only hide is never deleted for good by a client: products (their stock history), floor zones and
-- tables, shift definitions, top-up packages and checklist templates are hidden (is_deleted / is_active), and a
-- client's DELETE of one is refused with 42501 and the table's message. The back end's own work is not checked.
--
-- The tables are named here, once; private.apply_row_rules (migration 0011) gives each its refusal trigger
-- "zz_hidden_not_deleted" when the table is secured or created, so the list may name tables that later migrations
-- make. A table added to the list later is attached by SELECT private.keep_hidden_rows('public.x'). The trigger
-- fires after the table's own guards, so a member without the table's rights still hears that.

CREATE TABLE private.hidden_not_deleted (
    table_name text PRIMARY KEY, -- schema-qualified, as private.qualified_name gives it
    message    text NOT NULL,
    CONSTRAINT hidden_not_deleted_table_name_length CHECK (length(table_name) <= 600)
);
REVOKE ALL ON private.hidden_not_deleted FROM PUBLIC;

INSERT INTO private.hidden_not_deleted (table_name, message) VALUES
    ('public.products', 'Không xoá hẳn được sản phẩm; hãy ẩn sản phẩm thay vì xoá.'),
    ('public.ban_zones', 'Không xoá hẳn được khu vực; hãy ẩn khu vực thay vì xoá.'),
    ('public.ban_dining_tables', 'Không xoá hẳn được bàn; hãy ẩn bàn thay vì xoá.'),
    ('public.store_shift_configs', 'Không xoá hẳn được ca làm; hãy ẩn ca thay vì xoá.'),
    ('public.topup_packages', 'Không xoá hẳn được gói nạp; hãy ẩn gói thay vì xoá.'),
    ('public.ops_task_templates', 'Không xoá hẳn được công việc mẫu; hãy ẩn công việc thay vì xoá.');

CREATE FUNCTION private.keep_hidden_rows(tbl regclass) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog AS $$
DECLARE
    v_message text := (SELECT h.message FROM private.hidden_not_deleted h
                       WHERE h.table_name = private.qualified_name(tbl));
BEGIN
    IF v_message IS NULL
       OR EXISTS (SELECT 1 FROM pg_trigger t WHERE t.tgrelid = tbl AND t.tgname = 'zz_hidden_not_deleted'
                  AND t.tgargs = convert_to(v_message, 'UTF8') || '\x00'::bytea) THEN
        RETURN;
    END IF;
    IF EXISTS (SELECT 1 FROM pg_trigger t WHERE t.tgrelid = tbl AND t.tgname = 'zz_hidden_not_deleted') THEN
        EXECUTE format('DROP TRIGGER zz_hidden_not_deleted ON %s', tbl);
    END IF;
    EXECUTE format('CREATE TRIGGER zz_hidden_not_deleted BEFORE DELETE ON %s FOR EACH ROW'
                   ' EXECUTE FUNCTION private.refuse_client_write(%L)', tbl, v_message);
END
$$;

CREATE OR REPLACE FUNCTION private.apply_row_rules(tbl regclass, store_column name DEFAULT NULL) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog AS $$
BEGIN
    PERFORM private.keep_rows_in_store(tbl, store_column);
    PERFORM private.keep_hidden_rows(tbl);
END
$$;

REVOKE ALL ON FUNCTION private.keep_hidden_rows(regclass) FROM PUBLIC;

SELECT private.keep_hidden_rows(to_regclass(table_name)) FROM private.hidden_not_deleted
WHERE to_regclass(table_name) IS NOT NULL;
