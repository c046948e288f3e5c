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

    // The default header "x-store-id": set to the store, removed for none. Ignored without a client.
    static void setStoreHeader(const std::optional<QString> &storeId);

    // Tests: forget the once-only flag (the client itself belongs to the client library).
    static void resetForTests();
};

} // namespace app
