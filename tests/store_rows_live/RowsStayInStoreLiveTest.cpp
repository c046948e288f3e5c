// A row never leaves its store: walking every store-owned table of the catalogue, a member of two cafés (the owner
// of both, and a waiter of one who owns the other) tries to move each seeded row to the other café, by PATCH and by
// upsert, and to hang child rows under a parent of the other café. Each is refused and nothing changes; a finished
// shift made in the waiter's own café does not come in, and an open late shift does not go out to be changed there.
#include "StoreRowsWorld.h"

#include "support/TwoStores.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <functional>

using namespace storerows;
using testsupport::HttpResult;

namespace {

const std::string kMoved = "Không thể chuyển dữ liệu sang quán khác.";

// The columns of `row` that the signed-in role may insert, for an upsert body (the others would be refused by
// the grants before anything else is tried); all but generated ones where it may insert none.
Json insertable(const QString &table, const Json &row) {
    const Json columns = velico::parseJson(
        db().scalar(QStringLiteral("SELECT coalesce(json_agg(a.attname ORDER BY a.attnum)"
                                   " FILTER (WHERE has_column_privilege('authenticated', a.attrelid, a.attnum, 'INSERT')),"
                                   " json_agg(a.attname ORDER BY a.attnum))::text FROM pg_attribute a"
                                   " WHERE a.attrelid = ('public.' || $1)::regclass AND a.attnum > 0"
                                   " AND NOT a.attisdropped AND a.attgenerated = ''"),
                    {table})
            .toUtf8());
    Json out = Json::object();
    for (const Json &c : columns)
        if (row.contains(c.get<std::string>())) out[c.get<std::string>()] = row[c.get<std::string>()];
    return out;
}

struct Mover {
    const char *who;
    Person person;
    QString home, other; // `home` is A; `other` the caller's second café
};

std::vector<Mover> movers() {
    const World &w = World::get();
    return {{"the owner of both cafés", w.owner, w.a, w.b}, {"a waiter of A who owns C", w.waiter, w.a, w.c}};
}

// Sends one attempt and checks it was refused (or reached nothing) and that the row and the table's size stayed.
void expectKept(const StoreTable &t, const Json &row, const char *what, const std::function<HttpResult()> &send,
                bool strongest) {
    SCOPED_TRACE(what);
    const QString before = snapshot(t, row);
    const HttpResult r = send();
    EXPECT_TRUE(refusedOrUntouched(r)) << r.status << " " << r.body.constData();
    if (strongest) {
        EXPECT_GE(r.status, 400) << "the owner of both cafés reaches every row: " << r.body.constData();
    }
    EXPECT_EQ(snapshot(t, row), before);
}

} // namespace

