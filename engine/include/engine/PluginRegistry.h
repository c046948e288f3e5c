#pragma once
// The registry in which the host registers its plugins, each under its own key.
#include "engine/MethodChannel.h"

#include <QStringList>
#include <memory>

namespace engine {

class PluginRegistry;

// What a plugin receives to register its channels.
class ENGINE_EXPORT PluginRegistrar {
public:
    PluginRegistrar(PluginRegistry &registry, QString pluginKey);
    const QString &pluginKey() const { return m_key; }
    void setMethodCallHandler(const QString &channel, MethodHandler handler);

private:
    PluginRegistry &m_registry;
    QString m_key;
};

// A native plugin. It lives as long as the registry holds it.
class ENGINE_EXPORT Plugin {
public:
    virtual ~Plugin();
    virtual void registerWith(PluginRegistrar &registrar) = 0;
};

class ENGINE_EXPORT PluginRegistry {
public:
    static PluginRegistry &instance();

    // Registers a plugin under its key (a second registration under the same key replaces the first).
    void registerPlugin(const QString &pluginKey, std::unique_ptr<Plugin> plugin);
    PluginRegistrar registrarFor(const QString &pluginKey);

    QStringList pluginKeys() const;  // in registration order
    bool hasChannel(const QString &channel) const;
    MethodHandler handlerFor(const QString &channel) const;

    void setHandler(const QString &channel, MethodHandler handler, const QString &pluginKey = {});
    void removeHandler(const QString &channel);
    void clear();

private:
    PluginRegistry();
    ~PluginRegistry();
    struct Data;
    std::unique_ptr<Data> d;
};

} // namespace engine
