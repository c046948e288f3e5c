/*
 * Runs a three-page setup wizard: welcome, shop form, success. The main button and the Return key
 * both lead to handleNext(), which goes from the welcome page to the form and from the form into
 * OnboardingFlow::submit(); that saves the answers, calls the services and moves on to the success
 * page. m_page, m_submitting and m_finished decide what a press may do. Skipping, or the button on
 * the last page, replaces the wizard with the "/auth" route. The builders fill lists of widgets
 * that the animation methods later read by position.
 */
#include "screens/onboarding/OnboardingScreen.h"

#include "core/services/BrevoService.h"
#include "core/services/SupabaseService.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppEmoji.h"
#include "core/theme/AppTheme.h"
#include "platform/errors/AppError.h"
#include "platform/facades/Prefs.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Snack.h"
#include "screens/onboarding/PageDots.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/LineIcon.h"
#include "shared/widgets/ReflowBox.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace app {

namespace {

using namespace AppColors;
using platform::ui::anim::Transition;

// The style must be bare declarations ending in a semicolon, because one more declaration is
// appended to it. Text is centred; callers in the form set it back to the left.
QLabel *label(const QString &s, const QString &style, QWidget *parent) {
    auto *l = new QLabel(s, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    l->setStyleSheet(style + QStringLiteral(" background: transparent;"));
    return l;
}

// A rounded label of the welcome page.
QLabel *featurePill(const QString &s, QWidget *parent) {
    auto *l = new QLabel(s, parent);
    l->setObjectName(QStringLiteral("featurePill"));
    // The pill texts begin with an emoji, hence the font with a fallback.
    l->setFont(AppEmoji::withFallback(l->font()));
    l->setStyleSheet(QStringLiteral("QLabel#featurePill { color: white; font-size: 14px; font-weight: 600;"
                                    " background: %1; border: 1px solid %2;"
                                    " border-radius: 16px; padding: 6px 14px; }")
                         .arg(css(white, 0.10), css(white, 0.22)));
    return l;
}

struct FieldSpec {
    QString label;
    QString hint;
    LineIcon::Kind icon;
    QRgb colour;
    Qt::InputMethodHints keyboard;
};

// Row i becomes m_fields[i], and validate() casts that same i to Field, so the rows must keep the
// enum's order; a moved row would be checked by another field's rule. buildForm() loops to a fixed
// 5, which must follow a change in the number of rows.
const FieldSpec kFields[] = {
    {QStringLiteral("Tên quán *"), QStringLiteral("VD: Café Góc Phố"), LineIcon::Store, orange, Qt::ImhNone},
    {QStringLiteral("Tên chủ quán *"), QStringLiteral("Họ và tên của bạn"), LineIcon::Person, fieldBlue, Qt::ImhNone},
    {QStringLiteral("Số điện thoại *"), QStringLiteral("0901 234 567"), LineIcon::Phone, green,
     Qt::ImhDialableCharactersOnly},
    {QStringLiteral("Email (nhận thông báo & khôi phục PIN)"), QStringLiteral("vidu@gmail.com"), LineIcon::AtSign,
     fieldViolet, Qt::ImhEmailCharactersOnly},
    {QStringLiteral("Tỉnh / Thành phố"), QStringLiteral("VD: Hồ Chí Minh"), LineIcon::Place, red, Qt::ImhNone},
};

} // namespace

// The coroutines are static and hold the screen by QPointer, because it can be deleted while they
// wait. After a co_await, s must be tested again before it is used.
struct OnboardingFlow {
    static QCoro::Task<> submit(QPointer<OnboardingScreen> s) {
        // Stops a second submit while one is running; validate() comes last since it also shows
        // the errors.
        if (!s || s->m_submitting || !s->validate()) co_return;
        // Copied before the first co_await, so the saving below can go on without the screen.
        const QString shop = s->field(OnboardingScreen::ShopName)->text().trimmed();
        const QString owner = s->field(OnboardingScreen::OwnerName)->text().trimmed();
        const QString phone = s->field(OnboardingScreen::Phone)->text().trimmed();
        const QString email = s->field(OnboardingScreen::Email)->text().trimmed();
        const QString city = s->field(OnboardingScreen::City)->text().trimmed();
        s->setSubmitting(true);
        try {
            platform::Prefs *prefs = co_await platform::Prefs::instance();
            co_await prefs->setString(QStringLiteral("shop_name"), shop);
            co_await prefs->setString(QStringLiteral("owner_name"), owner);
            co_await prefs->setString(QStringLiteral("shop_phone"), phone);
            co_await prefs->setString(QStringLiteral("shop_email"), email);
            co_await prefs->setString(QStringLiteral("shop_city"), city);
            // Written after the five answers, so a write that throws before it leaves the flag
            // unset.
            co_await prefs->setBool(QStringLiteral("onboarding_complete"), true);
            // shop_email is written even when blank, but recovery_email only with an address, so a
            // blank field leaves a value stored earlier as it was.
            if (!email.isEmpty()) co_await prefs->setString(QStringLiteral("recovery_email"), email);
            // A back end that cannot be reached does not stop the wizard.
            co_await SupabaseService::registerShop(city, email, owner, phone, shop);
            if (!email.isEmpty()) co_await BrevoService::sendWelcomeEmail(shop, email, owner);
        } catch (...) {
            qInfo().noquote() << "[Onboarding] submit error: " + platform::errorText(std::current_exception());
            // The failure can arrive after the screen has gone. If it is still there, the button
            // comes back with the fields untouched, and the user can try again.
            if (!s) co_return;
            s->setSubmitting(false);
            platform::ui::Snack::error(s, QStringLiteral("Có lỗi, vui lòng thử lại"), platform::ui::SnackDuration::Standard);
            co_return;
        }
        if (!s) co_return;
        s->setSubmitting(false);
        // From here handleNext() does nothing. Hiding the bar takes away the main button, so the
        // last page is left only by its own button.
        s->m_finished = true;
        s->m_bottom->hide();
        s->goTo(2);
    }

