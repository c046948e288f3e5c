#include "shared/widgets/ElidedLabel.h"

#include "shared/widgets/PaintedText.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace app {

QSize ElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

QString ElidedLabel::shownText() const {
    const QRect box = contentsRect();
    return fontMetrics().elidedText(text(), Qt::ElideRight, box.width());
}

void ElidedLabel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &p, this);  // a style sheet's background and border
    p.setPen(palette().color(foregroundRole()));
    // Shortened only where it is marked as a text that may ("elides"): a note, an address, a long description.
    PaintedText::draw(p, this, contentsRect(), int(alignment()) | Qt::TextSingleLine, text(),
                      property("elides").toBool() ? PaintedText::MayShorten : PaintedText::Whole);
}

} // namespace app

#include "moc_ElidedLabel.cpp"
