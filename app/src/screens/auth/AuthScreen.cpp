/*
 * Builds the login and registration forms in one scrolling column and carries an attempt through
 * to a signed-in session. A submit runs its local checks, marks the screen busy and starts a
 * coroutine that awaits UserAuthService. Success goes through signedIn(), which either hands the
 * result to the caller's callback or installs the session and moves to the store picker. Failure
 * clears the busy state and shows the message through setError(). Both forms share the busy flag,
 * the password visibility flag and the error box, whose position is followed by an event filter so
 * that a new message can be scrolled into view.
 */
#include "screens/auth/AuthScreen.h"

#include "core/providers/SessionProvider.h"
#include "core/services/UserAuthService.h"
#include "core/theme/AppColors.h"
#include "core/utils/PhoneText.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Navigator.h"
#include "shared/widgets/AuthWidgets.h"
#include "screens/store_picker/StorePickerArgs.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace app {

namespace {

// One style sheet serves every QLineEdit below the widget it is set on. The three colours go in
// through a single arg() call, which fills both uses of %3 and does not rescan inserted text for
// place markers.
QString fieldStyle() {
    using namespace AppColors;
    return QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: 12px;"
                          " color: white; font-size: 15px; padding: 0 10px; lineedit-password-character: 8226;"
                          " selection-background-color: %3; }"
                          "QLineEdit:focus { border: 1px solid %3; }")
        .arg(css(white, 0.07), css(white, 0.16), css(orange));
}

} // namespace

// The session is built from a fresh SessionData: a missing id, phone or name becomes an empty
// string, and without a selected store the store fields keep their defaults.
void AuthScreen::installSession(const AuthResult &r) {
    SessionData s;
    s.userId = r.userId.value_or(QString());
    s.phone = r.phone.value_or(QString());
    s.userName = r.displayName.value_or(QString());
    if (r.selectedStore) {
        s.storeId = r.selectedStore->storeId;
        s.storeName = r.selectedStore->name;
        s.storeCode = r.selectedStore->storeCode;
        s.role = r.selectedStore->role;
        s.isOwner = r.selectedStore->isOwner;
    }
    platform::state::ProviderContainer::instance().notifier(sessionProvider).setSession(s);
}

// With a callback set, neither the session nor the route is touched here, so the callback has to
// do whatever is needed of both. Without a navigator the session is still installed and the screen
// stays.
void AuthScreen::signedIn(const AuthResult &r) {
    if (m_onSignedIn) {
        m_onSignedIn(this, r);
        return;
    }
    installSession(r);
    if (platform::ui::Navigator *nav = platform::ui::Navigator::of(this))
        nav->pushReplacementNamed(QStringLiteral("/store_picker"),
                                  StorePickerArgs{r.stores, r.userId.value_or(QString()), r.displayName.value_or(QString())});
}

namespace {

// The strings are taken by value because the coroutine outlives the call that started it, and they
// must survive the wait for the service.
QCoro::Task<> runLogin(QPointer<AuthScreen> screen, QString phone, QString password) {
    const AuthResult r = co_await UserAuthService::login(phone, password);
    // The screen can be destroyed while the call is running. The QPointer is null then, and the
    // result is dropped without installing a session.
    if (!screen) co_return;
    if (!r.isSuccess) {
        // Busy is cleared on failure only. After a success it stays set, so a late second submit
        // is ignored while the screen is being left.
        screen->setBusy(false);
        screen->setError(r.errorMessage.value_or(QString()));
        co_return;
    }
    screen->signedIn(r);
}

QCoro::Task<> runRegistration(QPointer<AuthScreen> screen, QString name, QString phone, QString password) {
    const AuthResult r = co_await UserAuthService::register_(name, phone, password);
    if (!screen) co_return;
    if (!r.isSuccess) {
        screen->setBusy(false);
        screen->setError(r.errorMessage.value_or(QString()));
        co_return;
    }
    // A copy is edited because r is const. Dropping the stores and the selection means a new
    // account reaches signedIn() with no store in its session and an empty list for the picker.
    AuthResult signedIn = r;
    signedIn.stores.clear();
    signedIn.selectedStore.reset();
    screen->signedIn(signedIn);
}

} // namespace

