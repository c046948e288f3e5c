-- A shift never ends before it starts, whoever writes it.
--
-- Closing an open shift (its clock_out set for the first time) is a clock-out: its end comes from the device's
-- clock, which may lag the server's clock_in by a few seconds, so an end before clock_in is taken as clock_in, for
-- managers as for members (members' ends are also clamped to now, migration 0180). A clock-out never fails on a
-- device's clock, and the shift, its gate and its hours close as the person asked.
-- Any other write that leaves clock_out before clock_in is a correction that cannot stand, and is refused (400,
-- 23514 "Giờ ra ca không được trước giờ vào ca"), nothing stored: a manager's insert carrying an end (clock_in is
-- the server's now, so any past end), a change of a closed shift's end, or a clock_in moved past its end. Storing
-- something other than what was asked would show the manager's correction as done.
-- The check constraint holds the rule for writers the guard does not judge (the service key); shifts stored
-- ending before they start are first closed at their start.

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
    manages := public.can_manage_staff(CASE WHEN TG_OP = 'UPDATE' THEN OLD.store_id ELSE NEW.store_id END);

    IF TG_OP = 'INSERT' THEN
        NEW.clock_in := now();
        IF NOT manages THEN
            NEW.clock_out := NULL;
        END IF;
        IF NEW.clock_out < NEW.clock_in THEN
            RAISE EXCEPTION 'Giờ ra ca không được trước giờ vào ca' USING ERRCODE = '23514';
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
    ELSIF NEW.clock_out IS NOT NULL AND OLD.clock_out IS NULL AND NEW.clock_in IS NOT DISTINCT FROM OLD.clock_in THEN
        NEW.clock_out := greatest(NEW.clock_out, NEW.clock_in);
    END IF;
    IF NEW.clock_out < NEW.clock_in THEN
        RAISE EXCEPTION 'Giờ ra ca không được trước giờ vào ca' USING ERRCODE = '23514';
    END IF;
    IF NEW.latitude IS DISTINCT FROM OLD.latitude OR NEW.longitude IS DISTINCT FROM OLD.longitude THEN
        RETURN private.stamp_shift_fence(NEW);
    END IF;
    NEW.fence_distance_m := OLD.fence_distance_m;
    NEW.fence_radius_m := OLD.fence_radius_m;
    RETURN NEW;
END
$$;

UPDATE public.staff_shifts SET clock_out = clock_in WHERE clock_out < clock_in;
ALTER TABLE public.staff_shifts
    ADD CONSTRAINT staff_shifts_ends_after_start CHECK (clock_out IS NULL OR clock_out >= clock_in);
