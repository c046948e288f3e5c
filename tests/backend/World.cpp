/*
 * Installs the test tables and SQL functions, seeds two stores on top, and gives tests three ways
 * to the data: HTTP requests through Api, a row count in SQL, and a second database session. The
 * schema goes in on the first World::get(), so a test has to reach that call before it touches a
 * t_ table. An Api is no more than a list of headers. Its verb methods end in send(), which
 * completes the headers and the URL and hands over to testsupport::httpRequest.
 */
#include "World.h"

#include <QFile>
#include <QUuid>

namespace world {

namespace {

// The order of the script matters: a table has to exist before a foreign key, a secure_ call or a
// function body refers to it. Plain CREATE fails if the object is already there, so the script can
// run once per database. t_orders.id has no default, so an insert must bring its own id. UNIQUE
// (store_id, sku) lets two stores use the same sku, and lets one store have several products whose
// sku is null. t_wait_for_lock blocks while another session holds advisory lock 4242.
const char *kSchema = R"SQL(
CREATE TABLE public.t_categories (
    id       uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    store_id uuid NOT NULL REFERENCES public.stores (id),
    name     text NOT NULL
);
CREATE TABLE public.t_products (
    id          uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    store_id    uuid NOT NULL REFERENCES public.stores (id),
    category_id uuid REFERENCES public.t_categories (id),
    name        text NOT NULL,
    sku         text,
    price       numeric(12, 2) NOT NULL DEFAULT 0,
    qty         integer NOT NULL DEFAULT 0,
    tags        text[] NOT NULL DEFAULT '{}',
    meta        jsonb,
    is_active   boolean NOT NULL DEFAULT true,
    updated_at  timestamptz NOT NULL DEFAULT now(),
    UNIQUE (store_id, sku)
);
CREATE TABLE public.t_orders (
    id          uuid PRIMARY KEY,
    store_id    uuid NOT NULL REFERENCES public.stores (id),
    code        text NOT NULL,
    total       numeric NOT NULL DEFAULT 0,
    status      text,
    note        text,
    created_by  uuid REFERENCES public.user_accounts (id),
    approved_by uuid REFERENCES public.user_accounts (id),
    created_at  timestamptz NOT NULL DEFAULT now()
);
CREATE TABLE public.t_order_items (
    id         uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    order_id   uuid NOT NULL REFERENCES public.t_orders (id) ON DELETE CASCADE,
    product_id uuid REFERENCES public.t_products (id),
    qty        integer NOT NULL,
    price      numeric NOT NULL DEFAULT 0
);
CREATE TABLE public.t_many (n integer PRIMARY KEY);
GRANT SELECT ON public.t_many TO anon, authenticated;
INSERT INTO public.t_many SELECT generate_series(1, 1005);

SELECT private.secure_store_table('public.t_categories');
SELECT private.secure_store_table('public.t_products');
SELECT private.secure_store_table('public.t_orders');
SELECT private.secure_child_table('public.t_order_items', 'public.t_orders', 'order_id');

CREATE FUNCTION public.t_add(a integer, b integer DEFAULT 1) RETURNS integer
    LANGUAGE sql IMMUTABLE AS 'SELECT a + b';
CREATE FUNCTION public.t_products_cheaper(max_price numeric) RETURNS SETOF public.t_products
    LANGUAGE sql STABLE AS 'SELECT * FROM public.t_products WHERE price <= max_price';
CREATE FUNCTION public.t_one_order(p_id uuid) RETURNS public.t_orders
    LANGUAGE sql STABLE AS 'SELECT * FROM public.t_orders WHERE id = p_id';
CREATE FUNCTION public.t_names(p_store uuid) RETURNS SETOF text
    LANGUAGE sql STABLE AS 'SELECT name FROM public.t_products WHERE store_id = p_store ORDER BY name';
CREATE FUNCTION public.t_bump(p_id uuid, p_delta integer) RETURNS void
    LANGUAGE sql AS 'UPDATE public.t_products SET qty = qty + p_delta WHERE id = p_id';
CREATE FUNCTION public.t_echo(jsonb) RETURNS jsonb LANGUAGE sql IMMUTABLE AS 'SELECT $1';
CREATE FUNCTION public.t_fail(msg text) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    RAISE EXCEPTION '%', msg USING DETAIL = 'the detail', HINT = 'the hint';
END $$;
CREATE FUNCTION public.t_wait_for_lock() RETURNS integer LANGUAGE sql AS
    'SELECT 1 FROM (SELECT pg_advisory_xact_lock(4242)) AS l';
CREATE FUNCTION public.t_whoami() RETURNS jsonb LANGUAGE sql STABLE AS $$
    SELECT jsonb_build_object('uid', auth.uid(), 'role', auth.role(), 'user', current_user,
                              'store', public.request_store_id(),
                              'method', current_setting('request.method', true),
                              'path', current_setting('request.path', true),
                              'headers', current_setting('request.headers', true)::jsonb)
$$;
)SQL";

} // namespace

