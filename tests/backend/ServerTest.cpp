// Start-up of the back end: its data folder, secrets and keys, migrations, the login role, schema reloads,
// and a restart that keeps everything.
#include "support/SourceDir.h"
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include "World.h"
#include "auth/Jwt.h"
#include "support/PeerBackend.h"

using namespace world;

namespace {
// As many as there are migration files: each applied once.
QString migrationCount() {
    // Four digits and an underscore, as in 0001_name.sql; other files in the folder are not
    // counted. The number is returned as text because it is compared with a scalar read from the
    // database.
    const QStringList files = QDir(testsupport::sourceDir() + QStringLiteral("/backend/db/migrations"))
                                  .entryList({QStringLiteral("[0-9][0-9][0-9][0-9]_*.sql")}, QDir::Files);
    return QString::number(files.size());
}

// Surrounding white space is dropped, so a final newline does not become part of a secret. A file
// that cannot be opened reads as empty.
QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
}
int mode(const QString &path) {
    // The mask drops the file type and keeps the permission bits: 0100600 becomes 0600. A missing
    // file gives -1, which matches no mode, so it fails the check too.
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}
} // namespace

TEST(Server, KeepsSecretsPrivateAndSignsKeysWithThem) {
    auto &be = testsupport::TestBackend::instance();
    const QString dir = be.dataDir();
    for (const char *f : {"/jwt_secret", "/service_key", "/authenticator_password", "/admin_conninfo"})
        EXPECT_EQ(mode(dir + f), 0600) << f;
    const QByteArray secret = readFile(dir + "/jwt_secret");
    EXPECT_GE(secret.size(), 32);
    // Checked against the secret read from disk, not one the server hands out, which proves that
    // the file holds what the running server signs with.
    const auto anon = backend::auth::verifyJwt(be.anonKey(), secret, QDateTime::currentSecsSinceEpoch());
    ASSERT_TRUE(anon.ok());
    EXPECT_EQ(anon.claims["role"], "anon");
    EXPECT_EQ(backend::auth::verifyJwt(be.serviceKey(), secret, QDateTime::currentSecsSinceEpoch()).claims["role"],
              "service_role");

    // minted user tokens carry role, sub, iat and exp (30 days by default)
    const World &w = World::get();
    const auto user = backend::auth::verifyJwt(w.aliceToken, secret, QDateTime::currentSecsSinceEpoch());
    ASSERT_TRUE(user.ok()) << user.error;
    EXPECT_EQ(user.claims["role"], "authenticated");
    EXPECT_EQ(user.claims["sub"], w.alice.toStdString());
    // The difference of the two claims, 2,592,000 seconds, does not depend on when the token was
    // made.
    EXPECT_EQ(user.claims["exp"].get<qint64>() - user.claims["iat"].get<qint64>(), 30 * 24 * 3600);

    // an expired token signed with the real secret is refused with the claims error
    const QByteArray expired = backend::auth::signJwt(
        {{"role", "authenticated"}, {"sub", w.alice.toStdString()}, {"exp", QDateTime::currentSecsSinceEpoch() - 60}},
        secret);
    // The signature is right and `exp` lies 60 seconds back, so only the expiry can cause the
    // refusal.
    const auto r = Api::user(expired).get("/t_products");
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(r.json()["code"], "PGRST303");
    EXPECT_TRUE(r.header("WWW-Authenticate").contains("JWT expired"));

    // no secret reaches the database log
    const QByteArray log = readFile(dir + "/postgres.log");
    EXPECT_FALSE(log.contains(secret));
    // Were the password file unreadable, the search would be for an empty string, which every log
    // contains, so the check would fail and not pass unnoticed.
    EXPECT_FALSE(log.contains(readFile(dir + "/authenticator_password")));
}

TEST(Server, AppliesMigrationsOnceAndLogsInAsAnUnprivilegedRole) {
    auto &be = testsupport::TestBackend::instance();
    EXPECT_EQ(be.scalar("SELECT count(*) FROM private.schema_migrations"), migrationCount());
    const Json role = be.query("SELECT rolsuper, rolbypassrls, rolcreaterole, rolcreatedb FROM pg_roles"
                               " WHERE rolname = 'authenticator'");
    // PostgreSQL skips row policies for superusers and for roles with rolbypassrls, so either flag
    // would undo row security for requests running as this role.
    EXPECT_EQ(role[0], Json::parse(R"({"rolsuper":false,"rolbypassrls":false,"rolcreaterole":false,"rolcreatedb":false})"));
    // request connections log in as that role
    ASSERT_EQ(Api::anon().get("/rpc/t_add?a=1").status, 200);
    // DISTINCT folds all pool connections into one name; a connection under another role would add
    // a second one to the list.
    EXPECT_EQ(be.scalar("SELECT string_agg(DISTINCT usename, ',') FROM pg_stat_activity"
                        " WHERE application_name = 'velico_backend_pool'"),
              "authenticator");
    // only the three request roles can be switched to
    EXPECT_EQ(be.scalar("SELECT string_agg(r.rolname, ',' ORDER BY r.rolname) FROM pg_auth_members m"
                        " JOIN pg_roles r ON r.oid = m.roleid JOIN pg_roles u ON u.oid = m.member"
                        " WHERE u.rolname = 'authenticator'"),
              "anon,authenticated,service_role");
}

