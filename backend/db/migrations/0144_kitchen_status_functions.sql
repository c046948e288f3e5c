-- The kitchen display's writes, each one transaction under the ticket's lock: the ticket, its items' done flags
-- and the mirror into the table's session items (ban_session_items.kitchen_status) change together. A session
-- item already cancelled ("huy") is never overwritten by the mirror.
--
-- set_kitchen_ticket_status(ticket, status): "dang_lam" stamps started_at and clears the items' flags, "xong"
--   stamps done_at and ticks every item; "dang_lam", "xong" and "huy" are mirrored ("cho" is not).
-- reopen_kitchen_ticket(ticket): back to "dang_lam", done_at cleared, every item unticked, mirrored.
-- toggle_kitchen_item_done(item, done): one item's flag, mirrored ("xong" / "dang_lam"); the last item ticked
--   finishes the ticket; unticking an item of a finished ticket puts it back to "dang_lam" and leaves the other
--   items ticked.

-- The ticket, locked, after the membership check.
CREATE FUNCTION private.lock_kitchen_ticket(p_ticket_id uuid) RETURNS public.kitchen_tickets
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    k public.kitchen_tickets%ROWTYPE;
BEGIN
    SELECT * INTO k FROM public.kitchen_tickets WHERE id = p_ticket_id;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Không tìm thấy phiếu bếp' USING ERRCODE = 'PT404';
    END IF;
    PERFORM private.require_store_member(k.store_id);
    SELECT * INTO k FROM public.kitchen_tickets WHERE id = p_ticket_id FOR UPDATE;
    RETURN k;
END
$$;

-- Mirrors a kitchen status into the session items of the ticket's lines (all, or the one line given).
CREATE FUNCTION private.mirror_kitchen_status(p_ticket public.kitchen_tickets, p_status text, p_item_id uuid DEFAULT NULL)
RETURNS void
LANGUAGE sql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
    UPDATE public.ban_session_items b
       SET kitchen_status = p_status
      FROM public.kitchen_ticket_items i
     WHERE i.ticket_id = p_ticket.id AND i.store_id = p_ticket.store_id
       AND (p_item_id IS NULL OR i.id = p_item_id)
       AND b.id = i.session_item_id AND b.store_id = p_ticket.store_id
       AND b.kitchen_status IS DISTINCT FROM 'huy' AND b.kitchen_status IS DISTINCT FROM p_status
$$;

CREATE FUNCTION private.apply_kitchen_status(p_ticket public.kitchen_tickets, p_status text)
RETURNS public.kitchen_tickets
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    k public.kitchen_tickets%ROWTYPE;
BEGIN
    UPDATE public.kitchen_tickets
       SET status = p_status,
           started_at = CASE WHEN p_status = 'dang_lam' THEN now() ELSE started_at END,
           done_at = CASE WHEN p_status = 'xong' THEN now() ELSE done_at END
     WHERE id = p_ticket.id
    RETURNING * INTO k;
    IF p_status IN ('xong', 'dang_lam') THEN
        UPDATE public.kitchen_ticket_items SET done = (p_status = 'xong')
         WHERE ticket_id = k.id AND store_id = k.store_id AND done IS DISTINCT FROM (p_status = 'xong');
    END IF;
    IF p_status IN ('dang_lam', 'xong', 'huy') THEN
        PERFORM private.mirror_kitchen_status(k, p_status);
    END IF;
    RETURN k;
END
$$;

REVOKE ALL ON FUNCTION private.lock_kitchen_ticket(uuid),
    private.mirror_kitchen_status(public.kitchen_tickets, text, uuid),
    private.apply_kitchen_status(public.kitchen_tickets, text) FROM PUBLIC;

CREATE FUNCTION public.set_kitchen_ticket_status(p_ticket_id uuid, p_status text)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    k public.kitchen_tickets%ROWTYPE;
BEGIN
    IF p_status IS NULL OR p_status NOT IN ('cho', 'dang_lam', 'xong', 'huy') THEN
        RAISE EXCEPTION 'Trạng thái phiếu bếp không hợp lệ' USING ERRCODE = '22023';
    END IF;
    k := private.lock_kitchen_ticket(p_ticket_id);
    k := private.apply_kitchen_status(k, p_status);
    RETURN to_json(k);
END
$$;

CREATE FUNCTION public.reopen_kitchen_ticket(p_ticket_id uuid)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    k public.kitchen_tickets%ROWTYPE;
BEGIN
    k := private.lock_kitchen_ticket(p_ticket_id);
    UPDATE public.kitchen_tickets SET status = 'dang_lam', done_at = NULL WHERE id = k.id RETURNING * INTO k;
    UPDATE public.kitchen_ticket_items SET done = false WHERE ticket_id = k.id AND store_id = k.store_id AND done;
    PERFORM private.mirror_kitchen_status(k, 'dang_lam');
    RETURN to_json(k);
END
$$;

CREATE FUNCTION public.toggle_kitchen_item_done(p_item_id uuid, p_done boolean)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    v_ticket uuid;
    k public.kitchen_tickets%ROWTYPE;
BEGIN
    IF p_done IS NULL THEN
        RAISE EXCEPTION 'Thiếu trạng thái xong của món' USING ERRCODE = '22023';
    END IF;
    SELECT ticket_id INTO v_ticket FROM public.kitchen_ticket_items WHERE id = p_item_id;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Không tìm thấy món trong phiếu bếp' USING ERRCODE = 'PT404';
    END IF;
    k := private.lock_kitchen_ticket(v_ticket);
    UPDATE public.kitchen_ticket_items SET done = p_done WHERE id = p_item_id;
    PERFORM private.mirror_kitchen_status(k, CASE WHEN p_done THEN 'xong' ELSE 'dang_lam' END, p_item_id);
    IF p_done THEN
        IF k.status <> 'xong'
           AND NOT EXISTS (SELECT 1 FROM public.kitchen_ticket_items WHERE ticket_id = k.id AND NOT done) THEN
            k := private.apply_kitchen_status(k, 'xong');
        END IF;
    ELSIF k.status = 'xong' THEN
        UPDATE public.kitchen_tickets SET status = 'dang_lam', done_at = NULL WHERE id = k.id RETURNING * INTO k;
    END IF;
    RETURN to_json(k);
END
$$;

REVOKE ALL ON FUNCTION public.set_kitchen_ticket_status(uuid, text), public.reopen_kitchen_ticket(uuid),
    public.toggle_kitchen_item_done(uuid, boolean) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.set_kitchen_ticket_status(uuid, text), public.reopen_kitchen_ticket(uuid),
    public.toggle_kitchen_item_done(uuid, boolean) TO authenticated, service_role;
