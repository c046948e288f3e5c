#pragma once
// File selection: open, save and folder dialogs, and photo picking from image files (scaled down and
// re-encoded into the temp folder). Methods on velico/file_selector are listed in platform/facades/FilePicker.h.
#include "FileDialogs.h"

#include <engine/PluginRegistry.h>

namespace hostplugins {

class FileSelectorPlugin : public engine::Plugin {
public:
    // `tempFolder` empty: velico::paths::tempDir() at each pick.
    explicit FileSelectorPlugin(FileDialogs dialogs = FileDialogs::system(), QString tempFolder = {});
    void registerWith(engine::PluginRegistrar &registrar) override;

private:
    FileDialogs m_dialogs;
    QString m_temp;
};

} // namespace hostplugins
