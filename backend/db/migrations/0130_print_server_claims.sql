-- Print-server claims: every device of a store in print-server mode follows the same new kitchen tickets and
-- orders, and a claim decides which one prints each job. One row per job (kind "ticket" or "order", job id).
--
-- claim_print_job(store, kind, job, device, lease seconds): one conditional insert-or-update. The job is claimed
--   when it is not printed yet and no other device holds a claim younger than the lease (120 s unless given,
--   kept within 1 s … 10 min), so a job of a server that vanished mid-print is retaken once its lease runs out.
--   Answers {status: "claimed" | "printed" | "held", stations_done: [...]}: the stations a failed attempt already
--   printed, which a retry leaves out.
-- finish_print_job(store, kind, job, device, stations done, printed): the holder records what it printed; printed
--   ends the job for good, otherwise the claim is released for the next attempt (any device).

CREATE TABLE public.print_server_claims (
    store_id      uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    kind          text NOT NULL CHECK (kind IN ('ticket', 'order')),
    job_id        uuid NOT NULL,
    device_id     text CONSTRAINT print_server_claims_device_id_length CHECK (length(device_id) <= 200),
    claimed_at    timestamptz,
    printed_at    timestamptz,
    stations_done text[] NOT NULL DEFAULT '{}',
    attempts      integer NOT NULL DEFAULT 0,
    CONSTRAINT print_server_claims_pkey PRIMARY KEY (store_id, kind, job_id)
);
SELECT private.secure_store_table('public.print_server_claims');

CREATE FUNCTION public.claim_print_job(p_store_id uuid, p_kind text, p_job_id uuid, p_device_id text,
                                       p_lease_seconds integer DEFAULT 120)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY INVOKER SET search_path = pg_catalog, public AS $$
DECLARE
    lease interval := make_interval(secs => least(greatest(coalesce(p_lease_seconds, 120), 1), 600));
    c public.print_server_claims%ROWTYPE;
BEGIN
    IF p_kind IS NULL OR p_kind NOT IN ('ticket', 'order') THEN
        RAISE EXCEPTION 'Loại lệnh in không hợp lệ' USING ERRCODE = '22023';
    END IF;
    IF p_device_id IS NULL OR length(p_device_id) = 0 OR length(p_device_id) > 200 THEN
        RAISE EXCEPTION 'Mã thiết bị không hợp lệ' USING ERRCODE = '22023';
    END IF;
    INSERT INTO public.print_server_claims AS x (store_id, kind, job_id, device_id, claimed_at, attempts)
    VALUES (p_store_id, p_kind, p_job_id, p_device_id, now(), 1)
    ON CONFLICT (store_id, kind, job_id) DO UPDATE
        SET device_id = excluded.device_id, claimed_at = excluded.claimed_at, attempts = x.attempts + 1
        WHERE x.printed_at IS NULL
          AND (x.claimed_at IS NULL OR x.device_id = excluded.device_id OR x.claimed_at < now() - lease)
    RETURNING * INTO c;
    IF FOUND THEN
        RETURN json_build_object('status', 'claimed', 'stations_done', to_json(c.stations_done));
    END IF;
    SELECT * INTO c FROM public.print_server_claims
     WHERE store_id = p_store_id AND kind = p_kind AND job_id = p_job_id;
    RETURN json_build_object('status', CASE WHEN c.printed_at IS NOT NULL THEN 'printed' ELSE 'held' END,
                             'stations_done', to_json(coalesce(c.stations_done, '{}')));
END
$$;

CREATE FUNCTION public.finish_print_job(p_store_id uuid, p_kind text, p_job_id uuid, p_device_id text,
                                        p_stations_done text[], p_printed boolean)
RETURNS boolean
LANGUAGE sql VOLATILE SECURITY INVOKER SET search_path = pg_catalog, public AS $$
    UPDATE public.print_server_claims
       SET stations_done = ARRAY(SELECT DISTINCT s FROM unnest(stations_done || coalesce(p_stations_done, '{}')) s
                                  WHERE s IS NOT NULL AND length(s) <= 40 ORDER BY s),
           printed_at = CASE WHEN p_printed THEN now() ELSE NULL END,
           claimed_at = CASE WHEN p_printed THEN claimed_at ELSE NULL END
     WHERE store_id = p_store_id AND kind = p_kind AND job_id = p_job_id AND device_id = p_device_id
       AND printed_at IS NULL
    RETURNING true
$$;

REVOKE ALL ON FUNCTION public.claim_print_job(uuid, text, uuid, text, integer),
    public.finish_print_job(uuid, text, uuid, text, text[], boolean) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.claim_print_job(uuid, text, uuid, text, integer),
    public.finish_print_job(uuid, text, uuid, text, text[], boolean) TO authenticated, service_role;
