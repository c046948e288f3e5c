-- Time clock: the rota read by late detection, and the server's part of every clock-in.
--
-- shift_templates / shift_assignments: a store's shift templates (start time, grace minutes) and which member
--   works which template on which day. Filled outside the application (service key); members only read them.
-- staff_shifts gains fence_distance_m and fence_radius_m: the distance in metres from the clock-in position to
--   the store's attendance point, and the radius in force, both computed here at insert from the row's position
--   and the store's "attendance_*" settings (null without either point). For signed-in users:
--   - clock_in is the server's now on insert; coordinates must be finite and in range; sent fence values are
--     ignored;
--   - a member who does not manage staff opens the row without a clock-out and may later only close the open
--     row once (clock_out clamped to [clock_in, now]), change its note while it is open and set the late mark;
--     position, photo, drive id, address and clock_in stay as inserted.
-- app_settings "attendance_*" (the store's attendance point and radius) are written by the owner and managers only.

CREATE TABLE public.shift_templates (
    id                 uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    store_id           uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    name               text NOT NULL DEFAULT '' CHECK (length(name) <= 100),
    start_time         text NOT NULL CHECK (length(start_time) <= 16),
    end_time           text CHECK (length(end_time) <= 16),
    late_grace_minutes integer CHECK (late_grace_minutes BETWEEN 0 AND 1440),
    is_active          boolean NOT NULL DEFAULT true,
    created_at         timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX shift_templates_store_idx ON public.shift_templates (store_id);
SELECT private.secure_store_table('public.shift_templates');

CREATE TABLE public.shift_assignments (
    id            uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    store_id      uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    user_id       uuid NOT NULL REFERENCES public.user_accounts (id) ON DELETE CASCADE,
    assigned_date date NOT NULL,
    template_id   uuid NOT NULL REFERENCES public.shift_templates (id) ON DELETE CASCADE,
    created_at    timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX shift_assignments_member_day_idx ON public.shift_assignments (store_id, user_id, assigned_date);
SELECT private.secure_store_table('public.shift_assignments');

-- Read-only for clients.
DROP POLICY member_insert ON public.shift_templates;
DROP POLICY member_update ON public.shift_templates;
DROP POLICY member_delete ON public.shift_templates;
DROP POLICY member_insert ON public.shift_assignments;
DROP POLICY member_update ON public.shift_assignments;
DROP POLICY member_delete ON public.shift_assignments;
REVOKE INSERT, UPDATE, DELETE ON public.shift_templates, public.shift_assignments FROM authenticated;

-- Metres between two points on the WGS-84 ellipsoid (Vincenty's inverse formula; a sphere of the equatorial
-- radius where the iteration does not converge, i.e. nearly antipodal points). The app computes the same.
CREATE FUNCTION private.wgs84_distance(lat1 double precision, lon1 double precision,
                                       lat2 double precision, lon2 double precision)
RETURNS double precision LANGUAGE plpgsql IMMUTABLE STRICT SET search_path = pg_catalog AS $$
DECLARE
    a constant double precision := 6378137.0;
    f constant double precision := 1 / 298.257223563;
    b constant double precision := 6378137.0 * (1 - 1 / 298.257223563);
    rad constant double precision := pi() / 180.0;
    phi1 double precision := lat1 * rad;
    phi2 double precision := lat2 * rad;
    l double precision := (lon2 - lon1) * rad;
    u1 double precision := atan((1 - f) * tan(lat1 * rad));
    u2 double precision := atan((1 - f) * tan(lat2 * rad));
    sin_u1 double precision := sin(u1);
    cos_u1 double precision := cos(u1);
    sin_u2 double precision := sin(u2);
    cos_u2 double precision := cos(u2);
    lambda double precision := (lon2 - lon1) * rad;
    previous double precision;
    sin_lambda double precision;
    cos_lambda double precision;
    sin_sigma double precision;
    cos_sigma double precision;
    sigma double precision;
    sin_alpha double precision;
    cos2_alpha double precision;
    cos2_sigma_m double precision;
    c double precision;
    u_sq double precision;
    big_a double precision;
    big_b double precision;
    delta_sigma double precision;
    h double precision;
BEGIN
    FOR i IN 1..200 LOOP
        sin_lambda := sin(lambda);
        cos_lambda := cos(lambda);
        sin_sigma := sqrt(power(cos_u2 * sin_lambda, 2) + power(cos_u1 * sin_u2 - sin_u1 * cos_u2 * cos_lambda, 2));
        IF sin_sigma = 0 THEN
            RETURN 0;
        END IF;
        cos_sigma := sin_u1 * sin_u2 + cos_u1 * cos_u2 * cos_lambda;
        sigma := atan2(sin_sigma, cos_sigma);
        sin_alpha := cos_u1 * cos_u2 * sin_lambda / sin_sigma;
        cos2_alpha := 1 - sin_alpha * sin_alpha;
        cos2_sigma_m := CASE WHEN cos2_alpha <> 0 THEN cos_sigma - 2 * sin_u1 * sin_u2 / cos2_alpha ELSE 0 END;
        c := f / 16 * cos2_alpha * (4 + f * (4 - 3 * cos2_alpha));
        previous := lambda;
        lambda := l + (1 - c) * f * sin_alpha
                  * (sigma + c * sin_sigma * (cos2_sigma_m + c * cos_sigma * (-1 + 2 * cos2_sigma_m * cos2_sigma_m)));
        IF abs(lambda - previous) < 1e-12 THEN
            u_sq := cos2_alpha * (a * a - b * b) / (b * b);
            big_a := 1 + u_sq / 16384 * (4096 + u_sq * (-768 + u_sq * (320 - 175 * u_sq)));
            big_b := u_sq / 1024 * (256 + u_sq * (-128 + u_sq * (74 - 47 * u_sq)));
            delta_sigma := big_b * sin_sigma
                * (cos2_sigma_m + big_b / 4
                   * (cos_sigma * (-1 + 2 * cos2_sigma_m * cos2_sigma_m)
                      - big_b / 6 * cos2_sigma_m * (-3 + 4 * sin_sigma * sin_sigma) * (-3 + 4 * cos2_sigma_m * cos2_sigma_m)));
            RETURN b * big_a * (sigma - delta_sigma);
        END IF;
    END LOOP;
    h := power(sin((phi2 - phi1) / 2), 2) + cos(phi1) * cos(phi2) * power(sin(l / 2), 2);
    RETURN 2 * a * asin(least(1.0, sqrt(h)));
END
$$;
REVOKE ALL ON FUNCTION private.wgs84_distance(double precision, double precision, double precision, double precision)
    FROM PUBLIC;

-- A setting's text as a finite number, or null (same reading as the app: surrounding blanks allowed).
CREATE FUNCTION private.setting_number(p_text text) RETURNS double precision
LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog AS $$
DECLARE
    v double precision;
BEGIN
    IF p_text IS NULL OR p_text !~ '^\s*[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?\s*$' THEN
        RETURN NULL;
    END IF;
    v := btrim(p_text)::double precision;
    RETURN CASE WHEN v IN ('Infinity', '-Infinity', 'NaN') THEN NULL ELSE v END;
EXCEPTION WHEN numeric_value_out_of_range OR invalid_text_representation THEN
    RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION private.setting_number(text) FROM PUBLIC;

ALTER TABLE public.staff_shifts
    ADD COLUMN fence_distance_m double precision,
    ADD COLUMN fence_radius_m double precision;

-- Sets fence_distance_m and fence_radius_m of a row from its position and the store's point and radius now.
CREATE FUNCTION private.stamp_shift_fence(r public.staff_shifts) RETURNS public.staff_shifts
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    store_lat double precision;
    store_lng double precision;
    radius double precision;
BEGIN
    r.fence_distance_m := NULL;
    r.fence_radius_m := NULL;
    IF r.latitude IS NULL OR r.longitude IS NULL THEN
        RETURN r;
    END IF;
    SELECT private.setting_number(max(value) FILTER (WHERE key = 'attendance_latitude')),
           private.setting_number(max(value) FILTER (WHERE key = 'attendance_longitude')),
           coalesce(private.setting_number(max(value) FILTER (WHERE key = 'attendance_radius')), 200)
    INTO store_lat, store_lng, radius
    FROM public.app_settings
    WHERE store_id = r.store_id
      AND key IN ('attendance_latitude', 'attendance_longitude', 'attendance_radius');
    IF store_lat IS NULL OR store_lng IS NULL OR store_lat NOT BETWEEN -90 AND 90
       OR store_lng NOT BETWEEN -180 AND 180 THEN
        RETURN r;
    END IF;
    r.fence_distance_m := private.wgs84_distance(r.latitude, r.longitude, store_lat, store_lng);
    r.fence_radius_m := radius;
    RETURN r;
END
$$;
REVOKE ALL ON FUNCTION private.stamp_shift_fence(public.staff_shifts) FROM PUBLIC;

CREATE FUNCTION private.guard_staff_shift() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    manages boolean;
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
        IF OLD.is_late AND (NOT NEW.is_late OR NEW.late_minutes IS DISTINCT FROM OLD.late_minutes
                            OR NEW.assignment_id IS DISTINCT FROM OLD.assignment_id) THEN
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
REVOKE ALL ON FUNCTION private.guard_staff_shift() FROM PUBLIC;
CREATE TRIGGER staff_shifts_guard BEFORE INSERT OR UPDATE ON public.staff_shifts
    FOR EACH ROW EXECUTE FUNCTION private.guard_staff_shift();

-- The attendance point and radius are the owner's and managers' to write.
CREATE POLICY attendance_insert ON public.app_settings AS RESTRICTIVE FOR INSERT TO authenticated
    WITH CHECK (key NOT LIKE 'attendance\_%' OR public.can_manage_staff(store_id));
CREATE POLICY attendance_update ON public.app_settings AS RESTRICTIVE FOR UPDATE TO authenticated
    USING (key NOT LIKE 'attendance\_%' OR public.can_manage_staff(store_id))
    WITH CHECK (key NOT LIKE 'attendance\_%' OR public.can_manage_staff(store_id));
CREATE POLICY attendance_delete ON public.app_settings AS RESTRICTIVE FOR DELETE TO authenticated
    USING (key NOT LIKE 'attendance\_%' OR public.can_manage_staff(store_id));
