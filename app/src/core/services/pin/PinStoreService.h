#pragma once
// The app PIN and the recovery e-mail as the store keeps them (settings "app_pin", "pin_enabled",
// "recovery_email"): the one place the PIN screens read and save them.
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace app {

class PinStoreService {
public:
    // Stores the digest of `pin` and, with `enable`, turns the PIN on ("pin_enabled" = "true", and the
    // pinEnabledProvider cell is read again). False without a selected store (nothing is written then).
    // Throws on a failed write.
    static QCoro::Task<bool> savePin(QString pin, bool enable);
    // The stored PIN value (digest or legacy digits); none when unset. Throws on a failed read.
    static QCoro::Task<std::optional<QString>> storedPin();
    // Whether `entry` is the store's PIN. A PIN kept as plain digits is replaced by its digest once it matched
    // (best effort). Throws on a failed read.
    static QCoro::Task<bool> verify(QString entry);

    static QCoro::Task<std::optional<QString>> recoveryEmail();
    // False without a selected store. Throws on a failed write. A saved address renews recoveryEmailProvider.
    static QCoro::Task<bool> saveRecoveryEmail(QString email);
};

} // namespace app
