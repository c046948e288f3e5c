/*
 * Builds the form's widgets and keeps them passive: a tap on a tab or on the eye only emits a
 * signal, and nothing switches until setCurrent, setPassword or setEyeOpen is called. State flows
 * from a setter into text, icons, style and visibility, so the same setter shows and clears a
 * message or a busy look. The tab pill is painted by hand from a position that an animation moves
 * between 0 and 1.
 */
#include "shared/widgets/AuthWidgets.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/utils/PhoneText.h"
#include "core/widgets/ProgressRing.h"
#include "platform/ui/Motion.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QValidator>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace app {

namespace {
const QColor kMutedOnDark = AppColors::translucent(AppColors::white, 150);

// Digits and separators, "+" only first: anything else typed or pasted is refused (and the field says why).
class PhoneValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Invalid makes QLineEdit drop the edit and emit inputRejected, which setPhoneInput turns into
    // a message. This checks characters only as they are typed, so an unfinished number can be
    // Acceptable too.
    State validate(QString &input, int &) const override {
        return PhoneText::isTypable(input) ? Acceptable : Invalid;
    }
};
} // namespace

TabBtn::TabBtn(const QString &label, QWidget *parent) : QPushButton(label, parent) {
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
    setMinimumHeight(40);
    // Applies the style sheet once, so the button has its unselected look before anyone picks a
    // tab.
    setSelected(false);
}

// The background stays transparent in both states, because the pill is painted by the parent
// underneath and must show through.
void TabBtn::setSelected(bool selected) {
    m_selected = selected;
    setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; font-size: 15px;"
                                 " color: %1; font-weight: %2; }")
                      .arg(selected ? QStringLiteral("white") : AppColors::css(AppColors::white, 0.6),
                           selected ? QStringLiteral("700") : QStringLiteral("500")));
}

TabSwitch::TabSwitch(const QString &first, const QString &second, QWidget *parent)
    : QWidget(parent), m_first(new TabBtn(first, this)), m_second(new TabBtn(second, this)),
      m_anim(new QVariantAnimation(this)) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(0);
    row->addWidget(m_first);
    row->addWidget(m_second);
    // Matches the starting m_current and m_pos of 0 without running the slide.
    m_first->setSelected(true);
    m_anim->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_pos = v.toDouble();
        update();
    });
    // A tap is only reported, so the owner decides whether the tab really changes.
    connect(m_first, &QPushButton::clicked, this, [this] { emit tapped(0); });
    connect(m_second, &QPushButton::clicked, this, [this] { emit tapped(1); });
}

// Emits nothing, so it can be called from a tapped handler without looping. The index must be 0 or
// 1, as it is also the pill's end position.
void TabSwitch::setCurrent(int index) {
    m_current = index;
    m_first->setSelected(index == 0);
    m_second->setSelected(index == 1);
    // m_pos keeps the place the pill had reached, so a change in mid-slide goes on from there:
    // stopped at 0.4, a call with 0 slides from 0.4 back to 0.
    m_anim->stop();
    const int ms = platform::ui::Motion::duration(200);
    if (ms <= 0) {
        m_pos = index;
        update();
        return;
    }
    m_anim->setDuration(ms);
    m_anim->setStartValue(m_pos);
    // Both ends must be doubles: QVariantAnimation does not interpolate between values of
    // different types.
    m_anim->setEndValue(double(index));
    m_anim->start();
}

void TabSwitch::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::translucent(AppColors::white, 20));
    p.drawRoundedRect(QRectF(rect()), 14, 14);
    // The 8 is the layout's 4 px margin on both sides, so margins and spacing must change together
    // with this. At width 208 a half is 100: position 0 puts the pill at x 4, 0.5 at 54 and 1 at
    // 104.
    const double half = (width() - 8) / 2.0;
    const QRectF pill(4 + m_pos * half, 4, half, height() - 8);
    p.setBrush(AppColors::color(AppColors::orange));
    p.drawRoundedRect(pill, 11, 11);
}

AuthField::AuthField(const QString &label, const QString &hint, const QString &icon, QWidget *parent)
    : QWidget(parent), m_label(new QLabel(label, this)), m_edit(new QLineEdit(this)), m_message(new QLabel(this)) {
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    m_label->setStyleSheet(
        QStringLiteral("color: %1; font-size: 13px; font-weight: 600;").arg(AppColors::css(AppColors::white, 0.75)));
    m_edit->setPlaceholderText(hint);
    m_edit->setMinimumHeight(48);
    m_edit->addAction(AppIcons::icon(icon, kMutedOnDark, 20), QLineEdit::LeadingPosition);
    m_message->setObjectName(QStringLiteral("fieldMessage"));
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color: %1; font-size: 13px; background: transparent;")
                                 .arg(AppColors::css(AppColors::errorTextOnDark)));
    // A hidden label takes no room in the column, so the field grows only when there is a message.
    m_message->hide();
    col->addWidget(m_label);
    col->addWidget(m_edit);
    col->addWidget(m_message);
    // textEdited comes from the user's edits and not from setText, so filling the field in code
    // leaves the message standing.
    connect(m_edit, &QLineEdit::textEdited, this, [this] { setMessage(QString()); });
}

