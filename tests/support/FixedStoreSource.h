#pragma once
// A current store for repository tests, without the preferences plugin.
#include "platform/backend/StoreIdSource.h"

#include <QHash>

namespace testsupport {

class FixedStoreSource : public platform::backend::StoreIdSource {
public:
    QHash<QString, QString> values; // "auth_store_id" / "store_id"

    QCoro::Task<std::optional<QString>> preference(QString key) override {
        if (!values.contains(key)) co_return std::nullopt;
        co_return values.value(key);
    }

    // Installs a source whose current store is `store` (none when nullopt); answers it for further changes.
    static std::shared_ptr<FixedStoreSource> install(std::optional<QString> store) {
        auto source = std::make_shared<FixedStoreSource>();
        if (store) source->values.insert(QStringLiteral("auth_store_id"), *store);
        platform::backend::setStoreIdSource(source);
        return source;
    }
};

} // namespace testsupport
