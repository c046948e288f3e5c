/*
 * Creates the client shared by a run and passes calls on to the ClientCore and RealtimeClient
 * behind it. REST builders, storage and realtime are all built on the same core, so they share its
 * token and settings. initialize() has to run before instance(), unless a test client is
 * installed.
 */
#include "platform/backend/BackendClient.h"

#include "platform/backend/ClientCore.h"
#include "platform/config/BuildSettings.h"

namespace platform::backend {
namespace {

std::unique_ptr<BackendClient> &sharedClient() {
    static std::unique_ptr<BackendClient> client;
    return client;
}
// Not owned. It wins in instance() and isInitialized(), but initialize() does not look at it.
BackendClient *testClient = nullptr;

} // namespace

BackendClient::BackendClient(const QUrl &projectUrl, const QString &anonKey)
    : m_core(std::make_shared<detail::ClientCore>(projectUrl, anonKey)),
      m_realtime(std::make_unique<RealtimeClient>(m_core)) {
    m_core->realtime = m_realtime.get();
}

BackendClient::~BackendClient() {
    // The core can outlive this object, since builders and requests hold it too, so the realtime
    // pointer is cleared and the network released here instead of waiting for the core's
    // destructor.
    m_core->realtime = nullptr;
    m_core->releaseNetwork();
}

BackendClient &BackendClient::initialize() {
    return initialize(QUrl(platform::BuildSettings::backendUrl()), platform::BuildSettings::backendAnonKey());
}

BackendClient &BackendClient::initialize(const QUrl &projectUrl, const QString &anonKey) {
    auto &client = sharedClient();
    // A repeated call ignores its arguments without checking them.
    if (client) return *client;
    const QString scheme = projectUrl.scheme();
    // An address without a scheme, such as "example.com", parses as a bare path with no host and
    // is refused. Nothing has been created yet, so a later call can try again.
    if (!projectUrl.isValid() || projectUrl.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw BackendError(0, QStringLiteral("invalid_config"),
                           QStringLiteral("Địa chỉ máy chủ không hợp lệ: ") + projectUrl.toString());
    client = std::make_unique<BackendClient>(projectUrl, anonKey);
    // Sockets and timers must go before the application object.
    qAddPostRoutine([] { sharedClient().reset(); });
    return *client;
}

bool BackendClient::isInitialized() { return testClient || sharedClient(); }

BackendClient &BackendClient::instance() {
    if (testClient) return *testClient;
    if (auto &client = sharedClient()) return *client;
    throw ClientUnavailable();
}

void BackendClient::setInstanceForTests(BackendClient *client) { testClient = client; }

QueryBuilder BackendClient::from(const QString &table) const { return QueryBuilder(m_core, table); }

QueryBuilder BackendClient::rpc(const QString &function, Json args) const {
    return QueryBuilder::rpc(m_core, function, std::move(args));
}

StorageClient BackendClient::storage() const { return StorageClient(m_core); }

std::shared_ptr<RealtimeChannel> BackendClient::channel(const QString &name, ChannelOptions options) const {
    return m_realtime->channel(name, std::move(options));
}

void BackendClient::setHeader(const QByteArray &name, const QByteArray &value) {
    m_core->setDefaultHeader(name, value);
}
void BackendClient::removeHeader(const QByteArray &name) { m_core->removeDefaultHeader(name); }
HeaderList BackendClient::headers() const { return m_core->defaultHeaders(); }

void BackendClient::setAccessToken(const QString &token) {
    // The core must hold the new token first, because updateAccessToken() is given none.
    m_core->setAccessToken(token);
    m_realtime->updateAccessToken();
}

// Gives the public key while no user token is set, so a non-empty result does not mean someone is
// signed in.
QString BackendClient::accessToken() const { return m_core->bearerToken(); }

void BackendClient::setAuthRejectedHandler(std::function<void(const QString &code)> handler) {
    // Replaces the earlier handler; a rejection already queued still calls the old one.
    m_core->authRejected = std::move(handler);
}

int BackendClient::requestTimeoutMs() const { return m_core->requestTimeoutMs(); }
// Zero or less switches the limit off.
void BackendClient::setRequestTimeoutMs(int ms) { m_core->setRequestTimeoutMs(ms); }

QUrl BackendClient::projectUrl() const { return m_core->baseUrl(); }
const QString &BackendClient::anonKey() const { return m_core->anonKey(); }

} // namespace platform::backend