// Only onSignedIn is moved out of args, so args.message can still be read at the end of the
// constructor.
AuthScreen::AuthScreen(QWidget *parent, AuthScreenArgs args)
    : GradientBackdrop(parent), m_onSignedIn(std::move(args.onSignedIn)) {
    setObjectName(QStringLiteral("authScreen"));

    auto *scroll = m_scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    auto *content = new QWidget;
    scroll->setWidget(content);
    content->setAutoFillBackground(false);  // setWidget turned it on; the screen paints the background
    // The column has the only stretch factor, so it takes the width first. Past its maximum of 440
    // px the remainder goes to the spacers on both sides, which keeps it centred.
    auto *center = new QHBoxLayout(content);
    auto *column = new QWidget(content);
    column->setStyleSheet(fieldStyle());
    column->setMaximumWidth(440);
    center->addStretch();
    center->addWidget(column, 1);
    center->addStretch();
    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(24, 40, 24, 32);
    col->setSpacing(0);

    // app icon and title
    auto *icon = new QLabel(column);
    QPixmap pm(QStringLiteral(":/app/assets/branding/app_icon.png"));
    // If the image can't be loaded the label stays empty and the rest of the screen is built as
    // usual.
    if (!pm.isNull()) {
        // The rounding is done in device pixels: at a ratio of 2 the image is scaled to fit 168 x
        // 168 with a corner radius of 40, and it shows as 84 x 84 with a radius of 20.
        const qreal dpr = devicePixelRatioF();
        QPixmap scaled = pm.scaled(QSize(84, 84) * dpr, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPixmap rounded(scaled.size());
        rounded.fill(Qt::transparent);
        QPainter p(&rounded);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rounded.rect()), 20 * dpr, 20 * dpr);
        p.setClipPath(clip);
        p.drawPixmap(0, 0, scaled);
        // Painting has to end before the pixmap is used. The ratio is set only afterwards, since
        // setting it earlier would scale the painter's coordinates a second time.
        p.end();
        rounded.setDevicePixelRatio(dpr);
        icon->setPixmap(rounded);
    }
    icon->setAlignment(Qt::AlignCenter);
    auto *title = new QLabel(QStringLiteral("Velico POS"), column);
    title->setObjectName(QStringLiteral("authTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: white; font-family: Outfit; font-size: 28px; font-weight: 800;"));
    col->addWidget(icon);
    col->addSpacing(14);
    col->addWidget(title);
    col->addSpacing(28);

    m_tabs = new TabSwitch(QStringLiteral("Đăng nhập"), QStringLiteral("Đăng ký"), column);
    m_tabs->setMinimumHeight(50);
    connect(m_tabs, &TabSwitch::tapped, this, [this](int i) { selectTab(Tab(i)); });
    col->addWidget(m_tabs);
    col->addSpacing(24);

    m_forms = new QStackedWidget(column);
    // The order of these two calls must match the Tab values (Login 0, Register 1), because
    // selectTab() uses the tab as the stack index.
    m_forms->addWidget(buildLoginForm());
    m_forms->addWidget(buildRegisterForm());
    fitFormsToCurrent();
    col->addWidget(m_forms);

    m_error = new ErrorBox(column);
    col->addSpacing(16);
    col->addWidget(m_error);
    col->addStretch(1);

    // A message shows under the form, below the fold of a low window: it is brought into view once it has its
    // place (the box laid out, the scroll range grown for it), and left alone once the person scrolls.
    m_error->installEventFilter(this);
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &AuthScreen::revealError);
    // actionTriggered comes from scrolling by the user, not from setValue(), so the scrolling done
    // by revealError() does not switch itself off.
    connect(scroll->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { m_revealError = false; });

    // This comes last because setError() needs both the error box and the scroll area.
    if (!args.message.isEmpty()) setError(args.message);
}

