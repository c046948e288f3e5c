/*
 * Runs the share plugin against stubbed file dialogs and real files in the test's folder. The
 * tests write source files under src, install the plugin with the paths the stubs will answer,
 * share through the Share facade, and read the copies back. One file goes through the save dialog,
 * several through the folder dialog, and an empty answer counts as a cancel.
 */
#include "DialogStubs.h"
#include "PluginTestSupport.h"

#include "plugins/SharePlugin.h"

#include "platform/facades/Share.h"

#include <QDir>
#include <QFile>

using hostplugins::SharePlugin;
using platform::Share;
using platform::ShareResult;
using plugintest::errorCode;
using testsupport::runSync;
using velico::channels::kShare;

namespace {

class SharePluginTest : public plugintest::PluginTest {
protected:
    QString writeFile(const QString &name, const QByteArray &bytes) {
        QDir().mkpath(dir() + "/src");
        QFile f(dir() + "/src/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // f closes when it goes out of scope, so the bytes are on disk before the caller uses the
        // path.
        return f.fileName();
    }
    QByteArray read(const QString &path) {
        QFile f(path);
        // The marker keeps a file that was never written apart from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    std::shared_ptr<plugintest::DialogLog> log = std::make_shared<plugintest::DialogLog>();
};

TEST_F(SharePluginTest, OneFileGoesWhereTheSaveDialogSays) {
    const QString csv = writeFile("orders.csv", "id,total\n1,25000\n");
    plugintest::install<SharePlugin>(kShare, plugintest::stubDialogs(log, {}, dir() + "/out/export.csv"));
    QDir().mkpath(dir() + "/out");
    EXPECT_EQ(runSync(Share::shareFiles({csv}, "Xuất dữ liệu", "Velico")), ShareResult::Success);
    EXPECT_EQ(read(dir() + "/out/export.csv"), "id,total\n1,25000\n");
    EXPECT_TRUE(log->starts.value(0).endsWith("/orders.csv"));

    // The registry is emptied so that the second plugin, whose save dialog answers with no path,
    // is the only one on the channel.
    engine::PluginRegistry::instance().clear();
    plugintest::install<SharePlugin>(kShare, plugintest::stubDialogs(log, {}, {}));
    EXPECT_EQ(runSync(Share::shareFiles({csv})), ShareResult::Dismissed);
}

TEST_F(SharePluginTest, SeveralFilesKeepExistingFilesInTheChosenFolder) {
    const QString a = writeFile("a.csv", "A");
    const QString b = writeFile("b.csv", "B");
    QDir().mkpath(dir() + "/dest");
    QFile existing(dir() + "/dest/a.csv");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("old");
    existing.close();
    plugintest::install<SharePlugin>(kShare, plugintest::stubDialogs(log, {}, {}, dir() + "/dest"));
    EXPECT_EQ(runSync(Share::shareFiles({a, b})), ShareResult::Success);
    EXPECT_EQ(read(dir() + "/dest/a.csv"), "old");
    EXPECT_EQ(read(dir() + "/dest/a (2).csv"), "A");
    EXPECT_EQ(read(dir() + "/dest/b.csv"), "B");

    // A name with "%1" in it keeps it beside the number it gets.
    QFile taken(dir() + "/dest/Bàn %1 & %2.csv");
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    // Used as an arg() template, the name would lose its own %1 to the number; the " (2)" goes
    // before the extension and the rest stays as it is.
    EXPECT_EQ(SharePlugin::freeName(dir() + "/dest", "Bàn %1 & %2.csv").toStdString(),
              (dir() + "/dest/Bàn %1 & %2 (2).csv").toStdString());
}

TEST_F(SharePluginTest, TextAndMissingFiles) {
    plugintest::install<SharePlugin>(kShare, plugintest::stubDialogs(log, {}, dir() + "/ma.txt"));
    EXPECT_EQ(runSync(Share::shareText("Mã tham gia: AB12CD", "Mời vào quán")), ShareResult::Success);
    EXPECT_EQ(QString::fromUtf8(read(dir() + "/ma.txt")), "Mã tham gia: AB12CD");

    QString message;
    EXPECT_EQ(errorCode(kShare, "shareFiles", {{"paths", {(dir() + "/nope.pdf").toStdString()}}}, &message),
              engine::ChannelError::kFailed);
    EXPECT_TRUE(message.contains("nope.pdf"));
    // An empty list is a fault in the call, while a listed file that does not exist is a failure
    // of the work, so the codes differ.
    EXPECT_EQ(errorCode(kShare, "shareFiles", {{"paths", Json::array()}}), engine::ChannelError::kBadArguments);
}

} // namespace
