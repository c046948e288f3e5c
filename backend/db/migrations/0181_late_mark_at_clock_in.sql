-- The late mark is set by the back end when a signed-in user inserts a shift, by the rota's rule: the clock-in's
-- local day (the store's time zone); exactly one assignment of the member that day; its template's start time
-- "H:MM[:…]" (hour 0–23, minute 0–59, anything else: not late); the deadline is that local time plus the grace
-- (late_grace_minutes, none: 15); late when the clock-in (to the millisecond) is after the deadline, by the whole
-- minutes after it. Late: is_late, late_minutes and assignment_id (the assignment's id); otherwise false and
-- nulls. Sent values are ignored. A member who is not a manager never changes the mark afterwards (403);
-- managers correct other members' marks, nobody lowers their own (migration 0191).

-- The store's local time for day-based rules (the stores run on Vietnam's time, UTC+7, no daylight saving).
CREATE FUNCTION private.store_time_zone(p_store_id uuid) RETURNS text
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog AS $$ SELECT 'Asia/Ho_Chi_Minh'::text $$;

CREATE FUNCTION private.late_arrival(p_store_id uuid, p_user_id uuid, p_clock_in timestamptz)
RETURNS TABLE (is_late boolean, late_minutes integer, assignment_id uuid)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    tz constant text := private.store_time_zone(p_store_id);
    v_day date := (p_clock_in AT TIME ZONE tz)::date;
    v_at timestamptz := date_trunc('milliseconds', p_clock_in);
    v_n integer;
    v_assignment uuid;
    v_template uuid;
    v_start text;
    v_grace integer;
    v_parts text[];
    v_h integer;
    v_m integer;
    v_deadline timestamptz;
BEGIN
    SELECT count(*), (array_agg(a.id))[1], (array_agg(a.template_id))[1] INTO v_n, v_assignment, v_template
      FROM public.shift_assignments a
     WHERE a.store_id = p_store_id AND a.user_id = p_user_id AND a.assigned_date = v_day;
    IF v_n <> 1 THEN
        RETURN QUERY SELECT false, NULL::integer, NULL::uuid;
        RETURN;
    END IF;
    SELECT t.start_time, t.late_grace_minutes INTO v_start, v_grace FROM public.shift_templates t WHERE t.id = v_template;
    IF NOT FOUND THEN
        RETURN QUERY SELECT false, NULL::integer, NULL::uuid;
        RETURN;
    END IF;
    v_parts := string_to_array(btrim(v_start), ':');
    IF cardinality(v_parts) < 2 OR btrim(v_parts[1]) !~ '^[+-]?[0-9]{1,4}$' OR btrim(v_parts[2]) !~ '^[+-]?[0-9]{1,4}$' THEN
        RETURN QUERY SELECT false, NULL::integer, NULL::uuid;
        RETURN;
    END IF;
    v_h := btrim(v_parts[1])::integer;
    v_m := btrim(v_parts[2])::integer;
    IF v_h NOT BETWEEN 0 AND 23 OR v_m NOT BETWEEN 0 AND 59 THEN
        RETURN QUERY SELECT false, NULL::integer, NULL::uuid;
        RETURN;
    END IF;
    v_deadline := ((v_day + make_time(v_h, v_m, 0)) AT TIME ZONE tz) + make_interval(mins => coalesce(v_grace, 15));
    IF v_at > v_deadline THEN
        RETURN QUERY SELECT true, floor(extract(epoch FROM v_at - v_deadline) / 60)::integer, v_assignment;
    ELSE
        RETURN QUERY SELECT false, NULL::integer, NULL::uuid;
    END IF;
END
$$;
REVOKE ALL ON FUNCTION private.store_time_zone(uuid), private.late_arrival(uuid, uuid, timestamptz) FROM PUBLIC;

CREATE OR REPLACE FUNCTION private.guard_staff_shift() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    manages boolean;
    late record;
BEGIN
    IF coalesce(current_setting('role', true), '') <> 'authenticated' THEN
        RETURN NEW;
    END IF;
    IF (NEW.latitude IS NOT NULL AND NEW.latitude NOT BETWEEN -90 AND 90)
       OR (NEW.longitude IS NOT NULL AND NEW.longitude NOT BETWEEN -180 AND 180) THEN
        RAISE EXCEPTION 'Tọa độ không hợp lệ' USING ERRCODE = '22023';
    END IF;
    manages := public.can_manage_staff(NEW.store_id);

    IF TG_OP = 'INSERT' THEN
        NEW.clock_in := now();
        IF NOT manages THEN
            NEW.clock_out := NULL;
        END IF;
        SELECT * INTO late FROM private.late_arrival(NEW.store_id, NEW.user_id, NEW.clock_in);
        NEW.is_late := late.is_late;
        NEW.late_minutes := late.late_minutes;
        NEW.assignment_id := late.assignment_id::text;
        RETURN private.stamp_shift_fence(NEW);
    END IF;

    IF NOT manages THEN
        IF NEW.clock_in IS DISTINCT FROM OLD.clock_in
           OR NEW.latitude IS DISTINCT FROM OLD.latitude OR NEW.longitude IS DISTINCT FROM OLD.longitude
           OR NEW.photo_url IS DISTINCT FROM OLD.photo_url OR NEW.drive_file_id IS DISTINCT FROM OLD.drive_file_id
           OR NEW.address IS DISTINCT FROM OLD.address OR NEW.source IS DISTINCT FROM OLD.source
           OR NEW.user_id IS DISTINCT FROM OLD.user_id OR NEW.created_at IS DISTINCT FROM OLD.created_at THEN
            RAISE EXCEPTION 'Không được sửa giờ vào ca, vị trí hay ảnh chấm công' USING ERRCODE = '42501';
        END IF;
        IF OLD.clock_out IS NOT NULL
           AND (NEW.clock_out IS DISTINCT FROM OLD.clock_out OR NEW.note IS DISTINCT FROM OLD.note) THEN
            RAISE EXCEPTION 'Ca đã kết thúc, không sửa được nữa' USING ERRCODE = '42501';
        END IF;
        IF NEW.clock_out IS NOT NULL AND OLD.clock_out IS NULL THEN
            NEW.clock_out := least(greatest(NEW.clock_out, OLD.clock_in), now());
        END IF;
        IF NEW.is_late IS DISTINCT FROM OLD.is_late OR NEW.late_minutes IS DISTINCT FROM OLD.late_minutes
           OR NEW.assignment_id IS DISTINCT FROM OLD.assignment_id THEN
            RAISE EXCEPTION 'Không được sửa đánh dấu đi muộn' USING ERRCODE = '42501';
        END IF;
    END IF;
    IF NEW.latitude IS DISTINCT FROM OLD.latitude OR NEW.longitude IS DISTINCT FROM OLD.longitude THEN
        RETURN private.stamp_shift_fence(NEW);
    END IF;
    NEW.fence_distance_m := OLD.fence_distance_m;
    NEW.fence_radius_m := OLD.fence_radius_m;
    RETURN NEW;
END
$$;