// Later calls return the same object, so its ids and tokens are shared by the tests of one
// process. The pointer is set only after exec() has returned; if the schema throws, it stays null.
World &World::get() {
    static World *w = nullptr;
    if (w) return *w;
    auto &be = testsupport::TestBackend::instance();
    be.exec(QString::fromUtf8(kSchema));
    w = new World();
    // seed() returns the base type, so the result is assigned to the TwoStores part of the object.
    // World adds no fields of its own, so nothing is left unset.
    static_cast<testsupport::TwoStores &>(*w) = testsupport::TwoStores::seed(QStringLiteral("VL"));
    return *w;
}

Api Api::service() {
    auto &be = testsupport::TestBackend::instance();
    Api a;
    a.m_headers = {{"apikey", be.serviceKey()}, {"Authorization", "Bearer " + be.serviceKey()}};
    return a;
}

Api Api::anon() {
    auto &be = testsupport::TestBackend::instance();
    Api a;
    a.m_headers = {{"apikey", be.anonKey()}, {"Authorization", "Bearer " + be.anonKey()}};
    return a;
}

// The apikey header keeps the anonymous key and only the bearer token names the user; service()
// and anon() put one key in both places.
Api Api::user(const QByteArray &token) {
    auto &be = testsupport::TestBackend::instance();
    Api a;
    a.m_headers = {{"apikey", be.anonKey()}, {"Authorization", "Bearer " + token}};
    return a;
}

// Works on a copy, so a shared Api can be extended for one request. The header is appended, not
// replaced: if the name is already present, the list holds both.
Api Api::with(const QByteArray &header, const QByteArray &value) const {
    Api a = *this;
    a.m_headers.append({header, value});
    return a;
}

HttpResult Api::send(const QByteArray &method, const QByteArray &pathAndQuery, const QByteArray &body,
                     const Headers &headers) const {
    Headers all = m_headers;
    all += headers;
    // JSON is only the default for a request with a body. A caller's own content type, in any
    // letter case, suppresses it, so a "content-type: text/csv" passed in goes out alone.
    if (!body.isEmpty() &&
        std::none_of(all.begin(), all.end(), [](const auto &h) { return h.first.toLower() == "content-type"; }))
        all.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    const QByteArray url = testsupport::TestBackend::instance().restUrl().toUtf8() + pathAndQuery;
    return testsupport::httpRequest(method, url, all, body);
}

HttpResult Api::get(const QByteArray &p, const Headers &h) const { return send("GET", p, {}, h); }
HttpResult Api::head(const QByteArray &p, const Headers &h) const { return send("HEAD", p, {}, h); }
HttpResult Api::post(const QByteArray &p, const QByteArray &b, const Headers &h) const { return send("POST", p, b, h); }
HttpResult Api::patch(const QByteArray &p, const QByteArray &b, const Headers &h) const { return send("PATCH", p, b, h); }
HttpResult Api::del(const QByteArray &p, const Headers &h) const { return send("DELETE", p, {}, h); }

QByteArray enc(const QString &value) { return testsupport::encodeValue(value); }

// Sorting lets a test compare without relying on row order: rows named "b", "A" give "A", "b".
// Duplicates stay. A row without the key, or with a null or non-string value, throws.
QStringList names(const Json &rows, const char *key) {
    QStringList out;
    for (const Json &r : rows) out << QString::fromStdString(r.at(key).get<std::string>());
    out.sort();
    return out;
}

std::unique_ptr<backend::db::PgConnection> adminConnection() {
    QFile f(testsupport::TestBackend::instance().dataDir() + QStringLiteral("/admin_conninfo"));
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("no admin_conninfo");
    backend::db::ConnSpec spec;
    // trimmed() matters because a trailing newline in the file would otherwise become part of the
    // value.
    spec.set("dbname", f.readAll().trimmed());
    return backend::db::PgConnection::connect(spec);
}

// Both arguments go into the SQL as they are, so the caller does the quoting. The two-argument
// arg() fills both places in one pass, which leaves a "%1" inside the where text, as in LIKE '%1',
// untouched.
int countRows(const QString &table, const QString &where) {
    return testsupport::TestBackend::instance()
        .scalar(QStringLiteral("SELECT count(*) FROM public.%1 WHERE %2").arg(table, where))
        .toInt();
}

} // namespace world
