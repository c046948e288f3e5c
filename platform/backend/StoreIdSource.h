#pragma once
// Where the repositories read the current store from: the device's local preferences (Prefs). Tests of code
// that must not touch preferences may install another source.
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

// The local preferences through the Prefs facade (the default source).
class PrefsStoreIdSource : public StoreIdSource {
public:
    QCoro::Task<std::optional<QString>> preference(QString key) override;
};

// nullptr puts the preferences back.
void setStoreIdSource(std::shared_ptr<StoreIdSource> source);
std::shared_ptr<StoreIdSource> storeIdSource();

} // namespace platform::backend
