#pragma once
// Once-only set-up of the shared back-end client (project address and public key from the build settings).
// A failure is swallowed: the client stays unavailable for the run and every request fails in its caller
// (login answers "Không kết nối được server.").
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace platform::backend {
class BackendClient;
}

namespace app {

class SupabaseService {
public:
    // Never fails; after a success later calls do nothing.
    static QCoro::Task<> initialize();
    static bool isInitialized();
    // The shared client, or nullptr when initialize has not succeeded.
    static platform::backend::BackendClient *client();
    // What callers report when there is no client.
    static inline const QString kNoServerMessage = QStringLiteral("Không kết nối được server.");

    // The default header "x-store-id": set to the store, removed for none. Ignored without a client.
    static void setStoreHeader(const std::optional<QString> &storeId);

    // Registers the onboarding's shop (upsert on the lower-cased, trimmed e-mail; texts trimmed). True when
    // it was stored; false without a client or on any failure (not printed).
    static QCoro::Task<bool> registerShop(QString city, QString email, QString ownerName, QString phone,
                                          QString shopName);
    // The device's local date and time as ISO-8601 with fractional seconds and no zone offset.
    static QString localTimestamp();

    // Tests: forget the once-only flag (the client itself belongs to the client library).
    static void resetForTests();
};

} // namespace app
