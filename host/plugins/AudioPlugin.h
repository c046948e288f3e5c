#pragma once
// Audio playback of the application's own sound files. Each player (by id) plays one sound at a
// time; starting a sound on a busy player replaces it. Without a sound output nothing is played and no player
// is made (the system's player crashes on a machine without one). Methods on velico/audio are listed in
// platform/facades/Audio.h.
#include <engine/PluginRegistry.h>

#include <QString>
#include <functional>
#include <map>
#include <memory>

class QMediaPlayer;
class QAudioOutput;

namespace hostplugins {

class AudioPlugin : public engine::Plugin {
public:
    // Whether the device has a sound output now; empty: the system's default output exists.
    using OutputCheck = std::function<bool()>;
    explicit AudioPlugin(OutputCheck hasOutput = {});
    ~AudioPlugin() override;
    void registerWith(engine::PluginRegistrar &registrar) override;

    int playerCount() const { return int(m_players.size()); }

private:
    struct Player;
    Player &player(const QString &id);
    Json play(const Json &args);
    Json stop(const Json &args);
    Json dispose(const Json &args);

    OutputCheck m_hasOutput;
    bool m_silentLogged = false;
    std::map<QString, std::unique_ptr<Player>> m_players;
};

} // namespace hostplugins