TEST(RowsStayInStore, EveryStoreOwnedTableCarriesTheRule) {
    const std::vector<StoreTable> tables = storeTables();
    ASSERT_GE(tables.size(), 50u) << "the walk finds the catalogue's store tables";
    QStringList names;
    for (const StoreTable &t : tables) {
        names << t.name;
        if (t.storeColumn.isEmpty() && t.references.empty()) continue;
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM pg_trigger WHERE tgrelid = ('public.' || $1)::regclass"
                                             " AND tgname = 'zz_row_stays_in_store' AND tgenabled = 'O'"),
                              {t.name}),
                  "1")
            << t.name.toStdString();
        EXPECT_FALSE(t.key.isEmpty()) << t.name.toStdString() << " has no primary key to name a row by";
    }
    // Children reached through their parent, and tables made after the migrations with policies of their own.
    for (const char *name : {"product_modifiers", "purchase_items", "t_rows_later", "t_rows_later_lines"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;
}

TEST(RowsStayInStore, NoRowMovesToAnotherCafeByPatchOrUpsert) {
    const std::vector<StoreTable> tables = storeTables();
    int byTheRule = 0;
    for (const Mover &m : movers()) {
        SCOPED_TRACE(m.who);
        for (const StoreTable &t : tables) {
            if (t.storeColumn.isEmpty()) continue;
            SCOPED_TRACE(t.name.toStdString());
            const std::string sc = t.storeColumn.toStdString();
            // Out of A into the caller's other café, and from there into A.
            for (const auto &[from, to] : {std::pair{m.home, m.other}, std::pair{m.other, m.home}}) {
                const Json row = seededRow(t.name, from, Seeded::Loose);
                ASSERT_FALSE(row.is_null());
                const bool strongest = m.person.id == World::get().owner.id;
                expectKept(t, row, "PATCH", [&] {
                    const HttpResult r = rest("PATCH", t.name + keyFilter(t, row), m.person, {},
                                              Json{{sc, to.toStdString()}});
                    if (messageOf(r) == kMoved) ++byTheRule;
                    return r;
                }, strongest);
                if (t.key.contains(t.storeColumn)) continue; // a row "upserted" into the other café is another row
                Json moved = insertable(t.name, row);
                moved[sc] = to.toStdString();
                expectKept(t, row, "upsert", [&] {
                    const HttpResult r = rest("POST", t.name + QStringLiteral("?on_conflict=") + t.key.join(','),
                                              m.person, {}, moved, "resolution=merge-duplicates,return=representation");
                    if (messageOf(r) == kMoved) ++byTheRule;
                    return r;
                }, strongest);
            }
        }
    }
    EXPECT_GT(byTheRule, 20) << "where grants and guards let the owner through, the row rule refuses";
}

TEST(RowsStayInStore, NoChildRowHangsUnderAParentOfAnotherCafe) {
    const std::vector<StoreTable> tables = storeTables();
    int tried = 0;
    for (const Mover &m : movers()) {
        SCOPED_TRACE(m.who);
        for (const StoreTable &t : tables) {
            for (const Reference &ref : t.references) {
                SCOPED_TRACE((t.name + QStringLiteral(" → ") + ref.parent).toStdString());
                for (const auto &[from, to] : {std::pair{m.home, m.other}, std::pair{m.other, m.home}}) {
                    const Json row = seededRow(t.name, from, Seeded::Loose);
                    const Json parent = seededRow(ref.parent, to, Seeded::Parent);
                    ASSERT_FALSE(row.is_null());
                    ASSERT_FALSE(parent.is_null());
                    Json change = Json::object();
                    for (qsizetype i = 0; i < ref.columns.size(); ++i)
                        change[ref.columns[i].toStdString()] = parent.at(ref.parentColumns[i].toStdString());
                    const bool strongest = m.person.id == World::get().owner.id;
                    ++tried;
                    expectKept(t, row, "PATCH", [&] {
                        return rest("PATCH", t.name + keyFilter(t, row), m.person, {}, change);
                    }, strongest);
                    Json moved = insertable(t.name, row);
                    moved.update(change);
                    expectKept(t, row, "upsert", [&] {
                        return rest("POST", t.name + QStringLiteral("?on_conflict=") + t.key.join(','), m.person,
                                    {}, moved, "resolution=merge-duplicates,return=representation");
                    }, false);
                    // A new row of this café naming the other café's parent (a child with one parent simply
                    // belongs to that café: nothing to compare).
                    if ((!t.storeColumn.isEmpty() || t.references.size() > 1) && t.key.size() == 1 && db().scalar(QStringLiteral(
                                                 "SELECT format_type(atttypid, NULL) FROM pg_attribute WHERE attrelid ="
                                                 " ('public.' || $1)::regclass AND attname = $2"),
                                                 {t.name, t.key.front()}) == QLatin1String("uuid")) {
                        Json copy = moved;
                        copy[t.key.front().toStdString()] = testsupport::newUuid().toStdString();
                        expectKept(t, row, "insert", [&] {
                            return rest("POST", t.name, m.person, {}, copy);
                        }, false);
                    }
                }
            }
        }
    }
    EXPECT_GT(tried, 10) << "the walk finds child rows: options, topping links, purchase and recipe lines, logs";
}

TEST(RowsStayInStore, AShiftNeitherComesInNorGoesOutAndBack) {
    const World &w = World::get();
    const auto shiftRow = [](const QString &id) {
        return db().scalar(QStringLiteral("SELECT to_jsonb(s)::text FROM public.staff_shifts s WHERE id = $1"), {id});
    };
    const auto countIn = [&](const QString &store) {
        return db().scalar(QStringLiteral("SELECT count(*) FROM public.staff_shifts WHERE store_id = $1 AND user_id = $2"),
                           {store, w.waiter.id});
    };
    // A finished 8-hour shift made in the waiter's own café, and an open late shift of this café.
    const QString done = db().scalar(
        QStringLiteral("INSERT INTO public.staff_shifts (store_id, user_id, clock_in, clock_out, source)"
                       " VALUES ($1, $2, now() - interval '9 hours', now() - interval '1 hour', 'app') RETURNING id"),
        {w.c, w.waiter.id});
    const QString open = db().scalar(
        QStringLiteral("INSERT INTO public.staff_shifts (store_id, user_id, clock_in, source, is_late, late_minutes)"
                       " VALUES ($1, $2, now() - interval '1 hour', 'app', true, 40) RETURNING id"),
        {w.a, w.waiter.id});
    const QString doneBefore = shiftRow(done), openBefore = shiftRow(open), inA = countIn(w.a), inC = countIn(w.c);
    const std::string a = w.a.toStdString(), c = w.c.toStdString();
    const std::string earlier =
        QDateTime::currentDateTimeUtc().addSecs(-11 * 3600).toString(Qt::ISODateWithMs).toStdString();

    const struct {
        const char *what;
        QString id;
        Json body;
        bool upsert;
    } attempts[] = {
        {"the finished shift moved into this café", done, Json{{"store_id", a}}, false},
        {"the finished shift upserted into this café", done,
         Json{{"id", done.toStdString()}, {"store_id", a}, {"user_id", w.waiter.id.toStdString()}}, true},
        {"the open late shift moved out", open, Json{{"store_id", c}}, false},
        {"the open late shift moved out with an earlier clock-in", open, Json{{"store_id", c}, {"clock_in", earlier}},
         false},
        {"the open late shift moved out, no longer late", open,
         Json{{"store_id", c}, {"is_late", false}, {"late_minutes", 0}}, false},
        {"the open late shift upserted out", open,
         Json{{"id", open.toStdString()}, {"store_id", c}, {"user_id", w.waiter.id.toStdString()}}, true},
    };
    for (const auto &t : attempts) {
        SCOPED_TRACE(t.what);
        const HttpResult r =
            t.upsert ? rest("POST", QStringLiteral("staff_shifts?on_conflict=id"), w.waiter, {}, t.body,
                            "resolution=merge-duplicates,return=representation")
                     : rest("PATCH", QStringLiteral("staff_shifts?id=eq.") + t.id, w.waiter, {}, t.body);
        EXPECT_EQ(r.status, 403) << r.body.constData();
        // A plain move meets no other rule: the row rule is what refuses it.
        if (!t.upsert && t.body.size() == 1) {
            EXPECT_EQ(messageOf(r), kMoved);
        }
    }
    // The one-step change of the clock-in stays refused in this café.
    const HttpResult step =
        rest("PATCH", QStringLiteral("staff_shifts?id=eq.") + open, w.waiter, w.a, Json{{"clock_in", earlier}});
    EXPECT_EQ(step.status, 403) << step.body.constData();

    EXPECT_EQ(shiftRow(done), doneBefore);
    EXPECT_EQ(shiftRow(open), openBefore);
    EXPECT_EQ(countIn(w.a), inA);
    EXPECT_EQ(countIn(w.c), inC);
}