TEST(Server, NewTablesAreServedWithoutARestart) {
    auto &be = testsupport::TestBackend::instance();
    // The grant belongs to the set-up: without it anon would be refused even once the table is
    // known.
    be.exec("CREATE TABLE public.t_late (id int PRIMARY KEY, label text); INSERT INTO public.t_late VALUES (1, 'late');"
            "GRANT SELECT ON public.t_late TO anon");
    auto r = Api::anon().get("/t_late?select=label");
    ASSERT_EQ(r.status, 200) << r.body.constData();
    EXPECT_EQ(r.json(), Json::parse(R"([{"label":"late"}])"));
    // Now a table already served changes its shape, which a check for new tables alone would not
    // notice. The default fills the row that is already there.
    be.exec("ALTER TABLE public.t_late ADD COLUMN extra text DEFAULT 'x'");
    r = Api::anon().get("/t_late?select=extra");
    EXPECT_EQ(r.status, 200) << r.body.constData();
}

TEST(Server, RestartKeepsKeysAndData) {
    auto &be = testsupport::TestBackend::instance();
    const World &w = World::get();
    // Taken before the restart, to compare with what the server reports afterwards.
    const QByteArray anon = be.anonKey(), service = be.serviceKey();
    const quint16 port = be.port();
    be.exec("CREATE TABLE IF NOT EXISTS public.t_kept (v text); INSERT INTO public.t_kept VALUES ('kept');"
            "GRANT SELECT ON public.t_kept TO authenticated");
    be.restart();
    EXPECT_EQ(be.port(), port);
    EXPECT_EQ(be.anonKey(), anon);
    EXPECT_EQ(be.serviceKey(), service);
    // Still one record per file: the second start must recognise the migrations it finds recorded
    // and not apply them again.
    EXPECT_EQ(be.scalar("SELECT count(*) FROM private.schema_migrations"), migrationCount());
    // Alice's token was issued before the restart, so accepting it shows that the secret was kept
    // as well as the row.
    const auto r = Api::user(w.aliceToken).get("/t_kept?select=v");
    ASSERT_EQ(r.status, 200) << r.body.constData();
    EXPECT_EQ(r.json(), Json::parse(R"([{"v":"kept"}])"));
}

TEST(Server, ASecondBackEndOnTheDatabaseServesTheSameDataOnlyWithTheSameSecret) {
    const World &w = World::get();
    // Sorted by id, because the two answers are compared whole and rows without an order may come
    // in any sequence.
    const auto first = Api::user(w.aliceToken).get("/t_products?select=id,name&order=id");
    ASSERT_EQ(first.status, 200);
    {
        testsupport::PeerBackend peer;
        ASSERT_TRUE(peer.start()) << peer.output().toStdString();
        // Addressed to the peer but with the key and token of the first server, so it succeeds
        // only if both verify with the same secret.
        const auto r = testsupport::httpRequest(
            "GET", (peer.baseUrl() + QStringLiteral("/rest/v1/t_products?select=id,name&order=id")).toUtf8(),
            {{"apikey", testsupport::TestBackend::instance().anonKey()}, {"Authorization", "Bearer " + w.aliceToken}});
        EXPECT_EQ(r.status, 200) << r.body.constData();
        EXPECT_EQ(r.json(), first.json());
    }
    // One with a secret of its own would take the database's over: it refuses to start, saying why.
    const QString otherSecret = testsupport::TestBackend::instance().dataDir() + QStringLiteral("/other_secret");
    QFile f(otherSecret);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(64, 'a'));
    // Closed before the peer starts, so that the bytes are written out and not still in the file's
    // buffer.
    f.close();
    testsupport::PeerBackend misconfigured;
    EXPECT_FALSE(misconfigured.start(otherSecret));
    // An exit code of its own choosing, not a crash or a time-out, together with the message
    // below.
    EXPECT_EQ(misconfigured.exitCode(), 1);
    EXPECT_TRUE(misconfigured.output().contains(QStringLiteral("the same jwt_secret and authenticator_password")))
        << misconfigured.output().toStdString();
    // and the first one's tokens still work
    EXPECT_EQ(Api::user(w.aliceToken).get("/t_products?select=id").status, 200);
}
