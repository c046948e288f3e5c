/*
 * Draws its own wrapped hint where QLineEdit would draw a placeholder, and makes the field's
 * height follow the hint's lines. textArea() is the base of both: paintEvent() draws in it, and
 * heightForWidth() takes from it the width lost to frame and icons. A new hint or an unfitting
 * size calls updateGeometry(), so that the layout asks for the height again.
 */
#include "shared/widgets/HintField.h"

#include "shared/widgets/PaintedText.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>

#include <algorithm>

namespace app {

namespace {

constexpr int kTextMargin = 2; // QLineEdit's own gap between its contents box and its text

} // namespace

HintField::HintField(const QString &hint, QWidget *parent) : QLineEdit(parent), m_hint(hint) {
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The hint is never set as the placeholder, so assistive tools get it as the name.
    setAccessibleName(hint);
}

void HintField::setHint(const QString &hint) {
    if (hint == m_hint) return;
    m_hint = hint;
    setAccessibleName(hint);
    updateGeometry();
    update();
}

QRect HintField::textArea() const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &option, this).marginsRemoved(textMargins());
    // The action icons stand at the field's sides.
    for (QToolButton *icon : findChildren<QToolButton *>(Qt::FindDirectChildrenOnly)) {
        if (icon->isHidden() || icon->width() <= 0) continue;
        const QRect at = icon->geometry();
        // The icon's centre decides which side it narrows, and the max and min keep the innermost
        // edge when several icons share a side.
        if (at.center().x() < width() / 2)
            area.setLeft(std::max(area.left(), at.right() + 1 + kTextMargin));
        else
            area.setRight(std::min(area.right(), at.left() - 1 - kTextMargin));
    }
    return area.adjusted(kTextMargin, 0, -kTextMargin, 0);
}

int HintField::hintHeight(int width) const {
    if (m_hint.isEmpty() || width <= 0) return fontMetrics().height();
    // The very tall rectangle leaves the height to the wrapping alone.
    return fontMetrics().boundingRect(QRect(0, 0, width, 100000), Qt::AlignLeft | Qt::TextWordWrap, m_hint).height();
}

int HintField::heightForWidth(int width) const {
    // The text area keeps the insets it has at the present size.
    const int base = QLineEdit::sizeHint().height();
    // A 200 px field with a 170 px text area has insets of 30, so a width of 150 wraps the hint at
    // 120.
    const int insets = this->width() - textArea().width();
    const int lines = hintHeight(width - insets);
    // The base height already holds one line, so only the rest is added: a 32 px hint in a 16 px
    // font adds 16.
    return base + std::max(0, lines - fontMetrics().height());
}

QSize HintField::sizeHint() const {
    QSize s = QLineEdit::sizeHint();
    if (width() > 0) s.setHeight(heightForWidth(width()));
    return s;
}

QSize HintField::minimumSizeHint() const {
    QSize s = QLineEdit::minimumSizeHint();
    if (width() > 0) s.setHeight(heightForWidth(width()));
    return s;
}

void HintField::resizeEvent(QResizeEvent *event) {
    QLineEdit::resizeEvent(event);
    // Asks for a new layout only when the height is off, so a field that already fits does not set
    // off another round.
    if (height() != heightForWidth(width())) updateGeometry();
}

void HintField::paintEvent(QPaintEvent *event) {
    QLineEdit::paintEvent(event);
    if (!text().isEmpty() || m_hint.isEmpty()) return;
    QPainter p(this);
    p.setPen(palette().color(QPalette::PlaceholderText));
    PaintedText::draw(p, this, textArea(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, m_hint);
}

} // namespace app

#include "moc_HintField.cpp"
