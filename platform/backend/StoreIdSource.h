#pragma once
// Where the repositories read the current store from: the device's local preferences. The application wires
// its preferences in at start-up (setStoreIdSource); until then, and in tests, an in-memory map stands in.
#include <QHash>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace platform::backend {

class StoreIdSource {
public:
    virtual ~StoreIdSource() = default;
    // One text preference; nullopt when it is not stored.
    virtual QCoro::Task<std::optional<QString>> preference(QString key) = 0;
};

// Preferences held in memory (tests, and the time before the real preferences are wired).
class MemoryStoreIdSource : public StoreIdSource {
public:
    QCoro::Task<std::optional<QString>> preference(QString key) override;
    void set(const QString &key, const QString &value) { m_values.insert(key, value); }
    void remove(const QString &key) { m_values.remove(key); }
    void clear() { m_values.clear(); }

private:
    QHash<QString, QString> m_values;
};

void setStoreIdSource(std::shared_ptr<StoreIdSource> source);
std::shared_ptr<StoreIdSource> storeIdSource();

} // namespace platform::backend
