/*
 * Stateless checks that the security tiles and the quick-PIN sheet call before they show or store
 * anything; they return a verdict or an error text and touch no widget or storage.
 */
#include "modules/settings/security/SecurityRules.h"

#include "core/permissions/OwnerOrManager.h"

namespace app::security {

bool isOwnerOrManager(const std::optional<SessionData> &session) { return app::isOwnerOrManager(session); }

bool isQuickPinText(const QString &pin) {
    if (pin.size() != 4) return false;
    for (const QChar c : pin)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

std::optional<QString> quickPinError(const QString &pin, const QString &confirmation) {
    if (!isQuickPinText(pin)) return QStringLiteral("❌ Mã PIN phải là 4 chữ số");
    if (confirmation != pin) return QStringLiteral("❌ Mã PIN xác nhận không khớp");
    return std::nullopt;
}

std::optional<QString> recoveryEmailToSave(const QString &typed) {
    const QString text = typed.trimmed();
    // Empty text passes and comes back as an empty string: "" clears the address, "abc" gives
    // none.
    if (!text.isEmpty() && !text.contains(QLatin1Char('@'))) return std::nullopt;
    return text;
}

} // namespace app::security
