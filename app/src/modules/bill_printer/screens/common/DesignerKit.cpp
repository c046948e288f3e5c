/*
 * Makes the small styled controls and two row widgets that hold a value. The rows report a change
 * through onChange, while their setValue() changes what is shown without calling it, so a page can
 * write its state back freely. SliderRow works in whole steps: show() turns a value into the
 * nearest step, and valueAt() turns a step back into a value when the knob moves.
 */
#include "modules/bill_printer/screens/common/DesignerKit.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/utils/DecimalText.h"
#include "platform/ui/Tap.h"
#include "platform/ui/WrittenText.h"
#include "shared/widgets/ToggleSwitch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace app::bill_printer {

namespace {
using AppColors::css;
namespace P = AppColors::printing;
} // namespace

QPushButton *choiceChip(const QString &label, QWidget *parent) {
    auto *chip = platform::ui::writtenButton(label, parent);
    chip->setCursor(Qt::PointingHandCursor);
    // Starts unselected, where the accent is not used. The chip does not remember an accent, so
    // whoever selects it passes the colour each time.
    setChipSelected(chip, false, AppColors::deepNavy);
    return chip;
}

void setChipSelected(QPushButton *chip, bool selected, QRgb accent) {
    // The property and the style sheet are set together, so what the property says matches what is
    // drawn.
    chip->setProperty("selected", selected);
    chip->setStyleSheet(
        selected
            ? QStringLiteral("QPushButton { background: %1; color: white; font-weight: bold; border: 1.5px solid %1;"
                             " border-radius: 16px; padding: 4px 14px; min-height: 24px; font-size: 13px; }")
                  .arg(css(accent))
            : QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 16px;"
                             " padding: 4px 14px; min-height: 24px; font-size: 13px; font-weight: normal; }")
                  .arg(css(P::chipGrey), css(P::chipText), css(P::chipEdge)));
}

QLabel *fieldLabel(const QString &text, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(css(AppColors::mutedGrey)));
    return l;
}

QLabel *sectionLabel(const QString &text, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; font-weight: bold; padding-top: 6px;")
                         .arg(css(AppColors::deepNavy)));
    return l;
}

QLabel *noteBox(const QString &text, QRgb background, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 10px; font-size: 12px;")
                         .arg(css(background), css(AppColors::deepNavy)));
    return l;
}

// Members are initialised in the order of their declaration, so m_options is already filled when
// m_steps reads it; the parameter has been moved from by then. A range of 8 to 14 gives 6 steps, 0
// to 500 is cut to 100, and 0 to 0.4 rounds to 0 and is raised to 1, which keeps the division in
// valueAt() valid.
SliderRow::SliderRow(Options options, double value, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)),
      m_steps(std::clamp(int(roundHalfAway(m_options.max - m_options.min)), 1, 100)), m_value(value) {
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 4, 0, 4);
    col->setSpacing(4);
    auto *top = new QHBoxLayout;
    auto *label = new QLabel(m_options.label, this);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(css(AppColors::deepNavy)));
    top->addWidget(label, 1);
    m_badge = new QLabel(this);
    m_badge->setObjectName(QStringLiteral("sliderBadge"));
    m_badge->setStyleSheet(QStringLiteral("background: %1; color: white; font-weight: bold; font-size: 12px;"
                                          " border-radius: 10px; padding: 2px 10px;")
                               .arg(css(m_options.accent)));
    top->addWidget(m_badge);
    col->addLayout(top);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setRange(0, m_steps);
    m_slider->setStyleSheet(
        QStringLiteral(
            "QSlider::groove:horizontal { height: 6px; border-radius: 3px; background: %1; }"
            "QSlider::sub-page:horizontal { height: 6px; border-radius: 3px; background: %2; }"
            "QSlider::handle:horizontal { width: 18px; margin: -6px 0; border-radius: 9px; background: %2; }")
            .arg(css(P::chipEdge), css(m_options.accent)));
    col->addWidget(m_slider);
    if (!m_options.hint.isEmpty()) {
        auto *hint = new QLabel(m_options.hint, this);
        hint->setWordWrap(true);
        hint->setStyleSheet(
            QStringLiteral("color: %1; font-size: 11px; font-style: italic;").arg(css(AppColors::mutedGrey)));
        col->addWidget(hint);
    }
    // The badge and the slider must both exist by now, since show() writes to both.
    show(value);
    // Runs when the knob moves. The step's value replaces m_value before the badge is written and
    // the handler called, so both see the new one.
    connect(m_slider, &QSlider::valueChanged, this, [this](int position) {
        m_value = valueAt(position);
        m_badge->setText(badgeText());
        if (onChange) onChange(m_value);
    });
}

