#pragma once
// Signs the user out when the back end refuses their token (expired or not valid): the token and the stored
// session keys are dropped and the login screen opens over the pages with "Phiên đăng nhập đã hết hạn. Vui
// lòng đăng nhập lại.". It cannot be dismissed. Signing in again as the same account closes it and the pages
// below carry on as they were (nothing typed there is lost); another account starts afresh at the store
// picker. Requests that fail together are handled once (later answers refer to a token that is no longer
// set), and nothing happens while a login screen is already shown.
#include "core/models/SessionData.h"

#include <QObject>
#include <QPointer>
#include <optional>

namespace platform::ui {
class Navigator;
}

namespace app {

struct AuthResult;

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
    static void signedInAgain(QPointer<platform::ui::Navigator> nav, std::optional<SessionData> previous,
                              QWidget *screen, const AuthResult &result);

    QPointer<platform::ui::Navigator> m_navigator;
    bool m_running = false;
};

} // namespace app