    // Stores only the completed flag and nothing typed into the form. A failed write is logged and
    // the user still moves on to "/auth".
    static QCoro::Task<> skip(QPointer<OnboardingScreen> s) {
        try {
            platform::Prefs *prefs = co_await platform::Prefs::instance();
            co_await prefs->setBool(QStringLiteral("onboarding_complete"), true);
        } catch (...) {
            qInfo().noquote() << "[Onboarding] skip error: " + platform::errorText(std::current_exception());
        }
        if (!s) co_return;
        if (auto *nav = platform::ui::Navigator::of(s)) nav->pushReplacementNamed(QStringLiteral("/auth"));
    }
};

OnboardingScreen::OnboardingScreen(QWidget *parent) : GradientBackdrop(parent, AppColors::nightSoft, 0.4) {
    setObjectName(QStringLiteral("onboardingScreen"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(16, 12, 16, 0);
    m_skip = new QPushButton(QStringLiteral("Bỏ qua"), this);
    m_skip->setObjectName(QStringLiteral("skipButton"));
    AppTheme::setRole(m_skip, AppTheme::Role::TextButton);
    m_skip->setStyleSheet(QStringLiteral("color: %1;").arg(css(white, 0.75)));
    // Nothing waits for the returned task; the coroutine goes on by itself and finds out through
    // its QPointer if the screen has gone.
    connect(m_skip, &QPushButton::clicked, this, [this] { OnboardingFlow::skip(QPointer<OnboardingScreen>(this)); });
    top->addStretch(1);
    top->addWidget(m_skip);
    auto *topHolder = new QWidget(this);
    // The height is fixed so that the pages do not move up when goTo() hides the button in this
    // row.
    topHolder->setFixedHeight(56);
    topHolder->setLayout(top);
    root->addWidget(topHolder);

    m_pager = new QStackedWidget(this);
    // The order gives the indexes that goTo() uses: 0 welcome, 1 form, 2 success.
    m_pager->addWidget(buildWelcome());
    m_pager->addWidget(buildForm());
    m_pager->addWidget(buildSuccess());
    root->addWidget(m_pager, 1);

    m_bottom = new QWidget(this);
    m_bottom->setObjectName(QStringLiteral("onboardingBottomBar"));
    auto *bottom = new QHBoxLayout(m_bottom);
    bottom->setContentsMargins(24, 12, 24, 24);
    m_dots = new PageDots(3, m_bottom);
    m_main = new QPushButton(QStringLiteral("Bắt đầu"), m_bottom);
    m_main->setObjectName(QStringLiteral("mainButton"));
    m_main->setIcon(LineIcon::icon(LineIcon::ArrowRight, Qt::white));
    m_main->setLayoutDirection(Qt::RightToLeft);  // the arrow after the text
    m_main->setMinimumWidth(170);
    // A child of the button but in no layout; setSubmitting() places it each time.
    m_ring = new BusyRing(Qt::white, 22, m_main);
    m_ring->hide();
    connect(m_main, &QPushButton::clicked, this, &OnboardingScreen::handleNext);
    bottom->addWidget(m_dots, 0, Qt::AlignVCenter);
    bottom->addStretch(1);
    bottom->addWidget(m_main);
    root->addWidget(m_bottom);
}

QWidget *OnboardingScreen::buildWelcome() {
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(24, 0, 24, 0);
    v->setSpacing(14);
    v->addStretch(1);
    auto *icon = new AppIconView(110, page);
    icon->setObjectName(QStringLiteral("welcomeIcon"));
    v->addWidget(icon, 0, Qt::AlignHCenter);
    v->addSpacing(8);
    auto *title = label(QStringLiteral("Velico POS"), QStringLiteral("color: white; font-size: 34px; font-weight: 800;"), page);
    // Wrapped in a Transition because animateWelcome() slides the title as well as fading it.
    auto *titleBox = new Transition(title, page);
    v->addWidget(titleBox);
    auto *tagline = label(QStringLiteral("Quản lý quán café, trà sữa, quán ăn\nđơn giản — đẹp — hiệu quả"),
                          QStringLiteral("color: %1; font-size: 16px;").arg(css(white, 0.75)), page);
    v->addWidget(tagline);
    v->addSpacing(10);
    // Three pills over two, else two over two over one, else one a row: each pill whole, the rows centred.
    auto *pills = new ReflowBox(page, 10, 10);
    QList<QWidget *> p;
    for (const QString &text : {QStringLiteral("🛒 Bán hàng offline"), QStringLiteral("📦 Quản lý kho"),
                                QStringLiteral("⭐ Loyalty points"), QStringLiteral("📊 Báo cáo"),
                                QStringLiteral("💰 Thu chi")})
        p << featurePill(text, pills);
    using Cell = ReflowBox::Cell;
    // An empty cell at each end, around the pills, is what centres the row.
    const auto centred = [](QList<QWidget *> row) {
        ReflowBox::Row cells{Cell{{}, 1}};
        for (QWidget *w : row) cells << Cell{{w}};
        cells << Cell{{}, 1};
        return cells;
    };
    // Each of the three arrangements names all five pills by their position in the list of texts
    // above; a pill added there has to be added to each arrangement as well.
    pills->setArrangements({{centred({p[0], p[1], p[2]}), centred({p[3], p[4]})},
                            {centred({p[0], p[1]}), centred({p[2], p[3]}), centred({p[4]})},
                            {centred({p[0]}), centred({p[1]}), centred({p[2]}), centred({p[3]}), centred({p[4]})}});
    v->addWidget(pills);
    v->addStretch(2);
    // animateWelcome() reads this list by index and casts entry 0 to AppIconView and entry 1 to
    // Transition without a check, so the order and the types must stay as they are.
    m_welcomeParts = {icon, titleBox, tagline, pills};
    return page;
}

QWidget *OnboardingScreen::buildForm() {
    auto *scroll = new QScrollArea(this);
    // Makes the body follow the width of the view, so the form is scrolled only up and down where
    // its contents can narrow enough.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    // Made without a parent; setWidget() below hands it over to the scroll area.
    auto *body = new QWidget;
    body->setAutoFillBackground(false);
    auto *outer = new QHBoxLayout(body);
    outer->setContentsMargins(24, 0, 24, 16);
    auto *form = new QWidget(body);
    form->setMaximumWidth(480);
    auto *v = new QVBoxLayout(form);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    auto *title = label(QStringLiteral("Thông tin quán của bạn"),
                        QStringLiteral("color: white; font-size: 26px; font-weight: 800;"), form);
    title->setAlignment(Qt::AlignLeft);
    auto *sub = label(QStringLiteral("Điền để chúng tôi hỗ trợ bạn tốt hơn"),
                      QStringLiteral("color: %1; font-size: 15px;").arg(css(white, 0.7)), form);
    sub->setAlignment(Qt::AlignLeft);
    v->addWidget(title);
    v->addWidget(sub);
    v->addSpacing(14);
    for (int i = 0; i < 5; ++i) {
        const FieldSpec &spec = kFields[i];
        auto *caption =
            label(spec.label, QStringLiteral("color: %1; font-size: 13px; font-weight: 600;").arg(css(white, 0.85)), form);
        caption->setAlignment(Qt::AlignLeft);
        auto *edit = new QLineEdit(form);
        edit->setObjectName(QStringLiteral("field%1").arg(i));
        edit->setPlaceholderText(spec.hint);
        edit->setInputMethodHints(spec.keyboard);
        edit->addAction(LineIcon::icon(spec.icon, QColor::fromRgba(spec.colour), 20), QLineEdit::LeadingPosition);
        auto *error = label(QString(), QStringLiteral("color: %1; font-size: 12px;").arg(css(fieldErrorOnDark)), form);
        error->setObjectName(QStringLiteral("fieldError%1").arg(i));
        error->setAlignment(Qt::AlignLeft);
        // A hidden label takes no room in the layout, so the form grows by a line only where
        // validate() finds an error.
        error->hide();
        // Return in a field does the same as the main button, so it submits the form from
        // whichever field has the focus.
        connect(edit, &QLineEdit::returnPressed, this, &OnboardingScreen::handleNext);
        v->addWidget(caption);
        v->addWidget(edit);
        v->addWidget(error);
        v->addSpacing(8);
        // Field and error label are appended in the same pass, so one index serves both lists in
        // validate().
        m_fields << edit;
        m_errors << error;
    }
    auto *note =
        label(QStringLiteral("* Bắt buộc"), QStringLiteral("color: %1; font-size: 12px;").arg(css(white, 0.55)), form);
    note->setAlignment(Qt::AlignLeft);
    v->addWidget(note);
    v->addStretch(1);
    outer->addStretch(1);
    // The form has 6 of the row's 8 stretch parts up to its 480 px; in a wider window the equal
    // stretches at the sides share the rest and keep it centred.
    outer->addWidget(form, 6);
    outer->addStretch(1);
    scroll->setWidget(body);
    // The dark frame shows through the form.
    scroll->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget(), which turns the automatic background on for the widget it is
    // given.
    body->setAutoFillBackground(false);
    return scroll;
}

QWidget *OnboardingScreen::buildSuccess() {
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(24, 0, 24, 24);
    v->setSpacing(14);
    v->addStretch(1);
    auto *check = new LineIcon(LineIcon::CheckCircle, color(green), 110, page);
    check->setObjectName(QStringLiteral("successCheck"));
    v->addWidget(check, 0, Qt::AlignHCenter);
    auto *title = label(QStringLiteral("Thiết lập thành công! 🎉"), QStringLiteral("color: white; font-size: 28px; font-weight: 800;"),
                        page);
    title->setFont(AppEmoji::withFallback(title->font()));
    auto *lines = label(QStringLiteral("Email chào mừng đã được gửi.\nBạn đã sẵn sàng sử dụng Velico POS!"),
                        QStringLiteral("color: %1; font-size: 16px;").arg(css(white, 0.75)), page);
    // Has no parent yet; adding it to the layout of enterRow gives it one.
    m_enter = new QPushButton(QStringLiteral("Vào ứng dụng"));
    m_enter->setObjectName(QStringLiteral("enterButton"));
    m_enter->setIcon(LineIcon::icon(LineIcon::ArrowRight, Qt::white));
    m_enter->setLayoutDirection(Qt::RightToLeft);
    // Only changes the route: the completed flag was already stored by submit(), which is the way
    // to this page.
    connect(m_enter, &QPushButton::clicked, this, [this] {
        if (auto *nav = platform::ui::Navigator::of(this)) nav->pushReplacementNamed(QStringLiteral("/auth"));
    });
    auto *enterRow = new QWidget(page);
    auto *er = new QHBoxLayout(enterRow);
    er->setContentsMargins(0, 12, 0, 0);
    er->addStretch(1);
    er->addWidget(m_enter);
    er->addStretch(1);
    auto *enterBox = new Transition(enterRow, page);
    v->addWidget(title);
    v->addWidget(lines);
    v->addWidget(enterBox);
    v->addStretch(2);
    // Read by index in animateSuccess(), which casts entry 0 to LineIcon and entry 3 to
    // Transition.
    m_successParts = {check, title, lines, enterBox};
    return page;
}

// Returns the message to show, or an empty string when the text is accepted. Spaces at the ends do
// not count, so a name made only of spaces is refused.
QString OnboardingScreen::check(Field field, const QString &text) {
    const QString t = text.trimmed();
    switch (field) {
    case ShopName: return t.isEmpty() ? QStringLiteral("Vui lòng nhập tên quán") : QString();
    case OwnerName: return t.isEmpty() ? QStringLiteral("Vui lòng nhập tên") : QString();
    // Counts characters, not digits: "0901 234 567" has 12 and passes, "12345678" has 8 and does
    // not.
    case Phone: return t.size() < 9 ? QStringLiteral("Số điện thoại không hợp lệ") : QString();
    // The address is optional, so blank passes; anything else needs an @.
    case Email: return !t.isEmpty() && !t.contains(QLatin1Char('@')) ? QStringLiteral("Email không hợp lệ") : QString();
    case City: return {};
    }
    return {};
}

// Goes through every field instead of stopping at the first error, so the user sees all of them at
// once, and the marks of fields since corrected are cleared in the same pass.
bool OnboardingScreen::validate() {
    bool ok = true;
    for (int i = 0; i < m_fields.size(); ++i) {
        const QString error = check(Field(i), m_fields[i]->text());
        m_errors[i]->setText(error);
        m_errors[i]->setVisible(!error.isEmpty());
        AppTheme::setError(m_fields[i], !error.isEmpty());
        ok = ok && error.isEmpty();
    }
    return ok;
}

void OnboardingScreen::handleNext() {
    // Disabling the main button is not enough, since Return in a field gets here too.
    if (m_submitting || m_finished) return;
    if (m_page == 0) {
        goTo(1);
        return;
    }
    OnboardingFlow::submit(QPointer<OnboardingScreen>(this));
}

// The one place that changes the page, so the pager, the dots, the skip button and the main
// button's text stay in step with m_page.
void OnboardingScreen::goTo(int page) {
    m_page = page;
    m_pager->setCurrentIndex(page);
    platform::ui::anim::fade(m_pager->currentWidget(), 0.0, 1.0, pageMs, QEasingCurve::InOutCubic);
    m_skip->setVisible(page == 0);
    m_dots->setCurrent(page);
    m_main->setText(page == 0 ? QStringLiteral("Bắt đầu") : QStringLiteral("Hoàn tất"));
    // Lets the user type the shop's name straight away.
    if (page == 1) m_fields.first()->setFocus();
    if (page == 2) animateSuccess();
}

void OnboardingScreen::setSubmitting(bool on) {
    m_submitting = on;
    m_main->setEnabled(!on);
    // The blank text makes room for the ring; afterwards m_page tells which text to bring back.
    // The button's minimum width of 170 keeps it from collapsing meanwhile.
    m_main->setText(on ? QString() : (m_page == 0 ? QStringLiteral("Bắt đầu") : QStringLiteral("Hoàn tất")));
    m_main->setIcon(on ? QIcon() : LineIcon::icon(LineIcon::ArrowRight, Qt::white));
    // Centred by hand from the button's present size: a 22 px ring in a button 170 wide goes to x
    // = (170 - 22) / 2 = 74.
    m_ring->move((m_main->width() - m_ring->width()) / 2, (m_main->height() - m_ring->height()) / 2);
    m_ring->setVisible(on);
}

void OnboardingScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // A widget can be shown many times, for instance after its window was hidden; the entrance
    // plays only the first time.
    if (m_welcomeShown) return;
    m_welcomeShown = true;
    animateWelcome();
}

// The parts start one after another, at 0, 200, 400 and 500 ms, and overlap; the pills finish
// last, after 500 + 500 = 1000 ms.
void OnboardingScreen::animateWelcome() {
    using namespace platform::ui::anim;
    auto *icon = static_cast<AppIconView *>(m_welcomeParts[0]);
    icon->scaleIn(0.0, 600);
    fade(icon, 0, 1, 400);
    static_cast<Transition *>(m_welcomeParts[1])->fadeSlideIn({0, 0.5}, 500, QEasingCurve::OutCubic, 200);
    fade(m_welcomeParts[2], 0, 1, 400, QEasingCurve::OutCubic, 400);
    fade(m_welcomeParts[3], 0, 1, 500, QEasingCurve::OutCubic, 500);
}

// Staggered like the welcome page: the check starts at 0 ms, the title at 300, the text at 500 and
// the button at 700, ending at 1100 ms.
void OnboardingScreen::animateSuccess() {
    using namespace platform::ui::anim;
    auto *check = static_cast<LineIcon *>(m_successParts[0]);
    check->scaleIn(0.5, 600);
    fade(check, 0, 1, 400);
    fade(m_successParts[1], 0, 1, 400, QEasingCurve::OutCubic, 300);
    fade(m_successParts[2], 0, 1, 400, QEasingCurve::OutCubic, 500);
    static_cast<Transition *>(m_successParts[3])->fadeSlideIn({0, 0.4}, 400, QEasingCurve::OutCubic, 700);
}

} // namespace app

#include "moc_OnboardingScreen.cpp"
