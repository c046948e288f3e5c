#pragma once
// One test's application environment, set up by the constructor and taken down by the destructor. Hold it as a
// fixture member declared before the widgets of the test, so they go first:
//   - its own data folder (VELICO_DATA_DIR; the program's folder comes back afterwards);
//   - in-memory plugins on every channel (FakePlugins::install) and preferences read afresh;
//   - a fresh state container (ProviderContainer::Scope);
//   - a logger without context, its file lines flushed into the data folder at the end;
//   - the shared back-end client the options name (setInstanceForTests), none by default.
//
//   testsupport::HttpRecorder server;
//   testsupport::AppEnvironment env{{.backend = testsupport::Backend::at(server.url())}};
//   env.fake().prefs["auth_store_id"] = "s1";
//   env.container().notifier(app::sessionProvider).setSession(s);
#include "support/FakePlugins.h"

#include "platform/state/ProviderContainer.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>
#include <optional>

namespace platform::backend {
class BackendClient;
}

namespace testsupport {

// Where the shared client sends its requests.
struct Backend {
    QUrl url;  // empty: no shared client
    QString anonKey = QStringLiteral("anon");
    int requestTimeoutMs = 0;  // 0: the client's own

    static Backend at(const QUrl &url) { return {url}; }
    // A loopback port nobody listens on: every request fails at once (or within 3 s).
    static Backend silent();
    // The program's throw-away velico_backend (started on first use).
    static Backend live();
};

struct AppOptions {
    Backend backend;
    QByteArray token;            // a signed-in user's token on the client
    bool theme = false;          // the application's theme (it stays for the rest of the program)
    bool instantMotion = false;  // animations end at once
    bool startService = false;   // with a back end: the start-up's client set-up (SupabaseService::initialize)
};

class AppEnvironment {
public:
    AppEnvironment();
    explicit AppEnvironment(AppOptions options);
    ~AppEnvironment();
    AppEnvironment(const AppEnvironment &) = delete;
    AppEnvironment &operator=(const AppEnvironment &) = delete;

    QString dataDir() const { return m_dataDir.path(); }
    FakePlugins &fake() { return *m_fake; }
    platform::state::ProviderContainer &container() { return m_scope->container(); }
    // The shared client (nullptr without a back end).
    platform::backend::BackendClient *client() const { return m_client.get(); }
    // Whether an async cell has its value or its error (it is no longer loading).
    template <typename P>
    bool loaded(const P &cell) {
        return !container().read(cell).isLoading();
    }

    // A fresh run of the application on this device: a new state container, preferences read again.
    void restart();

private:
    AppOptions m_options;
    QTemporaryDir m_dataDir;
    std::optional<QByteArray> m_previousDataDir;
    FakePlugins *m_fake = nullptr;
    std::unique_ptr<platform::backend::BackendClient> m_client;
    std::unique_ptr<platform::state::ProviderContainer::Scope> m_scope;
};

} // namespace testsupport
