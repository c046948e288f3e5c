/*
 * Builds one shared set of people and cafés in a test database, fills the store-owned tables with
 * rows found by walking the PostgreSQL catalogue, and gives tests the means to send REST requests
 * and judge the answers. World::get must come first, since it creates the rows_walk schema that
 * storeTables and seededRow read; storeTables calls it itself. A test then takes a table
 * description and a seeded row, builds a filter with keyFilter, sends the request with rest, and
 * compares snapshot before and after. Setup and snapshots go straight to the database through db,
 * while rest goes over HTTP with a person's token.
 */
#include "StoreRowsWorld.h"

#include "support/TwoStores.h"

#include <gtest/gtest.h>

namespace storerows {

// One backend instance serves setup, requests and checks, so a row inserted through SQL is the row
// a REST call meets.
testsupport::TestBackend &db() { return testsupport::TestBackend::instance(); }

// The service key stands both as bearer token and as API key, so rest does not fall back to the
// anonymous key. The id is empty, so this person cannot be used where a user id is bound.
Person admin() { return {QString(), db().serviceKey(), db().serviceKey()}; }

namespace {

// Tables made after the migrations, with policies of their own (not the securing helpers): the schema-change
// trigger must give them the row rules too.
const char *kLaterTables = R"SQL(
CREATE TABLE public.t_rows_later (
    id       uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    store_id uuid NOT NULL REFERENCES public.stores (id),
    note     text);
ALTER TABLE public.t_rows_later ENABLE ROW LEVEL SECURITY;
GRANT SELECT, INSERT, UPDATE ON public.t_rows_later TO authenticated;
CREATE POLICY own_rules ON public.t_rows_later TO authenticated
    USING (public.is_store_member(store_id)) WITH CHECK (public.is_store_member(store_id));
CREATE TABLE public.t_rows_later_lines (
    id       uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    later_id uuid NOT NULL REFERENCES public.t_rows_later (id),
    qty      integer NOT NULL DEFAULT 1);
ALTER TABLE public.t_rows_later_lines ENABLE ROW LEVEL SECURITY;
GRANT SELECT, INSERT, UPDATE ON public.t_rows_later_lines TO authenticated;
CREATE POLICY own_rules ON public.t_rows_later_lines TO authenticated
    USING (EXISTS (SELECT 1 FROM public.t_rows_later p WHERE p.id = later_id))
    WITH CHECK (EXISTS (SELECT 1 FROM public.t_rows_later p WHERE p.id = later_id));
)SQL";

// The walk over the catalogue and the seeder (superuser only; schema rows_walk is no client's).
const char *kWalk = R"SQL(
CREATE SCHEMA IF NOT EXISTS rows_walk;
-- Per table and store: the row other tables' rows hang under, and a loose one nothing refers to (a row that is
-- referenced cannot move anyway, its children's keys hold it; the loose row shows what the rule alone does).
CREATE TABLE IF NOT EXISTS rows_walk.seeded (tbl regclass, store uuid, loose boolean, row jsonb,
                                            PRIMARY KEY (tbl, store, loose));

-- The store column of a public table: a one-column foreign key to the stores, else a column named store_id.
CREATE OR REPLACE FUNCTION rows_walk.store_column(t regclass) RETURNS name LANGUAGE sql STABLE AS $$
    SELECT coalesce(
        (SELECT a.attname FROM pg_constraint c
         JOIN pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = c.conkey[1]
         WHERE c.conrelid = t AND c.contype = 'f' AND c.confrelid = 'public.stores'::regclass
           AND cardinality(c.conkey) = 1 ORDER BY a.attname <> 'store_id' LIMIT 1),
        (SELECT a.attname FROM pg_attribute a
         WHERE a.attrelid = t AND a.attname = 'store_id' AND NOT a.attisdropped))
$$;

-- The store-owned public tables: those with a store column, and children reaching one by foreign keys.
CREATE OR REPLACE FUNCTION rows_walk.owned() RETURNS TABLE (tbl regclass, store_col name) LANGUAGE sql STABLE AS $$
    WITH RECURSIVE owned(rel) AS (
        SELECT c.oid FROM pg_class c
        WHERE c.relnamespace = 'public'::regnamespace AND c.relkind = 'r' AND c.oid <> 'public.stores'::regclass
          AND rows_walk.store_column(c.oid) IS NOT NULL
        UNION
        SELECT k.conrelid FROM pg_constraint k JOIN owned o ON k.confrelid = o.rel
        JOIN pg_class c ON c.oid = k.conrelid AND c.relnamespace = 'public'::regnamespace
        WHERE k.contype = 'f' AND k.conrelid <> o.rel)
    SELECT rel::regclass, rows_walk.store_column(rel) FROM owned ORDER BY 1::text
$$;

-- The references a row holds beside its store: foreign keys that leave the store column out and lead to a
-- store-owned table (columns here, the parent's columns in the same order).
CREATE OR REPLACE FUNCTION rows_walk.refs(t regclass)
RETURNS TABLE (parent regclass, cols text[], parent_cols text[]) LANGUAGE sql STABLE AS $$
    SELECT c.confrelid::regclass,
           ARRAY(SELECT a.attname::text FROM generate_subscripts(c.conkey, 1) i
                 JOIN pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = c.conkey[i] ORDER BY i),
           ARRAY(SELECT a.attname::text FROM generate_subscripts(c.confkey, 1) i
                 JOIN pg_attribute a ON a.attrelid = c.confrelid AND a.attnum = c.confkey[i] ORDER BY i)
    FROM pg_constraint c
    WHERE c.conrelid = t AND c.contype = 'f'
      AND c.confrelid IN (SELECT o.tbl FROM rows_walk.owned() o)
      AND NOT EXISTS (SELECT 1 FROM pg_attribute a WHERE a.attrelid = t AND a.attnum = ANY (c.conkey)
                      AND a.attname = rows_walk.store_column(t))
    ORDER BY c.conname
$$;

-- The primary key's columns, in order.
CREATE OR REPLACE FUNCTION rows_walk.primary_key(t regclass) RETURNS json LANGUAGE sql STABLE AS $$
    SELECT coalesce(json_agg(a.attname ORDER BY k.i), '[]') FROM pg_index x
    CROSS JOIN LATERAL generate_subscripts(x.indkey, 1) k(i)
    JOIN pg_attribute a ON a.attrelid = x.indrelid AND a.attnum = x.indkey[k.i]
    WHERE x.indrelid = t AND x.indisprimary
$$;

-- A value for a column that must be given: the first literal of a check on the column alone, else one by type
-- (days later for the loose row, so periods do not overlap).
CREATE OR REPLACE FUNCTION rows_walk.value_for(t regclass, a pg_attribute, days integer) RETURNS jsonb
LANGUAGE plpgsql AS $$
DECLARE
    literal text := (SELECT (regexp_match(pg_get_constraintdef(c.oid), '''([^'']*)''::text'))[1]
                     FROM pg_constraint c WHERE c.conrelid = t AND c.contype = 'c' AND c.conkey = ARRAY[a.attnum]
                       AND pg_get_constraintdef(c.oid) ~ '(= ANY \(ARRAY\[|= '')' LIMIT 1);
    ty pg_type := (SELECT ty FROM pg_type ty WHERE ty.oid = a.atttypid);
BEGIN
    IF literal IS NOT NULL THEN RETURN to_jsonb(literal); END IF;
    RETURN CASE
        WHEN ty.typcategory = 'A' THEN '[]'::jsonb
        WHEN ty.typname = 'uuid' THEN to_jsonb(gen_random_uuid())
        WHEN ty.typname IN ('json', 'jsonb') THEN '[]'::jsonb
        WHEN ty.typcategory = 'S' THEN to_jsonb('V' || upper(substr(md5(random()::text), 1, 10)))
        WHEN ty.typcategory = 'N' THEN '1'::jsonb
        WHEN ty.typcategory = 'B' THEN 'false'::jsonb
        WHEN ty.typname = 'date' THEN to_jsonb(current_date + days)
        WHEN ty.typname IN ('time', 'timetz') THEN to_jsonb('08:00'::text)
        WHEN ty.typcategory = 'D' THEN to_jsonb(now() + make_interval(days => days))
        WHEN ty.typcategory = 'T' THEN to_jsonb('1 hour'::text)
        ELSE NULL END;
END
$$;

-- A new row of `t` for the store: its store column, references to the store's rows seeded before (the store and
-- people: `p_store`, `p_person`; the store and the person themselves for `stores` and `user_accounts`), and what a
-- NOT NULL column without a default needs. NULL while a parent has no seeded row.
CREATE OR REPLACE FUNCTION rows_walk.new_row(t regclass, p_store uuid, p_person uuid, p_loose boolean) RETURNS jsonb
LANGUAGE plpgsql AS $$
DECLARE
    a pg_attribute;
    obj jsonb := CASE t WHEN 'public.stores'::regclass THEN jsonb_build_object('id', p_store)
                        WHEN 'public.user_accounts'::regclass THEN jsonb_build_object('id', p_person)
                        ELSE '{}' END;
    fk record;
    parent_row jsonb;
BEGIN
    FOR fk IN SELECT c.confrelid::regclass AS parent, c.conkey, c.confkey FROM pg_constraint c
              WHERE c.conrelid = t AND c.contype = 'f' AND c.confrelid <> t LOOP
        IF fk.parent = 'public.stores'::regclass THEN
            parent_row := jsonb_build_object('id', p_store);
        ELSIF fk.parent = 'public.user_accounts'::regclass THEN
            parent_row := jsonb_build_object('id', p_person);
        ELSE
            parent_row := (SELECT s.row FROM rows_walk.seeded s
                           WHERE s.tbl = fk.parent AND s.store = p_store AND NOT s.loose);
        END IF;
        IF parent_row IS NULL THEN
            RETURN NULL;
        END IF;
        obj := obj || (SELECT jsonb_object_agg(ca.attname, parent_row -> pa.attname::text)
                       FROM generate_subscripts(fk.conkey, 1) i
                       JOIN pg_attribute ca ON ca.attrelid = t AND ca.attnum = fk.conkey[i]
                       JOIN pg_attribute pa ON pa.attrelid = fk.parent AND pa.attnum = fk.confkey[i]);
    END LOOP;
    -- NOT NULL without a default, or with one that names the signed-in user (none here).
    FOR a IN SELECT x.* FROM pg_attribute x LEFT JOIN pg_attrdef d ON d.adrelid = x.attrelid AND d.adnum = x.attnum
             WHERE x.attrelid = t AND x.attnum > 0 AND NOT x.attisdropped AND x.attnotnull
               AND x.attgenerated = '' AND x.attidentity = ''
               AND (d.oid IS NULL OR pg_get_expr(d.adbin, d.adrelid) ~ 'auth\.') LOOP
        IF NOT obj ? a.attname::text THEN
            obj := obj || jsonb_build_object(a.attname, CASE WHEN a.atttypid = 'uuid'::regtype
                AND a.attname::text ~ '(user|by)' THEN to_jsonb(p_person) ELSE rows_walk.value_for(t, a, CASE WHEN p_loose THEN 40 ELSE 0 END) END);
        END IF;
    END LOOP;
    IF rows_walk.store_column(t) IS NOT NULL THEN
        obj := obj || jsonb_build_object(rows_walk.store_column(t), p_store);
    END IF;
    RETURN obj;
END
$$;

-- One row of every store-owned table for the store, parents first. Answers the tables it could not fill.
CREATE OR REPLACE FUNCTION rows_walk.seed(p_store uuid, p_person uuid, p_loose boolean) RETURNS text[]
LANGUAGE plpgsql AS $$
DECLARE
    todo regclass[] := ARRAY(SELECT o.tbl FROM rows_walk.owned() o);
    t regclass;
    progress boolean := true;
    obj jsonb;
    row jsonb;
    cols text;
BEGIN
    WHILE progress AND cardinality(todo) > 0 LOOP
        progress := false;
        FOREACH t IN ARRAY todo LOOP
            -- parents first
            CONTINUE WHEN NOT p_loose AND EXISTS (
                SELECT 1 FROM pg_constraint c
                WHERE c.conrelid = t AND c.contype = 'f' AND c.confrelid <> t AND c.confrelid = ANY (todo));
            obj := rows_walk.new_row(t, p_store, p_person, p_loose);
            todo := array_remove(todo, t);
            progress := true;
            CONTINUE WHEN obj IS NULL;
            cols := (SELECT string_agg(quote_ident(k), ', ') FROM jsonb_object_keys(obj) k);
            BEGIN
                EXECUTE format('INSERT INTO %1$s AS t (%2$s) SELECT %3$s FROM jsonb_populate_record(NULL::%1$s, $1) r'
                               ' RETURNING to_jsonb(t)', t, cols,
                               (SELECT string_agg('r.' || quote_ident(k), ', ') FROM jsonb_object_keys(obj) k))
                    INTO row USING obj;
                INSERT INTO rows_walk.seeded (tbl, store, loose, row) VALUES (t, p_store, p_loose, row);
            EXCEPTION WHEN unique_violation OR exclusion_violation OR raise_exception THEN
                -- A second row the table's own keys refuse (one open session per table, periods apart): the
                -- table's moves use its first row, which its children's keys hold as well.
                IF NOT p_loose THEN
                    RAISE;
                END IF;
            END;
        END LOOP;
    END LOOP;
    RETURN ARRAY(SELECT o.tbl::text FROM rows_walk.owned() o
                 WHERE NOT EXISTS (SELECT 1 FROM rows_walk.seeded s
                                   WHERE s.tbl = o.tbl AND s.store = p_store AND s.loose = p_loose));
END
$$;

-- Every public table a client role may reach (any right on the table or a column of it), parents before the
-- tables whose foreign keys name them.
CREATE OR REPLACE FUNCTION rows_walk.reachable() RETURNS TABLE (tbl regclass) LANGUAGE sql STABLE AS $$
    WITH RECURSIVE reach AS (
        SELECT c.oid FROM pg_class c
        WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p') AND NOT c.relispartition
          AND EXISTS (SELECT 1 FROM unnest(ARRAY['anon', 'authenticated', 'service_role']) r
                      WHERE has_table_privilege(r, c.oid, 'SELECT, INSERT, UPDATE, DELETE')
                         OR has_any_column_privilege(r, c.oid, 'SELECT, INSERT, UPDATE'))),
    depth(rel, d) AS (
        SELECT r.oid, 0 FROM reach r
        UNION ALL
        SELECT k.conrelid, d.d + 1 FROM depth d JOIN pg_constraint k ON k.confrelid = d.rel AND k.contype = 'f'
        WHERE k.conrelid <> d.rel AND k.conrelid IN (SELECT oid FROM reach) AND d.d < 50)
    SELECT rel::regclass FROM depth GROUP BY rel ORDER BY max(d), rel::regclass::text
$$;
)SQL";

// The API key is left empty, which makes rest send the anonymous key with this person's own token.
// The number n ends the phone, so each call needs its own: World::get uses 1, 2, 3 and 9 for named
// people and 4 to 6 for the loose rows' people.
Person account(const QString &name, int n) {
    Person p{testsupport::newUuid(), {}};
    db().query(QStringLiteral("INSERT INTO public.user_accounts (id, phone, display_name) VALUES ($1, $2, $3)"
                              " RETURNING id"),
               {p.id, QStringLiteral("+8494400000%1").arg(n), name});
    // The token is minted for the id just inserted, so requests signed with it belong to an
    // existing account.
    p.token = db().mintUserToken(p.id);
    return p;
}

// The owner must already have an account, since the store row names it. The code is bound once as
// $2 and used for both the name and the store code.
void store(const QString &id, const QString &code, const Person &owner) {
    db().query(QStringLiteral("INSERT INTO public.stores (id, name, store_code, owner_user_id) VALUES ($1, $2, $2, $3)"
                              " RETURNING id"),
               {id, code, owner.id});
    // Ownership is written in two places, owner_user_id on the store and this membership with
    // is_owner set. The store goes in first because the membership names its id.
    db().query(QStringLiteral("INSERT INTO public.store_members (user_id, store_id, role, is_owner)"
                              " VALUES ($1, $2, 'owner', true) RETURNING id"),
               {owner.id, id});
}

// Keeps the order of the array, which matters for foreign keys: the column at one index pairs with
// the parent's column at the same index. A null array gives an empty list, and an element that is
// not a string throws.
QStringList strings(const Json &array) {
    QStringList out;
    for (const Json &v : array) out << QString::fromStdString(v.get<std::string>());
    return out;
}

} // namespace

// The first call builds everything and later calls return the same object, which is kept until the
// process ends. Tests therefore share their rows, and a change one of them makes to a seeded row
// is still there for the next. The static pointer also keeps kLaterTables from running twice in a
// process, where its plain CREATE TABLE statements would fail the second time.
const World &World::get() {
    static World *w = nullptr;
    if (w) return *w;
    w = new World();
    w->owner = account(QStringLiteral("Chủ Hai Quán"), 1);
    w->waiter = account(QStringLiteral("Phục Vụ Có Quán Riêng"), 2);
    w->staff = account(QStringLiteral("Nhân Viên Ca"), 3);
    w->a = testsupport::newUuid();
    w->b = testsupport::newUuid();
    w->c = testsupport::newUuid();
    // The owner holds A and B, while the waiter owns C and is only a member of A. This gives two
    // callers who each belong to two cafés, one with the owner role on both sides and one with a
    // lesser role in A.
    store(w->a, QStringLiteral("ROWS-A"), w->owner);
    store(w->b, QStringLiteral("ROWS-B"), w->owner);
    store(w->c, QStringLiteral("ROWS-C"), w->waiter);
    db().query(QStringLiteral("INSERT INTO public.store_members (user_id, store_id, role) VALUES ($1, $2, 'waiter')"
                              " RETURNING id"),
               {w->waiter.id, w->a});
    w->keeper = account(QStringLiteral("Thủ Kho"), 9);
    // The role is made before the membership that uses it: store_members.role below repeats this
    // name, and both rows belong to café A.
    db().query(QStringLiteral("INSERT INTO public.store_roles (store_id, name, modules) VALUES ($1, 'Thủ kho',"
                              " '[\"kho\"]') RETURNING id"),
               {w->a});
    db().query(QStringLiteral("INSERT INTO public.store_members (user_id, store_id, role) VALUES ($1, $2, 'Thủ kho')"
                              " RETURNING id"),
               {w->keeper.id, w->a});
    // These tables must exist before the seeding, because rows_walk.owned reads the catalogue when
    // it is called. It takes in t_rows_later through its store column, and t_rows_later_lines,
    // which has none, through its foreign key to t_rows_later.
    db().exec(QString::fromUtf8(kLaterTables));
    db().exec(QString::fromUtf8(kWalk));
    // The first pass makes the rows that others hang under. A table waits while a parent of it is
    // still on the list, so t_rows_later_lines is filled after t_rows_later. If the tables left
    // over only wait for each other, a round makes no progress and the loop ends. In this pass a
    // key violation is raised again instead of being passed over.
    for (const QString &s : {w->a, w->b, w->c}) {
        const QString unfilled = db().scalar(
            QStringLiteral("SELECT array_to_string(rows_walk.seed($1, $2, false), ', ')"), {s, w->staff.id});
        // The seed function answers the tables that have no row for this café, so a failure names
        // them. EXPECT records it and lets the setup go on, and a table added with a shape the
        // seeder cannot fill shows up here.
        EXPECT_EQ(unfilled, QString()) << "tables the seeder could not fill";
    }
    // The loose rows' person works in that café only, so a row of theirs could move without meeting a key.
    int n = 4;
    // This pass must follow the first: new_row takes parents only from rows that are not loose, in
    // the same café. Dates are set 40 days later so that periods stay apart. The list of unfilled
    // tables is dropped on purpose, because a table whose keys refuse a second row is allowed to
    // have none; seededRow then gives its first row. The cafés A, B and C get the people numbered
    // 4, 5 and 6.
    for (const QString &s : {w->a, w->b, w->c})
        db().scalar(QStringLiteral("SELECT rows_walk.seed($1, $2, true)"),
                    {s, account(QStringLiteral("Nhân Viên Một Quán"), n++).id});
    return *w;
}

// Describes each store-owned table from the catalogue, so a table added by a migration is walked
// without a change here. The World is built first because the query calls functions that exist
// only after that.
std::vector<StoreTable> storeTables() {
    World::get();
    // The result is gathered into one JSON text because scalar returns a single value. json_agg
    // over no rows gives NULL, hence the coalesce to an empty array at both levels. Names come
    // from relname, without schema or quotes, since callers put public. in front themselves.
    const Json rows = velico::parseJson(
        db().scalar(QStringLiteral(
                        "SELECT coalesce(json_agg(json_build_object("
                        " 'name', c.relname, 'store', coalesce(o.store_col::text, ''),"
                        " 'key', rows_walk.primary_key(o.tbl),"
                        " 'refs', (SELECT coalesce(json_agg(json_build_object('parent', p.relname, 'cols', r.cols,"
                        "          'parent_cols', r.parent_cols)), '[]')"
                        "          FROM rows_walk.refs(o.tbl) r JOIN pg_class p ON p.oid = r.parent))"
                        " ORDER BY c.relname), '[]')::text"
                        " FROM rows_walk.owned() o JOIN pg_class c ON c.oid = o.tbl"))
            .toUtf8());
    std::vector<StoreTable> out;
    // For t_rows_later_lines this gives an empty storeColumn, the key id, and one reference with
    // later_id here and id in the parent t_rows_later. For t_rows_later it gives store_id and no
    // references, because refs leaves out foreign keys that include the store column.
    for (const Json &r : rows) {
        StoreTable t;
        t.name = QString::fromStdString(r["name"].get<std::string>());
        t.storeColumn = QString::fromStdString(r["store"].get<std::string>());
        t.key = strings(r["key"]);
        // Both column lists were ordered by the same subscript in refs, so they have equal length
        // and can be read in step, also for a foreign key of several columns.
        for (const Json &ref : r["refs"])
            t.references.push_back({QString::fromStdString(ref["parent"].get<std::string>()), strings(ref["cols"]),
                                    strings(ref["parent_cols"])});
        out.push_back(std::move(t));
    }
    return out;
}

// Sorting on whether the flag matches puts the wanted kind first and keeps the other as a
// fallback: with both rows present, Loose gives the loose one, and with only the parent row
// present, Loose gives that. The JSON is the copy taken when the row was inserted, so later
// changes to the table do not show in it. A null Json means neither kind exists, which callers
// must check before reading columns.
Json seededRow(const QString &table, const QString &store, Seeded which) {
    const QString text =
        db().scalar(QStringLiteral("SELECT s.row::text FROM rows_walk.seeded s"
                                   " WHERE s.tbl = ('public.' || $1)::regclass AND s.store = $2"
                                   " ORDER BY s.loose = $3 DESC LIMIT 1"),
                    {table, store, which == Seeded::Loose ? QStringLiteral("true") : QStringLiteral("false")});
    return text.isEmpty() ? Json() : velico::parseJson(text.toUtf8());
}

// Sends one request as the given person. The path is passed on as it stands, so values in the
// query must already be encoded, as keyFilter does.
testsupport::HttpResult rest(const QByteArray &method, const QString &pathAndQuery, const Person &who,
                             const QString &store, const Json &body, const QByteArray &prefer) {
    // The API key and the bearer token are separate: a person without a key of their own goes
    // through the anonymous key, and the token still says who is calling.
    testsupport::Headers headers{{"apikey", who.apiKey.isEmpty() ? db().anonKey() : who.apiKey},
                                 {"Authorization", "Bearer " + who.token},
                                 {"Prefer", prefer}};
    // An empty store sends no header at all rather than an empty one. The tests that move rows
    // between cafés use this to leave the café unnamed.
    if (!store.isEmpty()) headers.append(qMakePair(QByteArray("x-store-id"), store.toUtf8()));
    QByteArray payload;
    // Only a null Json means no body. An empty object is still sent, as {} with its content type.
    if (!body.is_null()) {
        payload = velico::dumpJson(body);
        headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    }
    return testsupport::httpRequest(method, db().restUrl().toUtf8() + '/' + pathAndQuery.toUtf8(), headers, payload);
}

namespace {
// A string is given bare, because dumping it would add JSON quotes and the filter would then look
// for a value that contains them. Other values keep their JSON form, so 5 stays 5 and true stays
// true.
QString text(const Json &v) {
    return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString::fromUtf8(velico::dumpJson(v));
}

// Uses at, so a key column that the row does not have throws instead of adding a null to the key.
Json keyOf(const StoreTable &t, const Json &row) {
    Json key = Json::object();
    for (const QString &k : t.key) key[k.toStdString()] = row.at(k.toStdString());
    return key;
}
} // namespace

// Joins one equality per key column, so a key of id gives ?id=eq. and the value, and a key of two
// columns gives two conditions joined by an ampersand. The table must have a key: without one the
// result is a bare question mark, which limits the request to no row. RowsStayInStore checks that
// the tables it covers have a key.
QString keyFilter(const StoreTable &t, const Json &row) {
    QStringList parts;
    // Values are encoded because a timestamp in a key may hold a plus sign, which a query string
    // can read as a space.
    for (const QString &k : t.key)
        parts << k + QStringLiteral("=eq.") +
                     QString::fromUtf8(testsupport::encodeValue(text(row.at(k.toStdString()))));
    return QLatin1Char('?') + parts.join(QLatin1Char('&'));
}

// Gives the row's text and the table's row count, such as the row followed by / 12. The text shows
// a changed column, and the count shows a row added or lost elsewhere in the table. A row that is
// gone leaves the first part empty instead of making the whole value NULL. It reads through db, so
// it also sees rows the caller may not.
QString snapshot(const StoreTable &t, const Json &row) {
    return db().scalar(
        QStringLiteral("SELECT coalesce((SELECT to_jsonb(x)::text FROM public.%1 x WHERE to_jsonb(x) @> $1::jsonb),"
                       " '') || ' / ' || (SELECT count(*) FROM public.%1)")
            .arg(t.name),
        {QString::fromUtf8(velico::dumpJson(keyOf(t, row)))});
}

// PostgREST puts the text of a raised database error in the message field. An object without that
// field gives an empty string. A body that is not an object, such as the array of rows from a
// successful PATCH, ends in the catch and is returned raw, so a failed comparison prints what came
// back.
std::string messageOf(const testsupport::HttpResult &r) {
    try {
        return r.json().value("message", std::string());
    } catch (...) {
        return r.body.toStdString();
    }
}

// Accepts two outcomes: a 4xx answer, or a success that returned no rows because row-level
// security hid the target. So 403 passes and 200 with an empty array passes, while 200 with a row
// in it does not.
bool refusedOrUntouched(const testsupport::HttpResult &r) {
    if (r.status >= 400 && r.status < 500) return true;
    // A 5xx answer lands here and counts as a failure: a server error does not show that a rule
    // refused the change.
    if (r.status < 200 || r.status >= 300) return false;
    try {
        const Json rows = r.json();
        // The answer must be an array to count as untouched, so the request has to ask for the
        // changed rows back. An object or an unreadable body gives false, since it does not prove
        // that nothing was written.
        return rows.is_array() && rows.empty();
    } catch (...) {
        return false;
    }
}

} // namespace storerows