// The form is returned without a parent; the stack takes ownership when it is added.
QWidget *AuthScreen::buildLoginForm() {
    auto *form = new QWidget;
    auto *col = new QVBoxLayout(form);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);
    m_loginPhone = new AuthField(QStringLiteral("Số điện thoại"), QStringLiteral("0901 234 567"), QStringLiteral("phone"), form);
    m_loginPhone->setObjectName(QStringLiteral("loginPhone"));
    m_loginPhone->setPhoneInput();
    m_loginPassword = new AuthField(QStringLiteral("Mật khẩu"), QStringLiteral("••••••"), QStringLiteral("lock"), form);
    m_loginPassword->setObjectName(QStringLiteral("loginPassword"));
    m_loginPassword->setPassword(true);
    m_loginPassword->addEyeButton();
    connect(m_loginPassword, &AuthField::eyeToggled, this, &AuthScreen::toggleShowPassword);
    m_loginButton = new ActionBtn(QStringLiteral("Đăng nhập"), AppColors::color(AppColors::orange), form);
    m_loginButton->setObjectName(QStringLiteral("loginButton"));
    connect(m_loginButton, &QPushButton::clicked, this, &AuthScreen::submitLogin);
    // Return in the password field does the same as the button, and only while the button is
    // enabled.
    connect(m_loginPassword->edit(), &QLineEdit::returnPressed, this, [this] {
        if (m_loginButton->isEnabled()) submitLogin();
    });
    col->addWidget(m_loginPhone);
    col->addWidget(m_loginPassword);
    col->addSpacing(8);
    col->addWidget(m_loginButton);
    return form;
}

QWidget *AuthScreen::buildRegisterForm() {
    auto *form = new QWidget;
    auto *col = new QVBoxLayout(form);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);
    m_regName = new AuthField(QStringLiteral("Tên của bạn"), QStringLiteral("Nguyễn Văn An"), QStringLiteral("person"), form);
    m_regName->setObjectName(QStringLiteral("registerName"));
    m_regPhone = new AuthField(QStringLiteral("Số điện thoại"), QStringLiteral("0901 234 567"), QStringLiteral("phone"), form);
    m_regPhone->setObjectName(QStringLiteral("registerPhone"));
    m_regPhone->setPhoneInput();
    m_regPassword = new AuthField(QStringLiteral("Mật khẩu"), QStringLiteral("Tối thiểu 6 ký tự"), QStringLiteral("lock"), form);
    m_regPassword->setObjectName(QStringLiteral("registerPassword"));
    m_regPassword->setPassword(true);
    m_regConfirm = new AuthField(QStringLiteral("Xác nhận mật khẩu"), QStringLiteral("Nhập lại mật khẩu"),
                                 QStringLiteral("lock"), form);
    m_regConfirm->setObjectName(QStringLiteral("registerConfirm"));
    m_regConfirm->setPassword(true);
    // The one eye button of this form sits on the confirmation field, but toggleShowPassword()
    // switches the password field above it too.
    m_regConfirm->addEyeButton();
    connect(m_regConfirm, &AuthField::eyeToggled, this, &AuthScreen::toggleShowPassword);
    m_registerButton = new ActionBtn(QStringLiteral("Tạo tài khoản"), AppColors::color(AppColors::orange), form);
    m_registerButton->setObjectName(QStringLiteral("registerButton"));
    connect(m_registerButton, &QPushButton::clicked, this, &AuthScreen::submitRegistration);
    connect(m_regConfirm->edit(), &QLineEdit::returnPressed, this, [this] {
        if (m_registerButton->isEnabled()) submitRegistration();
    });
    for (AuthField *f : {m_regName, m_regPhone, m_regPassword, m_regConfirm}) col->addWidget(f);
    col->addSpacing(8);
    col->addWidget(m_registerButton);
    return form;
}

