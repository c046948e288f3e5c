#pragma once
// Sharing: on this desktop a save-as dialog stands in for the share sheet; the shared files (or the
// text, as a .txt file) are written where the user chooses. Methods on velico/share are listed in
// platform/facades/Share.h.
#include "FileDialogs.h"

#include <engine/PluginRegistry.h>

namespace hostplugins {

class SharePlugin : public engine::Plugin {
public:
    explicit SharePlugin(FileDialogs dialogs = FileDialogs::system());
    void registerWith(engine::PluginRegistrar &registrar) override;

    // Writes `bytes` to `path` atomically; throws ChannelError on failure.
    static void writeFile(const QString &path, const QByteArray &bytes);
    // `folder/name`, or `folder/name (2).ext` … when that file exists already.
    static QString freeName(const QString &folder, const QString &name);

private:
    FileDialogs m_dialogs;
};

} // namespace hostplugins
