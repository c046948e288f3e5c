#include "PluginTestSupport.h"

#include "plugins/AudioPlugin.h"

#include "platform/facades/Audio.h"

using plugintest::call;
using plugintest::errorCode;
using velico::channels::kAudio;

namespace {

class AudioPluginTest : public plugintest::PluginTest {};

TEST_F(AudioPluginTest, PlaysAFileAndRefusesAMissingOne) {
    plugintest::install<hostplugins::AudioPlugin>(kAudio);
    const QString bell = platform::Audio::localFileFor(":/test-sounds/bell.wav");
    EXPECT_EQ(call(kAudio, "play", {{"playerId", "p1"}, {"path", bell.toStdString()}, {"volume", 0.2}}), Json(true));
    EXPECT_EQ(call(kAudio, "stop", {{"playerId", "p1"}}), Json(true));
    EXPECT_EQ(call(kAudio, "dispose", {{"playerId", "p1"}}), Json(true));

    QString message;
    EXPECT_EQ(errorCode(kAudio, "play", {{"path", (dir() + "/none.wav").toStdString()}}, &message),
              engine::ChannelError::kFailed);
    EXPECT_EQ(message, "Không tìm thấy tệp âm thanh: none.wav");
    EXPECT_EQ(errorCode(kAudio, "play", {{"path", bell.toStdString()}, {"volume", 3}}),
              engine::ChannelError::kBadArguments);
}

} // namespace
