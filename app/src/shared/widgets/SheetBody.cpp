#include "shared/widgets/SheetBody.h"

#include <QEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace app {

namespace {

QScrollArea *styledScroll(QScrollArea *scroll) {
    scroll->setObjectName(QStringLiteral("sheetFormScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("#sheetFormScroll, #sheetFormScroll > QWidget > QWidget { background: transparent; }"));
    return scroll;
}

QVBoxLayout *formIn(QScrollArea *scroll, int spacing) {
    auto *body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("sheetForm"));
    auto *form = new QVBoxLayout(body);
    form->setContentsMargins(0, 0, 6, 0); // a gap beside the scroll bar
    form->setSpacing(spacing);
    scroll->setWidget(body);
    return form;
}

// Asks for its content's whole height at its width; its layout may give it less (down to a scroll area's minimum),
// and then it scrolls.
class FittingScroll : public QScrollArea {
public:
    explicit FittingScroll(QWidget *parent) : QScrollArea(parent) {}

    void setWidget(QWidget *body) {
        QScrollArea::setWidget(body);
        body->installEventFilter(this);
    }

    QSize sizeHint() const override {
        QSize size = QScrollArea::sizeHint();
        if (const QWidget *body = widget()) {
            const QMargins m = contentsMargins();
            const int width = testAttribute(Qt::WA_Resized) ? contentsRect().width() : body->sizeHint().width();
            const int whole = body->hasHeightForWidth() ? body->heightForWidth(width) : body->sizeHint().height();
            size.setHeight(whole + m.top() + m.bottom());
        }
        return size;
    }

    QSize minimumSizeHint() const override {
        QSize size = QScrollArea::minimumSizeHint();
        if (const QWidget *body = widget()) {
            const QMargins m = contentsMargins();
            // Its rows' own minimum width beside the scroll bar it shows when it scrolls: they are never squeezed.
            size.setWidth(qMax(size.width(), body->minimumSizeHint().width() + verticalScrollBar()->sizeHint().width() +
                                                 m.left() + m.right()));
        }
        return size;
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QScrollArea::resizeEvent(event);
        if (event->size().width() != event->oldSize().width()) updateGeometry(); // its rows wrap otherwise
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        // Rows that come, go or grow change the height it asks for.
        if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

} // namespace

QVBoxLayout *addScrollingBody(QVBoxLayout *outer, QWidget *owner, int spacing) {
    QScrollArea *scroll = styledScroll(new QScrollArea(owner));
    // The room the sheet leaves, whatever the form would like: the sheet itself never scrolls.
    scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    QVBoxLayout *form = formIn(scroll, spacing);
    outer->addWidget(scroll, 1);
    return form;
}

QVBoxLayout *addFittingBody(QVBoxLayout *outer, QWidget *owner, int spacing) {
    auto *scroll = new FittingScroll(owner);
    styledScroll(scroll);
    auto *body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("sheetForm"));
    auto *form = new QVBoxLayout(body);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(spacing);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    return form;
}

} // namespace app
