#include "PluginTestSupport.h"

#include "plugins/AudioPlugin.h"

#include "modules/bep/sound/KitchenSoundService.h"
#include "platform/facades/Audio.h"
#include "support/LogCapture.h"

#include <QAudioDevice>
#include <QMediaDevices>

using plugintest::call;
using plugintest::errorCode;
using velico::channels::kAudio;

namespace {

const QString kNoOutput = QStringLiteral("Không có thiết bị phát âm thanh");

bool machineHasOutput() { return !QMediaDevices::defaultAudioOutput().isNull(); }

class AudioPluginTest : public plugintest::PluginTest {};

TEST_F(AudioPluginTest, WithoutAnOutputNothingIsPlayedAndItIsSaidOnce) {
    bool output = false;
    auto &plugin = plugintest::install<hostplugins::AudioPlugin>(kAudio, [&output] { return output; });
    testsupport::LogCapture log;
    const QString bell = platform::Audio::localFileFor(":/test-sounds/bell.wav");
    EXPECT_EQ(call(kAudio, "play", {{"playerId", "p1"}, {"path", bell.toStdString()}, {"volume", 0.2}}), Json(false));
    EXPECT_EQ(call(kAudio, "play", {{"playerId", "p2"}, {"path", bell.toStdString()}}), Json(false));
    EXPECT_EQ(call(kAudio, "stop", {{"playerId", "p1"}}), Json(true));
    EXPECT_EQ(call(kAudio, "dispose", {{"playerId", "p1"}}), Json(true));
    EXPECT_EQ(plugin.playerCount(), 0);
    EXPECT_EQ(log.count(kNoOutput), 1);

    // The arguments are checked first, with or without an output (nothing is played either way).
    for (bool withOutput : {false, true}) {
        output = withOutput;
        QString message;
        EXPECT_EQ(errorCode(kAudio, "play", {{"path", (dir() + "/none.wav").toStdString()}}, &message),
                  engine::ChannelError::kFailed);
        EXPECT_EQ(message, "Không tìm thấy tệp âm thanh: none.wav");
        EXPECT_EQ(errorCode(kAudio, "play", {{"path", bell.toStdString()}, {"volume", 3}}),
                  engine::ChannelError::kBadArguments);
    }
    EXPECT_EQ(plugin.playerCount(), 0);
}

// Every sound of the application through the host's plugin and this machine's own answer. On a machine without a
// sound server (the test machines) a player used to take the program down about a second after it started.
TEST_F(AudioPluginTest, TheAppsSoundsNeverTakeTheProgramDown) {
    auto &plugin = plugintest::install<hostplugins::AudioPlugin>(kAudio);
    const bool output = machineHasOutput();
    testsupport::LogCapture log;
    app::bep::KitchenSoundService::setMuted(false);
    app::bep::KitchenSoundService::chimeGapMs() = 10;
    testsupport::runSync(app::bep::KitchenSoundService::playBell());
    testsupport::runSync(app::bep::KitchenSoundService::playDone());
    testsupport::runSync(app::bep::KitchenSoundService::playAlarm());
    platform::Audio payment;
    testsupport::runSync(payment.play(QStringLiteral("sounds/payment_success.mp3")));
    testsupport::settle(1500); // nothing more may happen: the crash came from a running player
    app::bep::KitchenSoundService::chimeGapMs() = 350;

    EXPECT_EQ(plugin.playerCount(), output ? 3 : 0);
    EXPECT_EQ(log.count(kNoOutput), output ? 0 : 1);
    EXPECT_EQ(log.count(QStringLiteral("not played")), 0);
}

} // namespace
