#pragma once
// Geolocation through QtPositioning: whether a position source exists, the permission, and the current
// position with an optional time limit. Methods on velico/geolocation are listed in
// platform/facades/Location.h.
#include <engine/PluginRegistry.h>

#include <functional>

class QGeoPositionInfoSource;
class QObject;

namespace hostplugins {

class GeolocationPlugin : public engine::Plugin {
public:
    // Makes a position source, or nullptr when the device has none. The caller owns it.
    using SourceFactory = std::function<QGeoPositionInfoSource *()>;
    // `factory` empty: QGeoPositionInfoSource::createDefaultSource.
    explicit GeolocationPlugin(SourceFactory factory = {});
    void registerWith(engine::PluginRegistrar &registrar) override;

private:
    SourceFactory m_factory;
};

} // namespace hostplugins