// With 8 to 14 in 6 steps, position 3 gives 8 + 3 * 6 / 6 = 11. With 0 to 250 cut to 100 steps,
// position 1 gives 2.5, which a whole slider turns into 3.
double SliderRow::valueAt(int position) const {
    const double v = m_options.min + position * (m_options.max - m_options.min) / m_steps;
    return m_options.whole ? roundHalfAway(v) : v;
}

// Uses the stored value, not the knob's position. After setValue(20) on a range of 8 to 14 the
// knob stands at 14 while the badge and value() still say 20.
QString SliderRow::badgeText() const { return roundedDecimalText(m_value, 0) + m_options.suffix; }

void SliderRow::setValue(double value) {
    // Stored before show(), because the badge text is made from m_value and not from the argument.
    m_value = value;
    show(value);
}

void SliderRow::show(double value) {
    // A value that is not finite goes to the minimum, since clamping would let a NaN through to
    // the conversion to int. The maximum must lie above the minimum, as the next step divides by
    // their difference.
    const double clamped = std::clamp(std::isfinite(value) ? value : m_options.min, m_options.min, m_options.max);
    // Without the blocker the slider's signal would put the step's value into m_value and call
    // onChange. For 10.4 on a range of 8 to 14 the knob goes to step 2, and m_value would become
    // 10.
    const QSignalBlocker block(m_slider);
    m_slider->setValue(int(roundHalfAway((clamped - m_options.min) / (m_options.max - m_options.min) * m_steps)));
    m_badge->setText(badgeText());
}

SwitchRow::SwitchRow(const QString &label, bool value, QWidget *parent, const QString &icon, const QString &badge)
    : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(10);
    if (!icon.isEmpty()) {
        auto *pic = new QLabel(this);
        pic->setPixmap(AppIcons::pixmap(icon, AppColors::color(AppColors::deepNavy), 18));
        row->addWidget(pic);
    }
    auto *text = new QLabel(label, this);
    text->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(css(AppColors::deepNavy)));
    row->addWidget(text);
    if (!badge.isEmpty()) {
        auto *mark = new QLabel(badge, this);
        mark->setObjectName(QStringLiteral("switchBadge"));
        mark->setStyleSheet(QStringLiteral("background: %1; color: %2; font-size: 10px; font-weight: bold;"
                                           " border-radius: 6px; padding: 1px 6px;")
                                .arg(css(P::sepayInfo), css(P::taken)));
        row->addWidget(mark);
    }
    row->addStretch(1);
    m_switch = new ToggleSwitch(AppColors::color(AppColors::deepNavy), this);
    m_switch->setChecked(value);
    row->addWidget(m_switch);
    // A click on the switch and a tap on the row both end in this signal, so onChange is called
    // from one place. It is connected after the first setChecked(), which therefore reports
    // nothing.
    connect(m_switch, &QAbstractButton::toggled, this, [this](bool on) {
        if (onChange) onChange(on);
    });
    // A tap anywhere on the row flips the switch.
    platform::ui::Tap::on(this, [this] { m_switch->toggle(); });
}

void SwitchRow::setValue(bool value) {
    if (value == m_switch->isChecked()) return;
    // Keeps onChange quiet, so a handler that saves a state and has it written back here does not
    // start another round.
    const QSignalBlocker block(m_switch);
    m_switch->setChecked(value); // the thumb follows the state, signals blocked or not
}

bool SwitchRow::value() const { return m_switch->isChecked(); }

} // namespace app::bill_printer

#include "moc_DesignerKit.cpp"
