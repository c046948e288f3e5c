#pragma once
// The settings page (shell tab 6): the shop and the member, the join code with its invitation (or the no-store
// card), the security section, the data and about tiles, the account with logout and the version footer.
// It follows the session and the shop name (the card's title is the stored shop name once read); it keeps no
// state of its own.
#include "core/models/SessionData.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace app {
class BusyButton;
}

namespace app::settings {

class SettingsTile;

class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit SettingsScreen(QWidget *parent = nullptr);

    static QString invitationText(const QString &storeCode);
    // The badge letter: the shop name's first character in capitals, "?" when empty.
    static QString badgeLetter(const QString &shopName);
    // "Phiên bản <version> • Build <build>"
    static QString versionText(const QString &version, const QString &build);

private:
    void render();
    void buildStoreCard(QVBoxLayout *into, const std::optional<SessionData> &session);
    void _openEditShop();
    void _confirmReset();
    void _confirmLogout();
    void checkUpdates();
    static QCoro::Task<> _getVersionString(QPointer<QLabel> label);
    static QCoro::Task<> logout(QPointer<SettingsScreen> self);
    static QCoro::Task<> runUpdateCheck(QPointer<SettingsScreen> self);

    QVBoxLayout *m_top = nullptr;  // shop card and join-code / no-store card, rebuilt on change
    QWidget *m_topHost = nullptr;
    QLabel *m_accountName = nullptr;
    QLabel *m_accountPhone = nullptr;
    QLabel *m_footer = nullptr;
    QString m_shopName = QStringLiteral("Velico");
    bool m_shopNameRead = false; // shopNameProvider has answered (m_shopName is its value)
};

// The shop-name sheet: editing, or saving until the write has ended (closed on success, "Lỗi: …" otherwise).
class EditShopSheet : public QFrame {
    Q_OBJECT
public:
    explicit EditShopSheet(const QString &name, QWidget *parent = nullptr);
    QLineEdit *nameField() const { return m_name; }
    BusyButton *saveButton() const { return m_save; }
    QLabel *errorLabel() const { return m_error; }
    void _save();

private:
    static QCoro::Task<> store(QPointer<EditShopSheet> self, QString name);
    void setSaving(bool saving);

    QLineEdit *m_name;
    QLabel *m_error;
    BusyButton *m_save;
};

} // namespace app::settings
