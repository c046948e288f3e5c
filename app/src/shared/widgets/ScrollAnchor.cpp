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

// Of the keyed items under `root`, the one at `at` (page coordinates), else the first one below it that starts
// above `viewBottom`.
QWidget *pick(const QWidget *root, const QWidget *page, QPoint at, int viewBottom) {
    QList<QWidget *> items;
    collect(root, items);
    QWidget *below = nullptr;
    int belowTop = INT_MAX;
    for (QWidget *item : std::as_const(items)) {
        if (item->isHidden()) continue; // never shown yet: no place of its own
        const QRect box(item->mapTo(page, QPoint(0, 0)), item->size());
        if (box.contains(at)) return item;
        if (box.bottom() >= at.y() && box.top() < viewBottom && box.top() < belowTop) {
            below = item;
            belowTop = box.top();
        }
    }
    return below;
}

// The item at `point` of the area's viewport (else the first below it in view), then the one of its own items
// there, and so on.
QList<QWidget *> pathAt(QScrollArea *area, QPoint point) {
    QList<QWidget *> path;
    QWidget *page = area ? area->widget() : nullptr;
    if (!page) return path;
    const QPoint at = page->mapFrom(area->viewport(), point);
    const int viewBottom = page->mapFrom(area->viewport(), QPoint(0, area->viewport()->height())).y();
    for (QWidget *item = pick(page, page, at, viewBottom); item; item = pick(item, page, at, viewBottom)) path << item;
    return path;
}

// The place of a list redrawn while out of view, put back when the list is shown: a hidden page is not laid out,
// and what a redraw added to it has no place yet.
class PendingPlace : public QObject {
public:
    PendingPlace(QScrollArea *area, QList<ScrollAnchor::Level> path, int value)
        : QObject(area), path(std::move(path)), value(value) {
        setObjectName(QString::fromLatin1(kName));
        area->installEventFilter(this);
    }
    static PendingPlace *of(const QScrollArea *area) {
        return area->findChild<PendingPlace *>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly);
    }

    const QList<ScrollAnchor::Level> path;
    const int value;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        auto *area = static_cast<QScrollArea *>(parent());
        if (watched == area && event->type() == QEvent::Show && area->widget() && area->widget()->isVisible()) {
            area->removeEventFilter(this);
            setParent(nullptr);
            ScrollAnchor::restore(area, path, value);
            deleteLater();
        }
        return false;
    }

private:
    static constexpr const char *kName = "scrollAnchorPending";
};

} // namespace

void ScrollAnchor::setKey(QWidget *item, const QString &key) { item->setProperty(kKeyProperty, key); }

QString ScrollAnchor::keyOf(const QWidget *item) { return item ? item->property(kKeyProperty).toString() : QString(); }

QWidget *ScrollAnchor::itemAt(QScrollArea *area, QPoint point) {
    const QList<QWidget *> path = pathAt(area, point);
    return path.isEmpty() ? nullptr : path.last();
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
    if (const PendingPlace *pending = PendingPlace::of(area)) { // redrawn again while out of view
        m_path = pending->path;
        m_value = pending->value;
        if (!m_path.isEmpty()) m_key = m_path.last().key;
        return;
    }
    m_value = area->verticalScrollBar()->value();
    QWidget *view = area->viewport();
    QPoint point = view->mapFromGlobal(QCursor::pos());
    if (!view->isVisible() || !view->rect().contains(point)) point = QPoint(0, 0);
    for (QWidget *item : pathAt(area, point)) m_path.append({keyOf(item), topIn(item, area->widget()) - m_value});
    if (!m_path.isEmpty()) m_key = m_path.last().key;
}

ScrollAnchor::~ScrollAnchor() {
    if (!m_area) return;
    QWidget *page = m_area->widget();
    if (page && !page->isVisible()) {
        if (!PendingPlace::of(m_area)) new PendingPlace(m_area, m_path, m_value);
        return;
    }
    restore(m_area, m_path, m_value);
}

void ScrollAnchor::restore(QScrollArea *area, const QList<Level> &path, int value) {
    settle(area);
    QWidget *page = area->widget();
    int target = value;
    // The innermost item found again by its keys decides; an outer one stands in for an inner one that went.
    const QWidget *root = page;
    for (const Level &level : path) {
        if (!root) break;
        QList<QWidget *> items;
        collect(root, items);
        root = nullptr;
        for (QWidget *item : std::as_const(items))
            if (keyOf(item) == level.key) {
                target = topIn(item, page) - level.offset;
                root = item;
                break;
            }
    }
    area->verticalScrollBar()->setValue(target);
}

} // namespace app
