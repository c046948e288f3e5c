#pragma once
// Local preferences: a per-installation key/value store in one JSON file of the data folder.
// Every change rewrites the file through QSaveFile (write a temporary file, flush, rename), so a crash
// in the middle of a write leaves the previous file in place. Methods on velico/shared_preferences
// are listed in platform/facades/Prefs.h.
#include <engine/PluginRegistry.h>
#include <velico/Json.h>

#include <QString>

namespace hostplugins {

class PreferencesPlugin : public engine::Plugin {
public:
    // `filePath` empty: velico::paths::preferencesFile().
    explicit PreferencesPlugin(QString filePath = {});
    void registerWith(engine::PluginRegistrar &registrar) override;

    const QString &filePath() const { return m_file; }
    const Json &values() const { return m_values; }

private:
    void load();
    Json set(const Json &args, Json value);
    Json commit(Json next);

    QString m_file;
    Json m_values = Json::object();
};

} // namespace hostplugins