QString AuthField::text() const { return m_edit->text(); }

void AuthField::setPhoneInput() {
    // The hint only suggests a keyboard; the validator is what refuses characters.
    m_edit->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_edit->setValidator(new PhoneValidator(m_edit));
    // A refused edit leaves the text as it was, so this message stays until the next accepted edit
    // clears it.
    connect(m_edit, &QLineEdit::inputRejected, this, [this] { setMessage(PhoneText::kOnlyDigits); });
}

void AuthField::setMessage(const QString &text) {
    m_message->setText(text);
    m_message->setVisible(!text.isEmpty());
}

QString AuthField::message() const { return m_message->text(); }

void AuthField::setPassword(bool hidden) { m_edit->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal); }

// Does not touch the echo mode: the icon starts as "eye_off", and the owner calls setPassword to
// hide the text.
void AuthField::addEyeButton() {
    m_eye = m_edit->addAction(AppIcons::icon(QStringLiteral("eye_off"), kMutedOnDark, 20), QLineEdit::TrailingPosition);
    m_eye->setObjectName(QStringLiteral("eyeButton"));
    m_eye->setToolTip(QStringLiteral("Hiện/ẩn mật khẩu"));
    connect(m_eye, &QAction::triggered, this, &AuthField::eyeToggled);
}

void AuthField::setEyeOpen(bool open) {
    // Does nothing on a field without an eye button.
    if (m_eye) m_eye->setIcon(AppIcons::icon(open ? QStringLiteral("eye") : QStringLiteral("eye_off"), kMutedOnDark, 20));
}

// The label is kept apart from the button's text, because setBusy blanks that text and needs the
// label to restore it.
ActionBtn::ActionBtn(const QString &label, QColor color, QWidget *parent)
    : QPushButton(label, parent), m_label(label), m_ring(new ProgressRing(22, Qt::white, this)) {
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(52);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 14px;"
                                 " font-size: 16px; font-weight: 700; }"
                                 "QPushButton:disabled { background: %2; }")
                      .arg(color.name(), color.darker(130).name()));
    m_ring->hide();
}

// Busy and enabled are tied together: setBusy(false) enables the button even if something else had
// disabled it.
void ActionBtn::setBusy(bool busy) {
    m_busy = busy;
    setEnabled(!busy);
    setText(busy ? QString() : m_label);
    m_ring->setVisible(busy);
}

void ActionBtn::resizeEvent(QResizeEvent *e) {
    QPushButton::resizeEvent(e);
    // The ring is in no layout, so it is centred by hand at each resize: a ring 22 wide in a
    // button 300 wide goes to x 139.
    m_ring->move((width() - m_ring->width()) / 2, (height() - m_ring->height()) / 2);
}

ErrorBox::ErrorBox(QWidget *parent) : QFrame(parent), m_text(new QLabel(this)) {
    setObjectName(QStringLiteral("authError"));
    // The selector names this frame, so the border and background do not spread to the labels
    // inside. It must match the object name above.
    setStyleSheet(QStringLiteral("#authError { background: %1; border: 1px solid %2; border-radius: 12px; }")
                      .arg(AppColors::css(AppColors::red, 0.18), AppColors::css(AppColors::errorOnDark, 0.6)));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    auto *icon = new QLabel(this);
    icon->setPixmap(
        AppIcons::pixmap(QStringLiteral("error"), AppColors::color(AppColors::errorOnDark), 20, devicePixelRatioF()));
    // Keeps the icon beside the first line when the text wraps.
    icon->setAlignment(Qt::AlignTop);
    m_text->setWordWrap(true);
    m_text->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; background: transparent; border: none;")
                              .arg(AppColors::css(AppColors::errorTextOnDark)));
    row->addWidget(icon);
    row->addWidget(m_text, 1);
    hide();
}

void ErrorBox::setText(const QString &text) {
    m_text->setText(text);
    setVisible(!text.isEmpty());
}

QString ErrorBox::text() const { return m_text->text(); }

} // namespace app

#include "moc_AuthWidgets.cpp"
