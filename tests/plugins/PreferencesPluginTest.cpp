/*
 * Checks that the preferences plugin keeps its JSON store correct through restarts, bad input,
 * leftover or damaged files and a killed process. A restart is imitated by clearing the registry
 * and installing a new instance on the same folder, so values that come back must have been read
 * from disk. The kill test goes further and runs this same test program as a child that writes
 * without end, kills it at a random moment and inspects the file. The child and its parent agree
 * on a write order and a printed line per step, which the checks rely on.
 */
#include "PluginTestSupport.h"

#include "plugins/PreferencesPlugin.h"

#include <velico/Paths.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

using hostplugins::PreferencesPlugin;
using plugintest::call;
using plugintest::errorCode;
using velico::channels::kPreferences;

namespace {

class PreferencesPluginTest : public plugintest::PluginTest {};

// Reads the file directly, past the plugin, so a test sees what is really on disk. A file that
// cannot be opened gives a null value.
Json readStore(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return nullptr;
    return velico::parseJson(f.readAll());  // throws on a torn file
}

TEST_F(PreferencesPluginTest, ValuesSurviveARestartWithTheirTypes) {
    plugintest::install<PreferencesPlugin>(kPreferences);
    call(kPreferences, "setString", {{"key", "auth_store_id"}, {"value", "st-1"}});
    call(kPreferences, "setBool", {{"key", "auth_is_owner"}, {"value", true}});
    call(kPreferences, "setInt", {{"key", "count"}, {"value", 12}});
    // The value is sent as the integer 12 but must come back as a float after the restart, so the
    // store has to write it in a form that keeps the two apart.
    call(kPreferences, "setDouble", {{"key", "ratio"}, {"value", 12}});  // a real, even when whole
    call(kPreferences, "setStringList", {{"key", "recent"}, {"value", {"a", "b"}}});
    call(kPreferences, "setString", {{"key", "gone"}, {"value", "x"}});
    call(kPreferences, "remove", {{"key", "gone"}});

    // A new instance on the same folder, as after restarting the program.
    engine::PluginRegistry::instance().clear();
    plugintest::install<PreferencesPlugin>(kPreferences);
    const Json all = call(kPreferences, "getAll");
    // Six keys were set and one was removed.
    EXPECT_EQ(all.size(), 5u);
    EXPECT_EQ(all["auth_store_id"], "st-1");
    EXPECT_TRUE(all["auth_is_owner"].is_boolean());
    EXPECT_TRUE(all["count"].is_number_integer());
    EXPECT_EQ(all["count"], 12);
    EXPECT_TRUE(all["ratio"].is_number_float());
    EXPECT_EQ(all["ratio"].get<double>(), 12.0);
    EXPECT_EQ(all["recent"], Json({"a", "b"}));
    EXPECT_FALSE(all.contains("gone"));
    EXPECT_EQ(velico::paths::preferencesFile(), dir() + "/shared_preferences.json");
    // Neither the group nor other users may read the store.
    EXPECT_EQ(QFile::permissions(velico::paths::preferencesFile()) & (QFile::ReadOther | QFile::ReadGroup), 0);

    call(kPreferences, "clear");
    // Another restart, to show that clear reached the disk and did not just empty the memory.
    engine::PluginRegistry::instance().clear();
    plugintest::install<PreferencesPlugin>(kPreferences);
    EXPECT_EQ(call(kPreferences, "getAll"), Json::object());
}

TEST_F(PreferencesPluginTest, MistypedValuesAreRefusedAndChangeNothing) {
    plugintest::install<PreferencesPlugin>(kPreferences);
    call(kPreferences, "setInt", {{"key", "n"}, {"value", 1}});
    // The cases that name a key aim at "n", which already holds 1, so a value accepted by mistake
    // would show in the final check. The list with "a" and 1 is refused as a whole because of its
    // second element.
    const struct {
        const char *method;
        Json args;
    } cases[] = {
        {"setInt", {{"key", "n"}, {"value", 1.5}}},
        {"setBool", {{"key", "n"}, {"value", "true"}}},
        {"setString", {{"key", "n"}, {"value", 3}}},
        {"setStringList", {{"key", "n"}, {"value", {"a", 1}}}},
        {"setString", {{"key", ""}, {"value", "x"}}},
        {"setString", {{"value", "x"}}},
        {"setInt", {{"key", "n"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.dump());
        EXPECT_EQ(errorCode(kPreferences, c.method, c.args), engine::ChannelError::kBadArguments);
    }
    EXPECT_EQ(call(kPreferences, "getAll"), Json({{"n", 1}}));
}

TEST_F(PreferencesPluginTest, LeftOverTemporaryFileDoesNotDisturbTheStore) {
    plugintest::install<PreferencesPlugin>(kPreferences);
    call(kPreferences, "setString", {{"key", "k"}, {"value", "old"}});
    // What a crash in the middle of a write leaves behind: a partial temporary file beside the store.
    QFile partial(velico::paths::preferencesFile() + ".Xa12bC");
    // The partial text is not valid JSON, so loading it instead of the store would lose the value
    // "old".
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
    partial.write("{\"k\": \"ne");
    partial.close();

    engine::PluginRegistry::instance().clear();
    plugintest::install<PreferencesPlugin>(kPreferences);
    EXPECT_EQ(call(kPreferences, "getAll"), Json({{"k", "old"}}));
    // Writing must also still work with the leftover file in place.
    call(kPreferences, "setString", {{"key", "k"}, {"value", "new"}});
    EXPECT_EQ(readStore(velico::paths::preferencesFile()), Json({{"k", "new"}}));
}

TEST_F(PreferencesPluginTest, DamagedFileIsKeptAsideNotOverwritten) {
    // The broken file is written before the plugin is installed, so the plugin meets it on its
    // first load.
    QFile file(velico::paths::preferencesFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"k\": ");
    file.close();
    plugintest::install<PreferencesPlugin>(kPreferences);
    EXPECT_EQ(call(kPreferences, "getAll"), Json::object());
    // The part after the dash varies, hence the pattern. Exactly one copy is expected, holding the
    // original bytes.
    const QStringList aside = QDir(dir()).entryList({"shared_preferences.json.damaged-*"});
    ASSERT_EQ(aside.size(), 1);
    QFile copy(dir() + "/" + aside[0]);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("{\"k\": "));
}

// Runs only as the child process of the next test: writes forever until killed.
TEST(PreferencesWriterChild, WritesUntilKilled) {
    const QString file = qEnvironmentVariable("VELICO_PREFS_WRITER_FILE");
    // Without this guard an ordinary run of all tests would enter the endless loop below.
    if (file.isEmpty()) GTEST_SKIP() << "runs as a child process of KilledWriterLeavesAConsistentStore";
    // This is a plain TEST without the fixture, so it has to empty the registry itself.
    engine::PluginRegistry::instance().clear();
    plugintest::install<PreferencesPlugin>(kPreferences, file);
    const Json before = call(kPreferences, "getAll");
    // Continues from the stored counter, so the numbers keep growing over the rounds and a lost
    // store would show as a step back.
    qint64 i = before.value("counter", qint64(0));
    for (;;) {
        ++i;
        // The payload goes first and the counter second, so a kill between the two calls leaves
        // the payload of step i beside counter i - 1. The letter follows the step: i = 27 gives 27
        // % 26 = 1, a "b".
        call(kPreferences, "setString", {{"key", "payload"}, {"value", std::string(200000, char('a' + i % 26))}});
        call(kPreferences, "setInt", {{"key", "counter"}, {"value", i}});
        printf("wrote %lld\n", static_cast<long long>(i));
        // Output to a pipe is buffered, so without the flush the parent would not see the lines in
        // time.
        fflush(stdout);
    }
}

TEST_F(PreferencesPluginTest, KilledWriterLeavesAConsistentStore) {
    const QString file = dir() + "/shared_preferences.json";
    qint64 lastReported = 0;
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        // Destroying a QProcess kills a child that is still running, so an early return from an
        // ASSERT does not leave the writer behind.
        QProcess child;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("VELICO_PREFS_WRITER_FILE", file);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=PreferencesWriterChild.WritesUntilKilled"});
        ASSERT_TRUE(child.waitForStarted(10000));
        QByteArray out;
        // Three reported steps show that the child is past its start and in the middle of writing.
        const bool wrote = testsupport::waitUntil(
            [&] {
                out += child.readAllStandardOutput();
                return out.count("wrote") >= 3;
            });
        ASSERT_TRUE(wrote) << out.toStdString();
        // A random wait of 0 to 29 ms lets the kill land at a different point of a write in each
        // round.
        testsupport::settle(int(QRandomGenerator::global()->bounded(30)));
        child.kill();  // SIGKILL: no clean-up runs
        ASSERT_TRUE(child.waitForFinished(10000));
        out += child.readAllStandardOutput();
        // A line cut by the kill does not count.
        QList<QByteArray> lines = out.split('\n');
        // After a complete line the last piece of the split is empty; after a cut one it is the
        // fragment. Both are dropped. In the rest, mid(6) skips "wrote ", so "wrote 17" gives 17.
        lines.removeLast();
        ASSERT_FALSE(lines.isEmpty());
        const qint64 reported = lines.last().mid(6).toLongLong();

        Json store;
        ASSERT_NO_THROW(store = readStore(file));
        ASSERT_TRUE(store["counter"].is_number_integer()) << store.dump().substr(0, 200);
        const qint64 counter = store["counter"];
        // The last reported write landed; at most the one after it did too.
        EXPECT_GE(counter, reported);
        // The child can be killed after storing a counter but before its line gets out, which puts
        // the file one step ahead of the report.
        EXPECT_LE(counter, reported + 1);
        EXPECT_GT(counter, lastReported);
        // The payload is whole: the one written with this counter or the next.
        const std::string payload = store["payload"];
        ASSERT_EQ(payload.size(), 200000u);
        // With counter 5 the payload is all "f", or all "g" if step 6 had written its payload but
        // not yet its counter. A mix of letters would mean a torn write.
        EXPECT_TRUE(payload == std::string(200000, char('a' + counter % 26)) ||
                    payload == std::string(200000, char('a' + (counter + 1) % 26)));
        lastReported = reported;
    }
}

} // namespace
