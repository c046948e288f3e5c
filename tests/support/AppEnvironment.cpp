/*
 * Swaps the program's global state for a test's own and puts it back afterwards: data folder
 * variable, plugins, preferences, logger, shared back-end client and state container. The
 * constructor goes from the outside in, with the folder first and the state container last. The
 * destructor drops the container before it withdraws the client, and restart() renews just the
 * container and the preferences.
 */
#include "support/AppEnvironment.h"

#include "support/TestBackend.h"

#include "core/services/SupabaseService.h"
#include "core/theme/AppTheme.h"
#include "core/utils/AppLogger.h"
#include "platform/backend/BackendClient.h"
#include "platform/facades/Prefs.h"
#include "platform/ui/Motion.h"
#include "support/Async.h"

#include <QApplication>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace testsupport {

Backend Backend::silent() {
    QTcpServer probe;
    // Port 0 lets the system pick a free port; closing the probe leaves that number with no
    // listener.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return {QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)), QStringLiteral("anon"), 3000};
}

Backend Backend::live() {
    TestBackend &be = TestBackend::instance();
    return {QUrl(be.baseUrl()), QString::fromLatin1(be.anonKey())};
}

AppEnvironment::AppEnvironment() : AppEnvironment(AppOptions{}) {}

AppEnvironment::AppEnvironment(AppOptions options) : m_options(std::move(options)) {
    // ADD_FAILURE is used because the ASSERT macros return from the function, which a constructor
    // does not allow.
    if (!m_dataDir.isValid()) ADD_FAILURE() << "no temporary data folder: " << m_dataDir.errorString().toStdString();
    // Stays empty when the variable was unset, so the destructor can tell "unset" from "set to an
    // empty value".
    if (qEnvironmentVariableIsSet("VELICO_DATA_DIR")) m_previousDataDir = qgetenv("VELICO_DATA_DIR");
    qputenv("VELICO_DATA_DIR", m_dataDir.path().toUtf8());

    m_fake = &FakePlugins::install();
    platform::Prefs::resetForTests();
    app::AppLogger::resetForTests();
    if (m_options.theme) {
        // A static initialiser runs once, so later environments that ask for the theme do not
        // apply it again.
        static const bool themed = [] {
            app::AppTheme::apply(qApp);
            return true;
        }();
        (void)themed;
    }
    if (m_options.instantMotion) platform::ui::Motion::setInstant(true);

    if (!m_options.backend.url.isEmpty()) {
        m_client = std::make_unique<platform::backend::BackendClient>(m_options.backend.url, m_options.backend.anonKey);
        if (m_options.backend.requestTimeoutMs > 0) m_client->setRequestTimeoutMs(m_options.backend.requestTimeoutMs);
        if (!m_options.token.isEmpty()) m_client->setAccessToken(QString::fromLatin1(m_options.token));
        // The global holds a plain pointer while m_client keeps ownership. It must be set before
        // initialize() runs.
        platform::backend::BackendClient::setInstanceForTests(m_client.get());
        if (m_options.startService) runSync(app::SupabaseService::initialize());
    }
    m_scope = std::make_unique<platform::state::ProviderContainer::Scope>();
}

namespace {
std::vector<std::unique_ptr<platform::backend::BackendClient>> &retiredClients() {
    // Allocated on the heap and never freed, so the clients are not destroyed during static
    // destruction at exit either.
    static auto *clients = new std::vector<std::unique_ptr<platform::backend::BackendClient>>;
    return *clients;
}
} // namespace

AppEnvironment::~AppEnvironment() {
    // Must run while VELICO_DATA_DIR still names this test's folder, which is removed with
    // m_dataDir after this body.
    app::AppLogger::flushLocal();
    app::AppLogger::resetForTests();
    m_scope.reset();
    platform::backend::BackendClient::setInstanceForTests(nullptr);
    // The application's client lives as long as the program, and services keep a pointer to it across waits: a
    // task still running when the test ends must find it alive (its requests fail or finish quietly).
    if (m_client) retiredClients().push_back(std::move(m_client));
    platform::Prefs::resetForTests();
    if (m_options.instantMotion) {
        platform::ui::Motion::setInstant(false);
        QApplication::processEvents();
    }
    if (m_previousDataDir) qputenv("VELICO_DATA_DIR", *m_previousDataDir);
    else qunsetenv("VELICO_DATA_DIR");
}

void AppEnvironment::restart() {
    // Without this reset, the assignment below would build the new Scope while the old one was
    // still alive.
    m_scope.reset();
    m_scope = std::make_unique<platform::state::ProviderContainer::Scope>();
    platform::Prefs::resetForTests();
}

} // namespace testsupport
