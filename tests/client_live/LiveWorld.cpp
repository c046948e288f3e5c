/*
 * Creates the tables and SQL functions that the live client tests query, seeds the two stores, and
 * hands out clients that talk to the running test back end. LiveWorld::get() is the entry point:
 * its first call installs the schema and then seeds the stores and users, and later calls return
 * the same object. Tests take a token from it and pass it to client(), so that their requests run
 * with the rights of that user. A test that touches the cl_ tables must reach get() first, since
 * nothing else here creates them.
 */
#include "LiveWorld.h"

#include <QUrl>
#include <QUuid>

namespace live {

namespace {

// Tables come before the calls that secure them, and cl_orders before cl_order_items, which has no
// store_id and is tied to its parent through order_id. cl_many holds 1005 rows, five more than one
// answer may carry, so that paging past the limit can be tested.
const char *kSchema = R"SQL(
CREATE TABLE public.cl_categories (
    id       uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    store_id uuid NOT NULL REFERENCES public.stores (id),
    name     text NOT NULL
);
CREATE TABLE public.cl_products (
    id          uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    store_id    uuid NOT NULL REFERENCES public.stores (id),
    category_id uuid REFERENCES public.cl_categories (id),
    name        text NOT NULL,
    sku         text,
    price       numeric(12, 2) NOT NULL DEFAULT 0,
    rank        integer,
    is_active   boolean,
    updated_at  timestamptz,
    UNIQUE (store_id, sku)
);
CREATE TABLE public.cl_orders (
    id         uuid PRIMARY KEY,
    store_id   uuid NOT NULL REFERENCES public.stores (id),
    code       text NOT NULL,
    total      numeric NOT NULL DEFAULT 0,
    created_at timestamptz NOT NULL DEFAULT now()
);
CREATE TABLE public.cl_order_items (
    id         uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    order_id   uuid NOT NULL REFERENCES public.cl_orders (id) ON DELETE CASCADE,
    product_id uuid REFERENCES public.cl_products (id),
    qty        integer NOT NULL
);
CREATE TABLE public.cl_settings (
    id       uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    store_id uuid NOT NULL REFERENCES public.stores (id),
    key      text NOT NULL,
    value    text,
    UNIQUE (store_id, key)
);
CREATE TABLE public.cl_notes (
    id       uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    store_id uuid NOT NULL REFERENCES public.stores (id),
    body     text,
    n        integer NOT NULL DEFAULT 0,
    UNIQUE (store_id, body)
);
CREATE TABLE public.cl_many (n integer PRIMARY KEY);
GRANT SELECT ON public.cl_many TO anon, authenticated;
INSERT INTO public.cl_many SELECT generate_series(1, 1005);

SELECT private.secure_store_table('public.cl_categories');
SELECT private.secure_store_table('public.cl_products');
SELECT private.secure_store_table('public.cl_orders');
SELECT private.secure_store_table('public.cl_settings');
SELECT private.secure_store_table('public.cl_notes');
SELECT private.secure_child_table('public.cl_order_items', 'public.cl_orders', 'order_id');

CREATE FUNCTION public.cl_add(a integer, b integer DEFAULT 1) RETURNS integer
    LANGUAGE sql IMMUTABLE AS 'SELECT a + b';
CREATE FUNCTION public.cl_maybe_text(p text) RETURNS text LANGUAGE sql IMMUTABLE AS 'SELECT p';
CREATE FUNCTION public.cl_names(p_store uuid) RETURNS SETOF text
    LANGUAGE sql STABLE AS 'SELECT name FROM public.cl_products WHERE store_id = p_store ORDER BY name';
CREATE FUNCTION public.cl_notes_below(max_n integer) RETURNS SETOF public.cl_notes
    LANGUAGE sql STABLE AS 'SELECT * FROM public.cl_notes WHERE n <= max_n';
CREATE FUNCTION public.cl_bump(p_id uuid, p_delta integer) RETURNS void
    LANGUAGE sql AS 'UPDATE public.cl_notes SET n = n + p_delta WHERE id = p_id';
CREATE FUNCTION public.cl_fail(msg text) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    RAISE EXCEPTION '%', msg USING DETAIL = 'chi tiết', HINT = 'gợi ý';
END $$;
CREATE FUNCTION public.cl_sleep(seconds double precision) RETURNS integer LANGUAGE sql AS
    'SELECT 1 FROM (SELECT pg_sleep(seconds)) AS s';
CREATE FUNCTION public.cl_whoami() RETURNS jsonb LANGUAGE sql STABLE AS $$
    SELECT jsonb_build_object('uid', auth.uid(), 'role', auth.role(), 'store', public.request_store_id(),
                              'headers', current_setting('request.headers', true)::jsonb)
$$;
)SQL";

} // namespace

QString uuid() { return testsupport::newUuid(); }

// The static pointer keeps the schema from being run twice: its CREATE TABLE statements have no IF
// NOT EXISTS and would fail on a second pass. The object is not deleted, so references to it stay
// valid until the process ends.
LiveWorld &LiveWorld::get() {
    static LiveWorld *w = nullptr;
    if (w) return *w;
    auto &be = testsupport::TestBackend::instance();
    // Decoded as UTF-8 because cl_fail carries Vietnamese detail and hint texts that a test
    // compares exactly.
    be.exec(QString::fromUtf8(kSchema));
    w = new LiveWorld();
    // The result is assigned through the base type, which holds the fields; LiveWorld adds none of
    // its own.
    static_cast<testsupport::TwoStores &>(*w) = testsupport::TwoStores::seed(QStringLiteral("CL"), '1');
    return *w;
}

std::unique_ptr<platform::backend::BackendClient> client(const QByteArray &token) {
    auto &be = testsupport::TestBackend::instance();
    auto c = std::make_unique<platform::backend::BackendClient>(QUrl(be.baseUrl()), QString::fromLatin1(be.anonKey()));
    // With an empty token no access token is set, and the request runs as the anon role.
    if (!token.isEmpty()) c->setAccessToken(QString::fromLatin1(token));
    return c;
}

std::unique_ptr<platform::backend::BackendClient> serviceClient() {
    auto &be = testsupport::TestBackend::instance();
    return std::make_unique<platform::backend::BackendClient>(QUrl(be.baseUrl()),
                                                              QString::fromLatin1(be.serviceKey()));
}

// Strings are taken bare and other values as their JSON text, so 5 becomes "5" and null becomes
// "null". A row without the key makes at() throw.
QStringList column(const Json &rows, const char *key) {
    QStringList out;
    for (const Json &r : rows) {
        const Json &v = r.at(key);
        out << (v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString::fromStdString(v.dump()));
    }
    // QString's own order makes the result independent of the database collation: "Cà phê" comes
    // before "a,b". The row order is lost, so tests of ORDER BY must read the rows themselves.
    out.sort();
    return out;
}

} // namespace live
