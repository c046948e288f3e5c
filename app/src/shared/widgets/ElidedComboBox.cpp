/*
 * Paints a combo box in two steps, first the frame and then a label whose text was cut to the edit
 * field. The size policy set at construction ties the width hint to a minimum number of characters
 * rather than to the longest item. The cut text is worked out again at each paint, so a new width
 * leaves nothing stale.
 */
#include "shared/widgets/ElidedComboBox.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace app {

namespace {

constexpr int kMinimumChars = 8;

} // namespace

ElidedComboBox::ElidedComboBox(QWidget *parent) : QComboBox(parent) {
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(kMinimumChars);
    setProperty("elides", true);
}

QString ElidedComboBox::shownText() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QString text = currentIndex() < 0 ? placeholderText() : option.currentText;
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The icon shares the edit field with the text: a 120 px field with a 16 px icon leaves 120 -
    // 20 = 100.
    const int room = field.width() - (option.currentIcon.isNull() ? 0 : option.iconSize.width() + 4);
    return fontMetrics().elidedText(text, Qt::ElideRight, qMax(0, room));
}

void ElidedComboBox::paintEvent(QPaintEvent *) {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0 && !placeholderText().isEmpty())
        option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
    option.currentText = shownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace app

#include "moc_ElidedComboBox.cpp"
