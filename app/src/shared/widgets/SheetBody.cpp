#include "shared/widgets/SheetBody.h"

#include <QEvent>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace app {

namespace {

constexpr int kScrollGap = 6; // between the form and the scroll bar beside it

QScrollArea *setUpScroll(QScrollArea *scroll) {
    scroll->setObjectName(QStringLiteral("sheetFormScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(
        QStringLiteral("#sheetFormScroll, #sheetFormScroll > QWidget > QWidget { background: transparent; }"));
    return scroll;
}

QVBoxLayout *addForm(QScrollArea *scroll, int spacing, int gap) {
    auto *body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("sheetForm"));
    auto *form = new QVBoxLayout(body);
    form->setContentsMargins(0, 0, gap, 0);
    form->setSpacing(spacing);
    scroll->setWidget(body);
    return form;
}

// As tall as its rows at its width, up to the room its sheet leaves it: the most the sheet's panel may take (its
// property "mostHeight") less what the rest of the sheet needs. Where the window leaves less than a few rows, it
// keeps those and the sheet scrolls.
class FittingScroll : public QScrollArea {
public:
    explicit FittingScroll(QWidget *owner) : QScrollArea(owner), m_owner(owner) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setFixedHeight(0);
        owner->installEventFilter(this);
    }

    void watchRows() {
        widget()->installEventFilter(this);
        // The gap beside the scroll bar only while it shows.
        connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
            if (QLayout *rows = widget() ? widget()->layout() : nullptr) {
                const QMargins m = rows->contentsMargins();
                const int gap = max > 0 ? kScrollGap : 0;
                if (m.right() != gap) rows->setContentsMargins(m.left(), m.top(), gap, m.bottom());
            }
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        const QEvent::Type type = event->type();
        // The sheet placed or resized, the most its panel may take changed (a window that grew), its rows changed.
        if ((watched == m_owner && (type == QEvent::Resize || type == QEvent::Show)) ||
            (watched == m_panel && (type == QEvent::Resize || type == QEvent::DynamicPropertyChange)) ||
            (watched == widget() && (type == QEvent::LayoutRequest || type == QEvent::Resize)))
            fit();
        return QScrollArea::eventFilter(watched, event);
    }

private:
    static constexpr int kLeast = 120; // the rows it keeps in a window too short for the sheet

    static int need(const QWidget *w, int width) {
        return w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
    }

    void fit() {
        QWidget *rows = widget();
        if (!rows || m_fitting) return;
        const QScopedValueRollback<bool> fitting(m_fitting, true);
        if (!m_panel)
            for (QWidget *a = m_owner->parentWidget(); a; a = a->parentWidget())
                if (a->property("mostHeight").isValid()) {
                    m_panel = a;
                    a->installEventFilter(this);
                    break;
                }
        const int rowsNeed = need(rows, viewport()->width()) + 2 * frameWidth();
        int room = rowsNeed;
        if (m_panel) {
            const QMargins m = m_panel->contentsMargins();
            const int most = m_panel->property("mostHeight").toInt() - m.top() - m.bottom();
            // The sheet's need holds this at the height it has now.
            const int rest = need(m_owner, m_owner->width()) - minimumHeight();
            room = most - rest;
        }
        const int h = qMax(qMin(rowsNeed, kLeast), qMin(rowsNeed, room));
        if (minimumHeight() != h || maximumHeight() != h) setFixedHeight(h);
    }

    QWidget *m_owner;
    QWidget *m_panel = nullptr;
    bool m_fitting = false;
};

} // namespace

QVBoxLayout *addScrollingBody(QVBoxLayout *outer, QWidget *owner, int spacing) {
    auto *scroll = setUpScroll(new QScrollArea(owner));
    // The room the sheet leaves, whatever the form would like: the sheet itself never scrolls.
    scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    QVBoxLayout *form = addForm(scroll, spacing, kScrollGap);
    outer->addWidget(scroll, 1);
    return form;
}

QVBoxLayout *addFittingBody(QVBoxLayout *outer, QWidget *owner, int spacing) {
    auto *scroll = new FittingScroll(owner);
    setUpScroll(scroll);
    QVBoxLayout *form = addForm(scroll, spacing, 0);
    scroll->watchRows();
    outer->addWidget(scroll);
    return form;
}

} // namespace app
