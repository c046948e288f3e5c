-- Adding an existing account to a store by its phone, in one transaction.
--
-- add_store_member_by_phone(p_request_id, p_store_id, p_phone, p_role, p_job_desc, p_start_date): for a member of
--   the store who is its owner or a manager (the rights of the direct writes it replaces). Writes the membership
--   (not an owner), the pay profile (job text and start date, merged into a profile kept from an earlier
--   membership) and the "add_staff" log row, all or nothing. The log row's id is the request's: a retry of a
--   request that landed answers as the first attempt did ({created: false}); the same id for another phone, role
--   or store is refused (409). Answers {user_id, display_name, created}.
--   Refusals: not allowed (403); no role, a role too long or one that maps to "owner" (400); no account with the
--   phone (404); already a member (409, "<name> đã là thành viên của quán này.").
-- find_account_for_store refuses in Vietnamese.

CREATE FUNCTION public.add_store_member_by_phone(p_request_id uuid, p_store_id uuid, p_phone text, p_role text,
                                                 p_job_desc text, p_start_date date) RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    acct public.user_accounts%ROWTYPE;
    earlier public.staff_perm_logs%ROWTYPE;
    role_text text := btrim(coalesce(p_role, ''));
    same boolean;
BEGIN
    IF p_request_id IS NULL OR p_store_id IS NULL THEN
        RAISE EXCEPTION 'Thiếu mã yêu cầu hoặc quán' USING ERRCODE = '22023';
    END IF;
    IF NOT public.is_store_member(p_store_id) OR NOT public.can_manage_staff(p_store_id) THEN
        RAISE EXCEPTION 'Chỉ chủ quán hoặc quản lý được thêm nhân viên vào quán này' USING ERRCODE = '42501';
    END IF;
    IF role_text = '' OR length(role_text) > 200 THEN
        RAISE EXCEPTION 'Vai trò không hợp lệ' USING ERRCODE = '22023';
    END IF;
    IF public.canonical_role(role_text) = 'owner' THEN
        RAISE EXCEPTION 'Không thể gán vai trò Chủ quán cho nhân viên mới.' USING ERRCODE = '22023';
    END IF;
    IF length(coalesce(p_job_desc, '')) > 2000 THEN
        RAISE EXCEPTION 'Mô tả công việc quá dài' USING ERRCODE = '22023';
    END IF;

    SELECT * INTO acct FROM public.user_accounts WHERE phone = btrim(coalesce(p_phone, ''));
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Không tìm thấy tài khoản với số %', p_phone USING ERRCODE = 'PT404';
    END IF;

    -- One attempt at a time for this account in this store, so a retry sees what the first one wrote.
    PERFORM pg_advisory_xact_lock(hashtext('add_store_member_by_phone'), hashtext(p_store_id::text || acct.id::text));

    SELECT * INTO earlier FROM public.staff_perm_logs WHERE id = p_request_id;
    IF FOUND THEN
        BEGIN
            same := earlier.store_id = p_store_id AND earlier.action = 'add_staff'
                    AND earlier.target_user = acct.id::text AND (earlier.detail::jsonb ->> 'role') = role_text;
        EXCEPTION WHEN invalid_text_representation THEN
            same := false;  -- a log row of another kind whose detail is not JSON
        END;
        IF same THEN
            RETURN json_build_object('user_id', acct.id, 'display_name', acct.display_name, 'created', false);
        END IF;
        RAISE EXCEPTION 'Yêu cầu này đã được dùng cho một lần thêm nhân viên khác' USING ERRCODE = 'PT409';
    END IF;

    IF EXISTS (SELECT 1 FROM public.store_members m WHERE m.store_id = p_store_id AND m.user_id = acct.id) THEN
        RAISE EXCEPTION '% đã là thành viên của quán này.', acct.display_name USING ERRCODE = 'PT409';
    END IF;

    INSERT INTO public.store_members (user_id, store_id, role, is_owner)
    VALUES (acct.id, p_store_id, role_text, false);
    INSERT INTO public.staff_profiles (user_id, store_id, job_desc, start_date)
    VALUES (acct.id, p_store_id, coalesce(p_job_desc, ''), p_start_date)
    ON CONFLICT ON CONSTRAINT staff_profiles_user_store_key
    DO UPDATE SET job_desc = excluded.job_desc, start_date = excluded.start_date;
    INSERT INTO public.staff_perm_logs (id, store_id, by_user, target_user, action, detail)
    VALUES (p_request_id, p_store_id, auth.uid()::text, acct.id::text, 'add_staff',
            jsonb_build_object('role', role_text, 'name', acct.display_name)::text);
    RETURN json_build_object('user_id', acct.id, 'display_name', acct.display_name, 'created', true);
END
$$;
REVOKE ALL ON FUNCTION public.add_store_member_by_phone(uuid, uuid, text, text, text, date) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.add_store_member_by_phone(uuid, uuid, text, text, text, date)
    TO authenticated, service_role;

CREATE OR REPLACE FUNCTION public.find_account_for_store(p_store_id uuid, p_phone text) RETURNS json
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    acct public.user_accounts%ROWTYPE;
BEGIN
    IF p_store_id IS NULL OR NOT public.can_manage_staff(p_store_id) THEN
        RAISE EXCEPTION 'Chỉ chủ quán hoặc quản lý được thêm nhân viên vào quán này' USING ERRCODE = '42501';
    END IF;
    SELECT * INTO acct FROM public.user_accounts WHERE phone = p_phone;
    IF NOT FOUND THEN
        RETURN NULL;
    END IF;
    RETURN json_build_object('id', acct.id, 'display_name', acct.display_name, 'phone', acct.phone);
END
$$;
