/*
 * Saves, reads and checks the PIN and the recovery address through the settings repository. Saving
 * needs a selected store and answers false without one. Hashing and comparison are left to
 * PinDigest, so only digests are written here. Once a write affects state that providers hold, the
 * matching provider is invalidated so that it is read again.
 */
#include "core/services/pin/PinStoreService.h"

#include "core/providers/AppProviders.h"
#include "core/providers/PinEnabledProvider.h"
#include "core/providers/RecoveryEmailProvider.h"
#include "core/services/pin/PinDigest.h"
#include "platform/backend/RepositoryBase.h"

namespace app {

namespace {

std::shared_ptr<AppSettingsRepository> settings() {
    return platform::state::ProviderContainer::instance().read(settingsRepositoryProvider);
}

const QString kPin = QStringLiteral("app_pin");

} // namespace

QCoro::Task<bool> PinStoreService::savePin(QString pin, bool enable) {
    const std::optional<QString> store = co_await platform::backend::storeId();
    if (!store) co_return false;
    const auto repo = settings();
    const QString stored = PinDigest::make(pin);
    // The digest is written before the flag: if this write throws, the PIN has not been switched
    // on without its new value being stored.
    co_await repo->set(kPin, stored);
    if (!enable) co_return true;
    co_await repo->set(QStringLiteral("pin_enabled"), QStringLiteral("true"));
    // Invalidated only after the write has finished; done earlier, the provider could read the old
    // value again.
    platform::state::ProviderContainer::instance().invalidate(pinEnabledProvider);
    co_return true;
}

QCoro::Task<std::optional<QString>> PinStoreService::storedPin() { co_return co_await settings()->get(kPin); }

QCoro::Task<bool> PinStoreService::verify(QString entry) {
    const std::optional<QString> stored = co_await storedPin();
    if (!PinDigest::matches(stored, entry)) co_return false;
    // Only an entry that has just matched is hashed, so the replacement stands for the same PIN.
    if (stored && PinDigest::isLegacy(*stored)) {
        try {
            const QString digest = PinDigest::make(entry);
            co_await settings()->set(kPin, digest);
        } catch (...) {
        }
    }
    co_return true;
}

QCoro::Task<std::optional<QString>> PinStoreService::recoveryEmail() {
    co_return co_await settings()->get(QStringLiteral("recovery_email"));
}

QCoro::Task<bool> PinStoreService::saveRecoveryEmail(QString email) {
    const std::optional<QString> store = co_await platform::backend::storeId();
    if (!store) co_return false;
    const auto repo = settings();
    co_await repo->set(QStringLiteral("recovery_email"), email);
    platform::state::ProviderContainer::instance().invalidate(recoveryEmailProvider);
    co_return true;
}

} // namespace app
