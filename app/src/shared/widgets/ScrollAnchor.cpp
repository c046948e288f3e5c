#include "shared/widgets/ScrollAnchor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariant>
#include <climits>

namespace app {

namespace {

const char *const kKeyProperty = "anchorKey";

// Rows on their way out: marked by a redraw, or hidden on purpose.
bool leaving(const QWidget *w) {
    return w->property("discarded").toBool() || (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide));
}

// The keyed items under `root`, in order; a keyed item's own children are not searched.
void collect(const QWidget *root, QList<QWidget *> &out) {
    for (QObject *child : root->children()) {
        if (!child->isWidgetType()) continue;
        auto *w = static_cast<QWidget *>(child);
        if (w->isWindow() || leaving(w)) continue;
        if (w->property(kKeyProperty).isValid())
            out << w;
        else
            collect(w, out);
    }
}

// Qt shows a widget added to the layout of a shown widget from the event loop (and lays it out only then); the
// same, now.
void showPending(QWidget *root) {
    for (QObject *child : root->children()) {
        if (!child->isWidgetType()) continue;
        auto *w = static_cast<QWidget *>(child);
        if (w->isWindow()) continue;
        if (w->isHidden() && !w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->testAttribute(Qt::WA_LaidOut))
            w->show();
        if (!w->isHidden()) showPending(w);
    }
}

int topIn(const QWidget *item, const QWidget *page) { return item->mapTo(page, QPoint(0, 0)).y(); }

} // namespace

void ScrollAnchor::setKey(QWidget *item, const QString &key) { item->setProperty(kKeyProperty, key); }

QString ScrollAnchor::keyOf(const QWidget *item) { return item ? item->property(kKeyProperty).toString() : QString(); }

QWidget *ScrollAnchor::itemAt(QScrollArea *area, QPoint point) {
    QWidget *page = area ? area->widget() : nullptr;
    if (!page) return nullptr;
    const QPoint at = page->mapFrom(area->viewport(), point);
    const int viewBottom = page->mapFrom(area->viewport(), QPoint(0, area->viewport()->height())).y();
    QList<QWidget *> items;
    collect(page, items);
    QWidget *below = nullptr;
    int belowTop = INT_MAX;
    for (QWidget *item : std::as_const(items)) {
        const QRect box(item->mapTo(page, QPoint(0, 0)), item->size());
        if (box.contains(at)) return item;
        if (box.bottom() >= at.y() && box.top() < viewBottom && box.top() < belowTop) {
            below = item;
            belowTop = box.top();
        }
    }
    return below;
}

QScrollArea *ScrollAnchor::areaOf(QWidget *widget) {
    for (QWidget *p = widget ? widget->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(p)) return area;
    return nullptr;
}

void ScrollAnchor::settle(QScrollArea *area) {
    QWidget *page = area ? area->widget() : nullptr;
    // A page out of view is laid out when it is shown, with every widget it has by then.
    if (!page || !page->isVisible()) return;
    showPending(page);
    if (QLayout *layout = page->layout()) layout->activate();
    QEvent request(QEvent::LayoutRequest); // the scroll area sizes its page and its range
    QCoreApplication::sendEvent(area, &request);
}

ScrollAnchor::ScrollAnchor(QScrollArea *area) : m_area(area) {
    if (!area || !area->widget()) return;
    m_value = area->verticalScrollBar()->value();
    QWidget *view = area->viewport();
    QPoint point = view->mapFromGlobal(QCursor::pos());
    if (!view->isVisible() || !view->rect().contains(point)) point = QPoint(0, 0);
    if (QWidget *item = itemAt(area, point)) {
        m_key = keyOf(item);
        m_offset = topIn(item, area->widget()) - m_value;
    }
}

ScrollAnchor::~ScrollAnchor() {
    if (!m_area) return;
    settle(m_area);
    QWidget *page = m_area->widget();
    int target = m_value;
    if (page && !m_key.isEmpty()) {
        QList<QWidget *> items;
        collect(page, items);
        for (QWidget *item : std::as_const(items))
            if (keyOf(item) == m_key) {
                target = topIn(item, page) - m_offset;
                break;
            }
    }
    m_area->verticalScrollBar()->setValue(target);
}

} // namespace app
