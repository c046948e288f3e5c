/*
 * Lays an icon and a word-wrapped label inside a push button and takes the button's sizes from
 * that inner layout. sizeHint() asks for the width of the label on one line, and heightForWidth()
 * lets the layout say how tall the content is at the width really given.
 */
#include "shared/widgets/WrapButton.h"

#include <QHBoxLayout>
#include <QLabel>

namespace app {

WrapButton::WrapButton(const QString &text, const QString &labelCss, QWidget *parent, QMargins padding)
    : QPushButton(parent) {
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(padding);
    row->setSpacing(6);
    m_icon = new QLabel(this);
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_icon->hide();
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    m_label = new QLabel(text, this);
    m_label->setObjectName(QStringLiteral("wrapButtonLabel"));
    // A name that holds HTML tags shows as typed instead of being formatted.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Another declaration is appended, so a non-empty labelCss has to end with a semicolon.
    m_label->setStyleSheet(labelCss + QStringLiteral(" background: transparent;"));
    row->addWidget(m_label, 1);
}

QString WrapButton::label() const { return m_label->text(); }

void WrapButton::setLeadingIcon(const QPixmap &icon) {
    m_icon->setPixmap(icon);
    m_icon->setVisible(!icon.isNull());
    updateGeometry();
}

QSize WrapButton::sizeHint() const {
    // The label on one line where the row has the room.
    m_label->ensurePolished(); // its style sheet's font
    const QMargins m = layout()->contentsMargins();
    const QFontMetrics fm(m_label->font());
    // Text 100 wide with the default padding gives 12 + 12 + 100 + 2 = 126; an icon 18 wide adds
    // 18 + 6, which makes 150.
    int width = m.left() + m.right() + fm.horizontalAdvance(m_label->text()) + 2;
    // isVisibleTo() counts the icon even before the button itself is on screen.
    if (m_icon->isVisibleTo(this)) width += m_icon->sizeHint().width() + layout()->spacing();
    return {width, heightForWidth(width)};
}

QSize WrapButton::minimumSizeHint() const {
    const QSize min = layout()->totalMinimumSize();
    // The height is the one for the preferred width, not for the smaller width returned beside it.
    return {qMin(min.width(), sizeHint().width()), heightForWidth(sizeHint().width())};
}

int WrapButton::heightForWidth(int width) const { return layout()->totalHeightForWidth(width); }

} // namespace app
