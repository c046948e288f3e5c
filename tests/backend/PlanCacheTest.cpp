// Reads keep their plan per thread, keyed by everything that can decide it and nothing that names the client.
#include <gtest/gtest.h>

#include "World.h"
#include "rest/PlanCache.h"

using backend::http::HttpRequest;
using backend::rest::PlanCache;
using namespace world;

namespace {

// Path and query are the same for each request built here, so two keys can differ only through the
// method, the headers or the body that a test passes in.
HttpRequest read(QList<QPair<QByteArray, QByteArray>> headers, QByteArray method = "GET", QByteArray body = {}) {
    HttpRequest r;
    r.method = method;
    r.subPath = QStringLiteral("/t_products");
    r.rawQuery = "select=id&name=eq.x";
    for (const auto &h : headers) r.headers.append({h.first, h.second});
    r.body = body;
    return r;
}

} // namespace

TEST(PlanCache, KeysFollowWhatDecidesAPlanAndNotTheClient) {
    // The base carries two headers that identify the client and one that gives its address. The
    // requests compared with it change or drop these, so the key has to ignore them.
    const auto base = PlanCache::keyOf(read({{"accept", "application/json"}, {"authorization", "Bearer a"},
                                              {"apikey", "k1"}, {"x-real-ip", "127.0.0.1"}}));
    // Stop here if there is no key: the inequality checks below would hold against an empty base
    // and prove nothing.
    ASSERT_TRUE(base);
    // another client, same request: the same plan
    EXPECT_EQ(PlanCache::keyOf(read({{"apikey", "k2"}, {"accept", "application/json"},
                                     {"authorization", "Bearer b"}, {"user-agent", "other"}})),
              base);
    // what shapes the answer makes another plan
    for (const auto &h : QList<QPair<QByteArray, QByteArray>>{{"accept", "application/vnd.pgrst.object+json"},
                                                              {"prefer", "count=exact"},
                                                              {"range", "0-9"},
                                                              {"accept-profile", "private"},
                                                              {"x-something-new", "1"}})
        EXPECT_NE(PlanCache::keyOf(read({{"accept", "application/json"}, h})), base) << h.first.constData();
    // Path, query and accept header equal the base, so only the method can tell these two keys
    // apart.
    EXPECT_NE(PlanCache::keyOf(read({{"accept", "application/json"}}, "HEAD")), base);
    // writes and bodies are never kept
    EXPECT_FALSE(PlanCache::keyOf(read({}, "POST", "{}")));
    // A GET that carries a body gets no key either, so the method alone does not decide whether a
    // plan may be kept.
    EXPECT_FALSE(PlanCache::keyOf(read({}, "GET", "x")));
}

TEST(PlanCache, OneUrlServesEachCallerTheirOwnRowsAndShape) {
    auto &w = World::get();
    // a table of its own: the shared tables' rows are counted by other tests
    testsupport::TestBackend::instance().exec(
        QStringLiteral("CREATE TABLE public.t_plan_probe (id uuid PRIMARY KEY DEFAULT gen_random_uuid(),"
                       " store_id uuid NOT NULL REFERENCES public.stores (id), name text);"
                       "SELECT private.secure_store_table('public.t_plan_probe');"
                       "INSERT INTO public.t_plan_probe (store_id, name) VALUES ('%1', 'probe'), ('%2', 'probe')")
            .arg(w.s1, w.s2));
    // Both callers send this same URL and differ only in their token, which is not part of the
    // key. Row access must therefore hold even when they share a plan.
    const QByteArray url = "/t_plan_probe?select=store_id&name=eq.probe";
    // The first round can fill the cache, and the later rounds repeat the same requests, so reused
    // plans are checked as well as new ones.
    for (int round = 0; round < 3; ++round) {
        const auto a = Api::user(w.aliceToken).get(url);
        const auto b = Api::user(w.bobToken).get(url);
        ASSERT_EQ(a.status, 200);
        ASSERT_EQ(b.status, 200);
        EXPECT_EQ(a.json()[0]["store_id"], w.s1.toStdString());
        EXPECT_EQ(b.json()[0]["store_id"], w.s2.toStdString());
        // The object media type asks for one bare object, so the answer is read without the [0]
        // used above. Asking for it between the array reads of two rounds shows that neither shape
        // leaks into the other.
        const auto one = Api::user(w.aliceToken).get(url, {{"Accept", "application/vnd.pgrst.object+json"}});
        ASSERT_EQ(one.status, 200) << one.body.constData();
        EXPECT_EQ(one.json()["store_id"], w.s1.toStdString());
    }
}
