#pragma once
// The back-end client: REST tables and functions, realtime channels and table streams, and storage, over one
// project address and public key. One shared instance per run is created by start-up (initialize());
// tests may create their own clients.
//
//   auto &sb = BackendClient::instance();
//   Json rows = co_await sb.from("products").select().eq("store_id", storeId).execute();
//   Json args = {{"p_store_id", s}, ...};      // named first: g++ 12 miscompiles braced Json in co_await
//   Json total = co_await sb.rpc("add_session_items", args).execute();
//   sb.setHeader("x-store-id", storeId);   // every later request carries it
#include "platform/backend/BackendError.h"
#include "platform/backend/QueryBuilder.h"
#include "platform/backend/RealtimeClient.h"
#include "platform/backend/StorageClient.h"
#include "platform/backend/TableStream.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

namespace platform::backend {

class BackendClient {
public:
    BackendClient(const QUrl &projectUrl, const QString &anonKey);
    ~BackendClient();
    BackendClient(const BackendClient &) = delete;
    BackendClient &operator=(const BackendClient &) = delete;

    // The shared client of the run. initialize() creates it once from the build settings (or the given
    // values) and answers it; a second call answers the same client.
    static BackendClient &initialize();
    static BackendClient &initialize(const QUrl &projectUrl, const QString &anonKey);
    static bool isInitialized();
    // Throws ClientUnavailable when the shared client was never created.
    static BackendClient &instance();
    // Tests: install a client of their own as the shared one (nullptr: none).
    static void setInstanceForTests(BackendClient *client);

    QueryBuilder from(const QString &table) const;
    QueryBuilder rpc(const QString &function, Json args = Json::object()) const;
    StorageClient storage() const;
    RealtimeClient &realtime() const { return *m_realtime; }
    std::shared_ptr<RealtimeChannel> channel(const QString &name, ChannelOptions options = {}) const;

    // Default headers of every later request (REST and storage). Setting an existing name replaces it.
    void setHeader(const QByteArray &name, const QByteArray &value);
    void removeHeader(const QByteArray &name);
    HeaderList headers() const;

    // The signed-in user's token (empty: back to the public key), for REST, storage and realtime.
    void setAccessToken(const QString &token);
    QString accessToken() const;
    // Called once per refused request (from the event loop) when the server answers 401 "PGRST301"/"PGRST303"
    // to the token set above; the root view signs the user out. nullptr: nobody is told.
    void setAuthRejectedHandler(std::function<void(const QString &code)> handler);

    int requestTimeoutMs() const;
    void setRequestTimeoutMs(int ms);

    QUrl projectUrl() const;
    const QString &anonKey() const;

private:
    std::shared_ptr<detail::ClientCore> m_core;
    std::unique_ptr<RealtimeClient> m_realtime;
};

} // namespace platform::backend
