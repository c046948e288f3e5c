#pragma once
// The screen of "/auth": log in or create an account. Both end on the store picker ("/store_picker" with
// StorePickerArgs), never directly in the main shell. The only check made here is that the two passwords of
// the registration match; every other check is the account service's. Failures show under the form and the
// forms stay filled; a failure is scrolled into view when the window is too low to show it under the form.
#include "shared/widgets/GradientBackdrop.h"

#include <QString>
#include <QWidget>
#include <functional>

class QScrollArea;
class QStackedWidget;

namespace app {

class AuthField;
class ActionBtn;
class ErrorBox;
class TabSwitch;

struct AuthResult;

// Route arguments of "/auth": a message to show at once (e.g. after the back end refused the session), and
// what to do after a successful login or registration instead of going on to the store picker (the screen
// that signs a user in again over the pages they were working on).
struct AuthScreenArgs {
    QString message;
    std::function<void(QWidget *screen, const AuthResult &result)> onSignedIn;
};

class AuthScreen : public GradientBackdrop {
    Q_OBJECT
public:
    explicit AuthScreen(QWidget *parent = nullptr, AuthScreenArgs args = {});

    // Installs the signed-in account (and its one store, if any) in the session cell.
    static void installSession(const AuthResult &result);
    // After a successful call: the onSignedIn action, or the store picker in place of this screen.
    void signedIn(const AuthResult &result);

    enum Tab { Login = 0, Register = 1 };
    Tab tab() const { return m_tab; }
    void selectTab(Tab tab);
    bool isBusy() const { return m_busy; }
    bool passwordsShown() const { return m_showPassword; }
    QString errorText() const;

    // Fields (by order on screen).
    AuthField *loginPhone() const { return m_loginPhone; }
    AuthField *loginPassword() const { return m_loginPassword; }
    AuthField *registerName() const { return m_regName; }
    AuthField *registerPhone() const { return m_regPhone; }
    AuthField *registerPassword() const { return m_regPassword; }
    AuthField *registerConfirm() const { return m_regConfirm; }
    ActionBtn *loginButton() const { return m_loginButton; }
    ActionBtn *registerButton() const { return m_registerButton; }
    TabSwitch *tabSwitch() const { return m_tabs; }

    void submitLogin();
    void submitRegistration();

    // Used by the running calls.
    void setBusy(bool busy);
    void setError(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildLoginForm();
    QWidget *buildRegisterForm();
    void toggleShowPassword();
    bool checkPhone(AuthField *field);
    void fitFormsToCurrent();
    void revealError();

    std::function<void(QWidget *, const AuthResult &)> m_onSignedIn;
    Tab m_tab = Login;
    bool m_busy = false;
    bool m_showPassword = false;
    TabSwitch *m_tabs = nullptr;
    QStackedWidget *m_forms = nullptr;
    AuthField *m_loginPhone = nullptr;
    AuthField *m_loginPassword = nullptr;
    AuthField *m_regName = nullptr;
    AuthField *m_regPhone = nullptr;
    AuthField *m_regPassword = nullptr;
    AuthField *m_regConfirm = nullptr;
    ActionBtn *m_loginButton = nullptr;
    ActionBtn *m_registerButton = nullptr;
    ErrorBox *m_error = nullptr;
    QScrollArea *m_scroll = nullptr;
    // A message was just set: it is scrolled into view wherever the layout puts it, until the person scrolls.
    bool m_revealError = false;
};

} // namespace app
