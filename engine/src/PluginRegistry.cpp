/*
 * Holds the host's plugins and the handlers they put on named channels. A plugin sets its handlers
 * through a registrar that carries its key, and the registry then takes ownership of it;
 * MethodChannel later looks handlers up by channel name alone.
 */
#include "engine/PluginRegistry.h"

#include <QHash>
#include <map>

namespace engine {

Plugin::~Plugin() = default;

PluginRegistrar::PluginRegistrar(PluginRegistry &registry, QString pluginKey)
    : m_registry(registry), m_key(std::move(pluginKey)) {}

void PluginRegistrar::setMethodCallHandler(const QString &channel, MethodHandler handler) {
    m_registry.setHandler(channel, std::move(handler), m_key);
}

struct PluginRegistry::Data {
    QStringList order;
    std::map<QString, std::unique_ptr<Plugin>> plugins;
    QHash<QString, MethodHandler> handlers;
};

PluginRegistry::PluginRegistry() : d(std::make_unique<Data>()) {}
// Defined here because unique_ptr needs the complete Data to delete it.
PluginRegistry::~PluginRegistry() = default;

PluginRegistry &PluginRegistry::instance() {
    static PluginRegistry registry;
    return registry;
}

void PluginRegistry::registerPlugin(const QString &pluginKey, std::unique_ptr<Plugin> plugin) {
    PluginRegistrar registrar(*this, pluginKey);
    // Runs before anything is recorded, so a plugin that throws here leaves neither key nor entry
    // behind.
    plugin->registerWith(registrar);
    if (!d->order.contains(pluginKey)) d->order.append(pluginKey);
    // A plugin replaced under this key is destroyed here, after the new one has set its handlers.
    d->plugins[pluginKey] = std::move(plugin);
}

PluginRegistrar PluginRegistry::registrarFor(const QString &pluginKey) {
    if (!d->order.contains(pluginKey)) d->order.append(pluginKey);
    return PluginRegistrar(*this, pluginKey);
}

QStringList PluginRegistry::pluginKeys() const { return d->order; }

bool PluginRegistry::hasChannel(const QString &channel) const { return d->handlers.contains(channel); }

MethodHandler PluginRegistry::handlerFor(const QString &channel) const { return d->handlers.value(channel); }

// An empty handler removes the channel, so hasChannel() is never true for a channel without a
// callable.
void PluginRegistry::setHandler(const QString &channel, MethodHandler handler, const QString &) {
    if (handler) d->handlers.insert(channel, std::move(handler));
    else d->handlers.remove(channel);
}

void PluginRegistry::removeHandler(const QString &channel) { d->handlers.remove(channel); }

void PluginRegistry::clear() {
    // Handlers go first, since they may point into the plugins destroyed next.
    d->handlers.clear();
    d->plugins.clear();
    d->order.clear();
}

} // namespace engine
