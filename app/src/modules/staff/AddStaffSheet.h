#pragma once
// Adding an existing account to the store by its phone number, with a role. Managers open it from the staff
// screen's action button.
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace app {
class BusyButton;
}

namespace app::staff {

class AddStaffSheet : public QWidget {
    Q_OBJECT
public:
    explicit AddStaffSheet(std::function<void()> onAdded, QWidget *parent = nullptr);
    // Opens the sheet over the navigator of `context`; returns it.
    static AddStaffSheet *open(QWidget *context, std::function<void()> onAdded);

    QLineEdit *phoneField() const { return m_phone; }
    QString selectedRole() const { return m_selectedRole; }
    void chooseRole(const QString &name);
    QString error() const { return m_error; }
    bool isBusy() const { return m_busy; }
    void _submit();

private:
    static QCoro::Task<> submit(QPointer<AddStaffSheet> self, QString requestId, QString phone, QString role,
                                QString store);
    void renderRoles();
    void setBusy(bool busy);
    void setError(const QString &error);

    std::function<void()> m_onAdded;
    QString m_selectedRole = QStringLiteral("cashier");
    bool m_busy = false;
    QString m_error;
    QString m_requestId;
    QStringList m_requestFor;  // phone, role and store the request id was made for
    QLineEdit *m_phone = nullptr;
    QVBoxLayout *m_roleHost = nullptr;
    QComboBox *m_roleCombo = nullptr;
    QStringList m_comboRoles;
    QLabel *m_errorLabel = nullptr;
    BusyButton *m_submit = nullptr;
};

} // namespace app::staff
