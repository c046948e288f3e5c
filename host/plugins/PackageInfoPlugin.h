#pragma once
// Package information: the application's name, package name, version and build number of this build.
// Methods on velico/package_info are listed in platform/facades/PackageInfo.h.
#include <engine/PluginRegistry.h>

namespace hostplugins {

class PackageInfoPlugin : public engine::Plugin {
public:
    void registerWith(engine::PluginRegistrar &registrar) override;
};

} // namespace hostplugins
