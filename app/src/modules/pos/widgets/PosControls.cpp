/*
 * Small building blocks for forms, badges and chips, each of which sets its own look from the
 * theme. The form field pairs an input with a validator and an error line, and checks its text
 * only when its owner asks. The two free functions return styled widgets that belong to the parent
 * passed in, leaving callers to place them and attach behaviour.
 */
#include "modules/pos/widgets/PosControls.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "platform/ui/PressKind.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace app::pos {

QtyButton::QtyButton(QString icon, QColor color, std::function<void()> action, QWidget *parent)
    : TapArea(parent), m_icon(std::move(icon)), m_color(std::move(color)) {
    setObjectName(QStringLiteral("qtyButton"));
    setAccessibleName(m_icon);
    setFixedSize(28, 28);
    platform::ui::setCounts(this);
    onTap = std::move(action);
}

// The background is the icon's colour at 12% opacity. The 18 px icon sits 5 px from each edge of
// the 28 px button (5 + 18 + 5), so a change of the fixed size needs new numbers here.
void QtyButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor tint = m_color;
    tint.setAlphaF(0.12);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawRoundedRect(QRectF(rect()), 8, 8);
    p.drawPixmap(QRect(5, 5, 18, 18), AppIcons::pixmap(m_icon, m_color, 18, devicePixelRatioF()));
}

StockBadge::StockBadge(const QString &text, QColor textColor, QColor background, QWidget *parent)
    : QLabel(text, parent) {
    setObjectName(QStringLiteral("stockBadge"));
    setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 6px; padding: 1px 6px;"
                                 " font-size: 10px; font-weight: 800; }")
                      .arg(AppColors::css(textColor), AppColors::css(background)));
}

FormField::FormField(const QString &label, const QString &icon, QColor accent, Validator validator, QWidget *parent)
    : QFrame(parent), m_validator(std::move(validator)) {
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    auto *title = new QLabel(label, this);
    AppTheme::setRole(title, AppTheme::Role::InputLabel);
    col->addWidget(title);
    m_edit = new QLineEdit(this);
    m_edit->setAccessibleName(label);
    m_edit->addAction(AppIcons::icon(icon, accent, 20), QLineEdit::LeadingPosition);
    m_edit->setStyleSheet(QStringLiteral("QLineEdit:focus { border: 2px solid %1; }").arg(AppColors::css(accent)));
    col->addWidget(m_edit);
    m_error = new QLabel(this);
    m_error->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::css(AppColors::red)));
    m_error->hide();
    col->addWidget(m_error);
}

QString FormField::text() const { return m_edit->text(); }

// The validator returns a message, and an empty one means valid; without a validator any text
// passes. The error line and the input's error look change only here, so they stay while the
// person types until the next call.
bool FormField::validate() {
    const QString message = m_validator ? m_validator(m_edit->text()) : QString();
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
    AppTheme::setError(m_edit, !message.isEmpty());
    return message.isEmpty();
}

// Uses `isVisible`, so it returns nothing while the field is not on screen, even after a failed
// `validate`.
QString FormField::errorText() const { return m_error->isVisible() ? m_error->text() : QString(); }

// The style is made of plain declarations without a selector, which lets callers append more of
// them to `styleSheet()`.
QLabel *textLabel(const QString &text, int px, int weight, const QColor &color, QWidget *parent, bool wrap) {
    auto *label = new QLabel(text, parent);
    label->setWordWrap(wrap);
    label->setStyleSheet(
        QStringLiteral("color: %1; font-size: %2px; font-weight: %3;").arg(AppColors::css(color)).arg(px).arg(weight));
    return label;
}

cashbook::ChoicePill *chip(const QString &label, QColor color, QWidget *parent) {
    cashbook::PillLook look;
    look.fill = color;
    look.border = color;
    look.text = AppColors::color(AppColors::white);
    look.idleFill = AppColors::color(AppColors::white);
    look.idleBorder = AppColors::color(AppColors::line);
    look.idleText = AppColors::color(AppColors::deepNavy);
    look.radius = 18;
    look.height = 34;
    auto *pill = new cashbook::ChoicePill(label, look, parent);
    // Keeps the pill at its own size, so a layout does not stretch it.
    pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return pill;
}

} // namespace app::pos

#include "moc_PosControls.cpp"
