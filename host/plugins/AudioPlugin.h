#pragma once
// Audio playback of the application's own sound files. Each player (by id) plays one sound at a
// time; starting a sound on a busy player replaces it. Methods on velico/audio are listed in
// platform/facades/Audio.h.
#include <engine/PluginRegistry.h>

#include <QString>
#include <map>
#include <memory>

class QMediaPlayer;
class QAudioOutput;

namespace hostplugins {

class AudioPlugin : public engine::Plugin {
public:
    AudioPlugin();
    ~AudioPlugin() override;
    void registerWith(engine::PluginRegistrar &registrar) override;

private:
    struct Player;
    Player &player(const QString &id);
    Json play(const Json &args);
    Json stop(const Json &args);
    Json dispose(const Json &args);

    std::map<QString, std::unique_ptr<Player>> m_players;
};

} // namespace hostplugins
