-- A line's note is the kitchen's instruction: once the line has gone to the kitchen (its ticket printed with the
-- note it had), a signed-in user's direct write of another note is refused (409 "Món đã gửi bếp: không sửa được
-- ghi chú."), as the table sheet shows a sent line read-only. An unsent line's note stays writable (migration
-- 0149); the back end's own functions are not concerned.

CREATE FUNCTION private.guard_sent_line_note() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public AS $$
BEGIN
    IF current_user = 'authenticated'
       AND OLD.kitchen_status IS NOT NULL AND OLD.kitchen_status NOT IN ('chua_gui', 'pending')
       AND NEW.note IS DISTINCT FROM OLD.note THEN
        RAISE EXCEPTION 'Món đã gửi bếp: không sửa được ghi chú.' USING ERRCODE = 'PT409';
    END IF;
    RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION private.guard_sent_line_note() FROM PUBLIC;

-- Named to run after ban_session_items_guard (a session no longer open is refused there first).
CREATE TRIGGER ban_session_items_sent_note BEFORE UPDATE ON public.ban_session_items
    FOR EACH ROW EXECUTE FUNCTION private.guard_sent_line_note();
