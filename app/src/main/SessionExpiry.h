#pragma once
// Signs the user out when the back end refuses their token (expired or not valid): the stored session keys
// and the token are dropped, the session cell is cleared, and the navigator goes to "/auth" with
// "Phiên đăng nhập đã hết hạn. Vui lòng đăng nhập lại.". Everything else on the device stays as it was.
// Requests that fail together are handled once (later answers refer to a token that is no longer set), and
// nothing happens while the login screen is already shown.
#include <QObject>
#include <QPointer>

namespace platform::ui {
class Navigator;
}

namespace app {

class SessionExpiry : public QObject {
    Q_OBJECT
public:
    // Installs itself on the shared back-end client (when there is one).
    explicit SessionExpiry(platform::ui::Navigator *navigator);
    ~SessionExpiry() override;

    // What the client reports: "PGRST301" (not valid) or "PGRST303" (expired).
    void tokenRejected(const QString &code);

signals:
    void signedOut();

private:
    QPointer<platform::ui::Navigator> m_navigator;
    bool m_running = false;
};

} // namespace app