void AuthScreen::selectTab(Tab tab) {
    // The message is cleared even when the current tab is tapped again.
    setError(QString());
    if (tab == m_tab) return;
    m_tab = tab;
    m_tabs->setCurrent(tab);
    // The forms cross-fade in 220 ms.
    platform::ui::anim::crossFade(m_forms, [this, tab] {
        // m_tab has already changed by now, while the stack changes page only in this callback.
        // The tab is captured by value, so a later tap can't alter which page this fade shows.
        m_forms->setCurrentIndex(tab);
        fitFormsToCurrent();
    }, 220);
}

// The stack takes the height of the shown form, so the message sits right under it.
void AuthScreen::fitFormsToCurrent() {
    // A stacked layout sizes itself to its largest page but counts an Ignored height as zero, so
    // only the current form decides the height. This has to run again after each change of page.
    for (int i = 0; i < m_forms->count(); ++i) {
        QWidget *form = m_forms->widget(i);
        form->setSizePolicy(QSizePolicy::Preferred, i == m_forms->currentIndex() ? QSizePolicy::Preferred
                                                                                 : QSizePolicy::Ignored);
    }
    m_forms->updateGeometry();
}

void AuthScreen::toggleShowPassword() {
    m_showPassword = !m_showPassword;
    // All three password fields follow one flag, so the choice carries over between the tabs. Only
    // the two fields given an eye button have their icon updated.
    for (AuthField *f : {m_loginPassword, m_regPassword, m_regConfirm}) f->setPassword(!m_showPassword);
    for (AuthField *f : {m_loginPassword, m_regConfirm}) f->setEyeOpen(m_showPassword);
}

QString AuthScreen::errorText() const { return m_error->text(); }

void AuthScreen::setError(const QString &text) {
    // The flag is set before the text, so events raised by the box while it changes already find
    // it set. The direct call below covers a box that is in place already and raises none.
    m_revealError = !text.isEmpty();
    m_error->setText(text);
    revealError();
}

void AuthScreen::revealError() {
    // isHidden() tells whether the box itself is hidden, regardless of whether the window is on
    // screen yet.
    if (!m_revealError || m_error->isHidden()) return;
    m_scroll->ensureWidgetVisible(m_error, 0, 16);
}

bool AuthScreen::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_error &&
        (event->type() == QEvent::Show || event->type() == QEvent::Move || event->type() == QEvent::Resize))
        revealError();
    return GradientBackdrop::eventFilter(watched, event);
}

void AuthScreen::setBusy(bool busy) {
    m_busy = busy;
    // Both buttons are switched, so changing tabs during a call does not offer a second one.
    m_loginButton->setBusy(busy);
    m_registerButton->setBusy(busy);
}

// Text that is not a phone number is not sent: the field says what it takes (an empty one is the service's to
// answer).
bool AuthScreen::checkPhone(AuthField *field) {
    // The normalized number serves this check only; the submit methods pass on the text as typed.
    const QString phone = UserAuthService::_normalizePhone(field->text());
    if (phone.isEmpty() || PhoneText::isPhoneNumber(phone)) return true;
    field->setMessage(PhoneText::kOnlyDigits);
    return false;
}

void AuthScreen::submitLogin() {
    if (m_busy) return;
    if (!checkPhone(m_loginPhone)) return;
    // Busy is set before the coroutine starts, since a QCoro task runs at once up to its first
    // suspension. Set afterwards, it could overwrite the reset made by a call that failed
    // immediately.
    setBusy(true);
    setError(QString());
    runLogin(QPointer<AuthScreen>(this), m_loginPhone->text(), m_loginPassword->text());
}

void AuthScreen::submitRegistration() {
    if (m_busy) return;
    if (!checkPhone(m_regPhone)) return;
    // The mismatch is caught before busy is set, so this early return has nothing to undo.
    if (m_regPassword->text() != m_regConfirm->text()) {
        setError(QStringLiteral("Mật khẩu xác nhận không khớp."));
        return;
    }
    setBusy(true);
    setError(QString());
    runRegistration(QPointer<AuthScreen>(this), m_regName->text(), m_regPhone->text(), m_regPassword->text());
}

} // namespace app

#include "moc_AuthScreen.cpp"
