#pragma once
// A second velico_backend on the test back end's database (--db-url), as a deployment runs several behind a load
// balancer: it shares the first one's signing secret, login password, API keys and storage folder.
//
//   testsupport::PeerBackend peer;
//   ASSERT_TRUE(peer.start()) << peer.output().toStdString();
//   http GET peer.baseUrl() + "/rest/v1/…"
#include <QProcess>
#include <QString>
#include <memory>

namespace testsupport {

class PeerBackend {
public:
    PeerBackend();
    ~PeerBackend(); // stops it
    PeerBackend(const PeerBackend &) = delete;
    PeerBackend &operator=(const PeerBackend &) = delete;

    // Starts it and waits until it listens; false when it ended first (see exitCode() and output()). A
    // `jwtSecretFile` other than the first back end's makes a misconfigured one.
    bool start(const QString &jwtSecretFile = {});
    quint16 port() const { return m_port; }
    QString baseUrl() const; // http://127.0.0.1:<port>
    int exitCode() const { return m_exitCode; }
    QString output() const { return m_output; }

private:
    QString m_dataDir;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    int m_exitCode = 0;
    QString m_output;
};

} // namespace testsupport
