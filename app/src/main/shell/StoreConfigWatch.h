#pragma once
// Follows the current store's roles and settings while the shell is open (channel "store_config_<store>"), so
// what the owner changes on another device reaches this one without a restart:
//   - a row of `store_roles`, or a role's "perm_<role>" setting: permsVersionProvider is bumped (the store roles,
//     tab access and module permissions read again) and the action rights are read again;
//   - the "module_config_v2" setting with a value not seen before: the module lists are read again;
//   - the "shop_name", "pin_enabled" and "recovery_email" settings: their cells are read again.
// Owners are watched too (another device may switch a module on). Without a store it watches nothing.
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace platform::backend {
class RealtimeChannel;
struct PostgresChange;
}

namespace app {

class StoreConfigWatch : public QObject {
    Q_OBJECT
public:
    explicit StoreConfigWatch(QObject *parent = nullptr);
    ~StoreConfigWatch() override;

    // Drops the previous subscription and follows the session's current store.
    void start();
    void stop();
    bool isWatching() const { return bool(m_channel); }
    // The back end confirmed the row subscriptions.
    bool isReady() const { return m_ready; }
    QString channelName() const { return m_name; }
    // Applies one delivered change.
    void handleChange(const platform::backend::PostgresChange &change);

private:
    std::shared_ptr<platform::backend::RealtimeChannel> m_channel;
    QString m_name;
    QString m_storeId;
    std::optional<std::string> m_modulesValue;  // the last "module_config_v2" value seen
    bool m_ready = false;
};

} // namespace app
