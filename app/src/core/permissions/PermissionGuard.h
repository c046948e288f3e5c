#pragma once
// Hides, greys out or blocks a control while the member lacks its action key. Fail closed: while the keys load,
// without a session's keys and after a failed read the control is refused.
//
//   auto *guard = new PermissionGuard("pos.cancel_bill", clearButton, PermissionBehavior::blockWithToast,
//                                     "Bạn không có quyền huỷ đơn hàng");
#include <QPointer>
#include <QWidget>

namespace app {

enum class PermissionBehavior { hide, disable, blockWithToast };

class PermissionGuard : public QWidget {
    Q_OBJECT
public:
    PermissionGuard(QString permissionKey, QWidget *child, PermissionBehavior behavior, QString deniedMessage,
                    QWidget *parent = nullptr);
    bool allowed() const { return m_allowed; }
    QWidget *child() const { return m_child; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply(bool allowed);
    QString m_key;
    QPointer<QWidget> m_child;
    PermissionBehavior m_behavior;
    QString m_message;
    bool m_allowed = false;
    bool m_heldPress = false; // a press was held back: its release tells why
};

} // namespace app
