#pragma once
// The create-store and join-store bottom sheets. Each has one field, a busy flag and an error text under the
// field; on success it installs the store in the session (updateStore), writes the store keys (selectStore),
// closes itself and runs `onSuccess`. Dismissing a sheet while its call runs ignores the call's result.
//
//   co_await showCreateStoreSheet(this, [nav] { nav->pushReplacementNamed("/home"); });
#include <qcoro/qcorotask.h>
#include <QFrame>
#include <functional>

class QLabel;
class QLineEdit;

namespace app {

class ActionBtn;

class StoreSheet : public QFrame {
    Q_OBJECT
public:
    enum class Kind { Create, Join };
    StoreSheet(Kind kind, std::function<void()> onSuccess, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    QLineEdit *field() const { return m_field; }
    ActionBtn *button() const { return m_button; }
    QString errorText() const;
    bool isBusy() const { return m_busy; }

    void submit();
    // Used by the running call.
    void setBusy(bool busy);
    void setError(const QString &text);
    void succeed();

protected:
    void showEvent(QShowEvent *) override;

private:
    Kind m_kind;
    std::function<void()> m_onSuccess;
    QLineEdit *m_field;
    QString m_shownText;  // the field's text before the edit being handled
    QLabel *m_error;
    ActionBtn *m_button;
    bool m_busy = false;
};

class CreateStoreSheet : public StoreSheet {
    Q_OBJECT
public:
    explicit CreateStoreSheet(std::function<void()> onSuccess = {}, QWidget *parent = nullptr)
        : StoreSheet(Kind::Create, std::move(onSuccess), parent) {}
};

class JoinStoreSheet : public StoreSheet {
    Q_OBJECT
public:
    explicit JoinStoreSheet(std::function<void()> onSuccess = {}, QWidget *parent = nullptr)
        : StoreSheet(Kind::Join, std::move(onSuccess), parent) {}
};

// Open the sheet as a modal bottom sheet that may take the full height; complete when it closes.
QCoro::Task<> showCreateStoreSheet(QWidget *context, std::function<void()> onSuccess = {});
QCoro::Task<> showJoinStoreSheet(QWidget *context, std::function<void()> onSuccess = {});

} // namespace app
