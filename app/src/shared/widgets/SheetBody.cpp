#include "shared/widgets/SheetBody.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

QVBoxLayout *addScrollingBody(QVBoxLayout *outer, QWidget *owner, int spacing) {
    auto *scroll = new QScrollArea(owner);
    scroll->setObjectName(QStringLiteral("sheetFormScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The room the sheet leaves, whatever the form would like: the sheet itself never scrolls.
    scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    scroll->setStyleSheet(QStringLiteral("#sheetFormScroll, #sheetFormScroll > QWidget > QWidget { background: transparent; }"));
    auto *body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("sheetForm"));
    auto *form = new QVBoxLayout(body);
    form->setContentsMargins(0, 0, 6, 0); // a gap beside the scroll bar
    form->setSpacing(spacing);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    return form;
}

} // namespace app
