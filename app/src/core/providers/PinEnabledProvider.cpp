/*
 * Turns the stored switch text into a bool and copies that answer into the device preferences
 * under one key per store, where rememberedPinEnabled can find it. The copy is best effort: when
 * it cannot be written, the cell's own answer still stands.
 */
#include "core/providers/PinEnabledProvider.h"

#include "platform/facades/Prefs.h"

namespace app {

namespace {

QString memoryKey(const QString &storeId) { return QStringLiteral("pin_enabled_") + storeId; }

QCoro::Task<> remember(QString storeId, bool on) {
    try {
        platform::Prefs *prefs = co_await platform::Prefs::instance();
        co_await prefs->setString(memoryKey(storeId), on ? QStringLiteral("true") : QStringLiteral("false"));
    } catch (...) {
        // The in-memory copy holds it for this run.
    }
}

} // namespace

const platform::state::FutureProvider<bool> pinEnabledProvider(
    [](platform::state::Ref ref) -> QCoro::Task<bool> {
        const std::optional<QString> store = ref.watch(currentStoreIdProvider);
        const std::shared_ptr<AppSettingsRepository> repo = ref.read(settingsRepositoryProvider);
        // A failed read throws here, before remember runs, so the device keeps its earlier answer.
        const std::optional<QString> value = co_await repo->get(QStringLiteral("pin_enabled"));
        const bool on = value && *value == QLatin1String("true");
        if (store) co_await remember(*store, on);
        co_return on;
    },
    {.name = "pinEnabledProvider"});

QCoro::Task<bool> rememberedPinEnabled(QString storeId) {
    try {
        platform::Prefs *prefs = co_await platform::Prefs::instance();
        co_return prefs->getString(memoryKey(storeId)) == QStringLiteral("true");
    } catch (...) {
        // Unreadable preferences count as off, so callers get an answer instead of an error.
        co_return false;
    }
}

} // namespace app
