// The application's facades against the in-memory plugins (and Prefs against the real store).
#include "PluginTestSupport.h"
#include "platform/config/BuildSettings.h"
#include "support/FakePlugins.h"

#include "plugins/PreferencesPlugin.h"

#include "platform/facades/AppLinks.h"
#include "platform/facades/Audio.h"
#include "platform/facades/FilePicker.h"
#include "platform/facades/Location.h"
#include "platform/facades/PackageInfo.h"
#include "platform/facades/Prefs.h"
#include "platform/facades/Printing.h"
#include "platform/facades/Share.h"
#include "platform/facades/UrlLauncher.h"

#include "platform/errors/AppError.h"

#include <velico/JsonBytes.h>
#include <velico/Paths.h>

#include <QFile>

using namespace platform;
using testsupport::FakePlugins;
using testsupport::runSync;

namespace {

class FacadesTest : public plugintest::PluginTest {};

// Runs the task to its end and gives the code of a ChannelError, or a null string when nothing was
// thrown. Other exceptions pass through and fail the test, so it suits only errors that come over
// the channel.
template <typename T>
QString errorCodeOf(QCoro::Task<T> task) {
    try {
        runSync(std::move(task));
    } catch (const engine::ChannelError &e) {
        return e.code();
    }
    return {};
}

TEST_F(FacadesTest, PrefsLoadsOnceAndReadsTypedValues) {
    auto &fake = FakePlugins::install();
    // Must be filled before the first Prefs::instance(), which reads the whole store once; a value
    // put into the fake afterwards would not be seen.
    fake.prefs = {{"name", "Quán Gió"}, {"owner", true}, {"n", 5}, {"ratio", 0.5}, {"roles", {"a", "b"}}};
    Prefs *prefs = runSync(Prefs::instance());
    EXPECT_EQ(runSync(Prefs::instance()), prefs);
    EXPECT_EQ(fake.count("getAll"), 1);

    EXPECT_EQ(prefs->getString("name"), QString("Quán Gió"));
    EXPECT_EQ(prefs->getBool("owner"), true);
    EXPECT_EQ(prefs->getInt("n"), 5);
    EXPECT_EQ(prefs->getDouble("ratio"), 0.5);
    // A whole number can be read as a double, 5 as 5.0, but not the other way round: 0.5 read as
    // an int gives nullopt instead of being rounded.
    EXPECT_EQ(prefs->getDouble("n"), 5.0);
    EXPECT_EQ(prefs->getStringList("roles"), QStringList({"a", "b"}));
    // Another type, or nothing, reads as nullopt.
    EXPECT_EQ(prefs->getInt("ratio"), std::nullopt);
    EXPECT_EQ(prefs->getString("n"), std::nullopt);
    EXPECT_EQ(prefs->getBool("missing"), std::nullopt);
    EXPECT_TRUE(prefs->containsKey("roles"));
    // Keys come in the order they were stored, not sorted by name.
    EXPECT_EQ(prefs->keys(), QStringList({"name", "owner", "n", "ratio", "roles"}));

    EXPECT_TRUE(runSync(prefs->setInt("n", 6)));
    EXPECT_TRUE(runSync(prefs->remove("owner")));
    // Changes go through to the store as well as to the copy in memory.
    EXPECT_EQ(fake.prefs["n"], 6);
    EXPECT_FALSE(fake.prefs.contains("owner"));

    // Texts typed with combining marks are kept composed, in the copy and in the store.
    const QString composed = QString::fromUtf8("Quán Gió");
    // Form D splits a letter from its marks, so "á" becomes "a" plus an accent. The ASSERT_NE
    // makes sure the two texts really differ, otherwise the checks below would prove nothing.
    const QString typed = composed.normalized(QString::NormalizationForm_D);
    ASSERT_NE(typed, composed);
    EXPECT_TRUE(runSync(prefs->setString("name", typed)));
    EXPECT_TRUE(runSync(prefs->setStringList("roles", {typed, QStringLiteral("b")})));
    EXPECT_EQ(prefs->getString("name"), composed);
    EXPECT_EQ(fake.prefs["name"], composed.toStdString());
    EXPECT_EQ(fake.prefs["roles"], (Json{composed.toStdString(), "b"}));

    // A failed write is an error; the in-memory copy already holds the new value.
    fake.prefsWriteFails = true;
    EXPECT_EQ(errorCodeOf(prefs->setString("name", "Mới")), engine::ChannelError::kFailed);
    EXPECT_EQ(prefs->getString("name"), QString("Mới"));
}

// Writes through one plugin and reads through a second one, as two runs of the program would.
TEST_F(FacadesTest, PrefsRoundTripThroughTheRealStore) {
    plugintest::install<hostplugins::PreferencesPlugin>(velico::channels::kPreferences);
    Prefs *prefs = runSync(Prefs::instance());
    runSync(prefs->setString("auth_store_id", "st-9"));
    runSync(prefs->setDouble("vat", 8));
    runSync(prefs->setStringList("printed", {"k1", "k2"}));
    runSync(prefs->setBool("pin_enabled", false));

    // Both steps are needed to read from the store: the reset drops the copy in memory, and
    // clearing the registry drops the first plugin with whatever it holds. The old pointer must
    // not be used after this, so prefs is fetched again.
    Prefs::resetForTests();
    engine::PluginRegistry::instance().clear();
    plugintest::install<hostplugins::PreferencesPlugin>(velico::channels::kPreferences);
    prefs = runSync(Prefs::instance());
    EXPECT_EQ(prefs->getString("auth_store_id"), QString("st-9"));
    EXPECT_EQ(prefs->get("vat"), Json(8.0));
    // Json compares 8 and 8.0 as equal, so the line above would accept an integer. This one checks
    // that the value kept its floating type through the store.
    EXPECT_TRUE(prefs->get("vat").is_number_float());
    EXPECT_EQ(prefs->getStringList("printed"), QStringList({"k1", "k2"}));
    // A stored false must come back as false, not as nullopt, which would mean the setting was
    // never made.
    EXPECT_EQ(prefs->getBool("pin_enabled"), false);
    runSync(prefs->clear());
    EXPECT_TRUE(prefs->keys().isEmpty());
}

TEST_F(FacadesTest, UrlsPrintingAndSharingAreRecorded) {
    auto &fake = FakePlugins::install();
    EXPECT_TRUE(runSync(UrlLauncher::launch("https://example.invalid/velico.dmg")));
    EXPECT_EQ(errorCodeOf(UrlLauncher::launch("file:///etc/passwd")), "url_refused");
    // Asking about a refused scheme answers false, whereas launching one is an error. Neither
    // leaves a trace in the list of launched addresses.
    EXPECT_FALSE(runSync(UrlLauncher::canLaunch("javascript:alert(1)")));
    EXPECT_EQ(fake.launchedUrls, QStringList{"https://example.invalid/velico.dmg"});

    // The second printer leaves out isDefault, which must read as false.
    fake.printers = Json::array({{{"name", "XP-80"}, {"isDefault", true}}, {{"name", "Bar"}}});
    const auto printers = runSync(Printing::listPrinters());
    ASSERT_EQ(printers.size(), 2);
    EXPECT_TRUE(printers[0].isDefault);
    EXPECT_FALSE(printers[1].isDefault);
    EXPECT_TRUE(runSync(Printing::directPrintPdf("XP-80", "%PDF-1.4 bill", "phieu_bep_A1")));
    EXPECT_EQ(errorCodeOf(Printing::directPrintPdf("Unknown", "%PDF")), engine::ChannelError::kFailed);
    // Cancelling the print dialog is an answer, not an error. Neither this nor the unknown printer
    // adds a job, so one remains.
    fake.printDialogAccepts = false;
    EXPECT_FALSE(runSync(Printing::layoutPdf("%PDF-1.4 report", "Bao_cao")));
    ASSERT_EQ(fake.printJobs.size(), 1);
    EXPECT_EQ(fake.printJobs[0].printer, "XP-80");
    EXPECT_EQ(fake.printJobs[0].name, "phieu_bep_A1");
    EXPECT_EQ(fake.printJobs[0].pdf, "%PDF-1.4 bill");

    EXPECT_EQ(runSync(Share::shareFiles({"/tmp/a.pdf"}, "Phiếu lương: An — Tháng 5", {}, {"application/pdf"})),
              ShareResult::Success);
    // A dismissed share is still recorded, because the sheet was shown; that makes two entries.
    fake.shareDismissed = true;
    EXPECT_EQ(runSync(Share::shareText("Mã: AB12")), ShareResult::Dismissed);
    ASSERT_EQ(fake.shares.size(), 2);
    EXPECT_EQ(fake.shares[0].paths, QStringList{"/tmp/a.pdf"});
    EXPECT_EQ(fake.shares[0].text, "Phiếu lương: An — Tháng 5");
    EXPECT_EQ(fake.shares[0].mimeTypes, QStringList{"application/pdf"});
    EXPECT_EQ(fake.shares[1].text, "Mã: AB12");
}

TEST_F(FacadesTest, PickersLocationAndPackageInfo) {
    auto &fake = FakePlugins::install();
    fake.nextImage = "/tmp/picked.jpg";
    EXPECT_EQ(runSync(FilePicker::pickImage(ImageSource::Gallery, {1200, std::nullopt, 80})),
              QString("/tmp/picked.jpg"));
    // The option left empty is not sent at all, so the arguments hold only the width and the
    // quality, not a null.
    EXPECT_EQ(fake.lastArgs("pickImage"), Json({{"source", "gallery"}, {"maxWidth", 1200}, {"imageQuality", 80}}));
    EXPECT_EQ(runSync(FilePicker::pickImage(ImageSource::Gallery)), std::nullopt); // answers are used once
    fake.cameraAvailable = false;
    // A missing camera is an error with its own code, unlike a pick without an answer, which gives
    // nullopt.
    EXPECT_EQ(errorCodeOf(FilePicker::pickImage(ImageSource::Camera)), "camera_unavailable");

    // Checking must only report the present state; the second value takes effect once permission
    // is requested.
    fake.permission = "denied";
    fake.permissionAfterRequest = "whileInUse";
    EXPECT_EQ(runSync(Location::checkPermission()), LocationPermission::Denied);
    EXPECT_EQ(runSync(Location::requestPermission()), LocationPermission::WhileInUse);
    const Position p = runSync(Location::getCurrentPosition(LocationAccuracy::Medium, 5000));
    EXPECT_DOUBLE_EQ(p.latitude, fake.latitude);
    // The accuracy travels as lower-case text and the limit in milliseconds.
    EXPECT_EQ(fake.lastArgs("getCurrentPosition"), Json({{"accuracy", "medium"}, {"timeLimitMs", 5000}}));
    fake.positionErrorCode = "timeout";
    EXPECT_EQ(errorCodeOf(Location::getCurrentPosition()), "timeout");

    const PackageInfo info = runSync(PackageInfo::fromPlatform());
    EXPECT_EQ(info.version, platform::BuildSettings::appVersion());

    fake.initialLink = "velico://join?code=AB12";
    EXPECT_EQ(runSync(AppLinks::getInitialLink()), QString("velico://join?code=AB12"));
    QStringList links;
    auto sub = AppLinks::linkStream(1000).listen([&](QString l) { links << l; });
    // Lets the stream open its wait before the link is pushed.
    testsupport::settle(20);
    fake.pushLink("velico://table/3");
    EXPECT_TRUE(testsupport::waitUntil([&] { return !links.isEmpty(); }));
    EXPECT_EQ(links, QStringList{"velico://table/3"});
}

TEST_F(FacadesTest, AudioPlaysResourcesFromACopyAndReleasesItsPlayer) {
    auto &fake = FakePlugins::install();
    // Kept outside the block because the id is needed after the player is gone.
    QString id;
    {
        // The block ends the player's life while the test goes on, so its release can be observed.
        Audio player;
        id = player.playerId();
        runSync(player.play(":/test-sounds/bell.wav", 0.5));
        runSync(player.stop());
        ASSERT_EQ(fake.played.size(), 1);
        EXPECT_EQ(fake.played[0].playerId, id);
        EXPECT_EQ(fake.played[0].volume, 0.5);
        // The system player gets a real file with the resource's bytes, in the temp folder.
        QFile copy(fake.played[0].path), resource(":/test-sounds/bell.wav");
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly) && resource.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), resource.readAll());
        EXPECT_TRUE(fake.played[0].path.startsWith(velico::paths::tempDir()));
        EXPECT_EQ(fake.stopped, QStringList{id});

        QString message;
        // A missing sound is reported as an AppError, which errorCodeOf does not catch, hence the
        // separate handler. If nothing is thrown the message stays empty and the check below
        // fails.
        try {
            runSync(player.play("sounds/none.wav"));
        } catch (const AppError &e) {
            message = e.message();
        }
        EXPECT_TRUE(message.startsWith("Không tìm thấy tệp âm thanh")) << message.toStdString();
    }
    // The destructor cannot wait for the plugin's answer, so the release arrives a little later
    // through the event loop.
    EXPECT_TRUE(testsupport::waitUntil([&] { return fake.disposed.contains(id); }));
}

} // namespace
