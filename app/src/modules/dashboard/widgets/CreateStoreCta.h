#pragma once
// The card a member without a store sees in the header: "Kiểm tra lại" looks for a store an owner has added the
// member to and switches the session to it; "Tạo quán" runs the create action. Once, after its first frame, it
// looks on its own and switches silently.
#include <QFrame>
#include <QPointer>
#include <functional>
#include <qcoro/qcorotask.h>

class QPushButton;

namespace app::dashboard {

class CreateStoreCta : public QFrame {
    Q_OBJECT
public:
    explicit CreateStoreCta(std::function<void()> onCreateStore, QWidget *parent = nullptr);

    bool isChecking() const { return m_checking; }
    QPushButton *checkButton() const { return m_check; }
    QPushButton *createButton() const { return m_create; }

    void _checkMembership();

private:
    void setChecking(bool checking);
    static QCoro::Task<> runCheck(QPointer<CreateStoreCta> self);
    static QCoro::Task<> _autoCheck(QPointer<CreateStoreCta> self);

    std::function<void()> m_onCreate;
    QPushButton *m_check;
    QPushButton *m_create;
    QWidget *m_ring;
    bool m_checking = false;
};

} // namespace app::dashboard
