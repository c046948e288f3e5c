#pragma once
// The shared client of one member, relayed through a TcpProxy so a test can lose chosen answers; the previous
// shared client comes back when it goes.
//
//   testsupport::RelayedClient relayed(token, store);
//   relayed.proxy.loseAnswersTo("POST /rest/v1/finance_records");
#include "support/TcpProxy.h"
#include "support/TestBackend.h"

#include "platform/backend/BackendClient.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace testsupport {

class RelayedClient {
public:
    RelayedClient(const QByteArray &token, const QString &store)
        : proxy(TestBackend::instance().port()),
          client(QUrl(proxy.url()), QString::fromLatin1(TestBackend::instance().anonKey())),
          m_previous(&platform::backend::BackendClient::instance()) {
        client.setAccessToken(QString::fromLatin1(token));
        client.setHeader("x-store-id", store.toUtf8());
        platform::backend::BackendClient::setInstanceForTests(&client);
    }
    ~RelayedClient() { platform::backend::BackendClient::setInstanceForTests(m_previous); }
    RelayedClient(const RelayedClient &) = delete;
    RelayedClient &operator=(const RelayedClient &) = delete;

    TcpProxy proxy;
    platform::backend::BackendClient client;

private:
    platform::backend::BackendClient *m_previous;
};

} // namespace testsupport
