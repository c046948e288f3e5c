-- Realtime ends a member's channels on the store's topics as soon as the membership ends: a deleted membership
-- row is announced on "velico_memberships" as "<store id> <user id>" (delivered when the deletion commits),
-- and the server checks that user's channels on topics naming the store again.

CREATE OR REPLACE FUNCTION private.announce_membership_end() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
BEGIN
    PERFORM pg_notify('velico_memberships', OLD.store_id::text || ' ' || OLD.user_id::text);
    RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION private.announce_membership_end() FROM PUBLIC;

DROP TRIGGER IF EXISTS store_members_announce_end ON public.store_members;
CREATE TRIGGER store_members_announce_end AFTER DELETE ON public.store_members
    FOR EACH ROW EXECUTE FUNCTION private.announce_membership_end();
