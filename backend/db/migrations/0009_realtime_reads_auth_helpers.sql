-- Realtime checks a change against the subscriber's policies with statements prepared by the login role before
-- it switches to the subscriber's role: a policy that calls auth.uid() needs the schema to be usable there too.
-- The schema holds only the claim helpers; executing them stays with the request roles.
GRANT USAGE ON SCHEMA auth TO authenticator;
