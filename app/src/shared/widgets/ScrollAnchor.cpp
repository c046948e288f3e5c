#include "shared/widgets/ScrollAnchor.h"

#include "shared/widgets/PressGuard.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QHash>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariant>
#include <algorithm>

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

// How many neighbours of an item are kept as its stand-ins.
constexpr qsizetype kStandIns = 48;

struct Placed {
    QWidget *item;
    QRect box; // in page coordinates
};

// The shown keyed items under `root` with their boxes in the page, in reading order: top to bottom, the items of a
// row (a grid's) left to right.
QList<Placed> placedUnder(const QWidget *root, const QWidget *page) {
    QList<QWidget *> items;
    collect(root, items);
    QList<Placed> out;
    for (QWidget *item : std::as_const(items))
        if (!item->isHidden()) // never shown yet: no place of its own
            out.append({item, QRect(item->mapTo(page, QPoint(0, 0)), item->size())});
    std::stable_sort(out.begin(), out.end(), [](const Placed &x, const Placed &y) {
        return x.box.top() != y.box.top() ? x.box.top() < y.box.top() : x.box.left() < y.box.left();
    });
    return out;
}

// Of the items, the one at `at` (page coordinates), else the first one below it that starts above `viewBottom`
// (-1: none).
qsizetype pick(const QList<Placed> &items, QPoint at, int viewBottom) {
    qsizetype below = -1;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QRect &box = items[i].box;
        if (box.contains(at)) return i;
        if (below < 0 && box.bottom() >= at.y() && box.top() < viewBottom) below = i;
    }
    return below;
}

// The item at `point` of the area's viewport (else the first below it in view), then the one of its own items
// there, and so on; each with the neighbours that stand in for it, their tops in the view at scroll `value`.
QList<ScrollAnchor::Level> pathAt(QScrollArea *area, QPoint point, int value, QList<QWidget *> *items = nullptr) {
    QList<ScrollAnchor::Level> path;
    QWidget *page = area ? area->widget() : nullptr;
    if (!page) return path;
    const QPoint at = page->mapFrom(area->viewport(), point);
    const int viewBottom = page->mapFrom(area->viewport(), QPoint(0, area->viewport()->height())).y();
    const QWidget *root = page;
    while (root) {
        const QList<Placed> placed = placedUnder(root, page);
        const qsizetype i = pick(placed, at, viewBottom);
        if (i < 0) break;
        ScrollAnchor::Level level;
        const auto add = [&](qsizetype j) {
            level.append({ScrollAnchor::keyOf(placed[j].item), placed[j].box.top() - value});
        };
        add(i);
        // The items beside it in its row first (a grid's cards: the next one takes its place when it goes, and the
        // row stays where it is), after it, then before it; then the others.
        const int row = placed[i].box.top();
        qsizetype after = i + 1, before = i - 1;
        for (; after < placed.size() && placed[after].box.top() == row && level.size() <= kStandIns; ++after)
            add(after);
        for (; before >= 0 && placed[before].box.top() == row && level.size() <= kStandIns; --before) add(before);
        for (; after < placed.size() && level.size() <= kStandIns; ++after) add(after);
        for (; before >= 0 && level.size() <= kStandIns; --before) add(before);
        path.append(level);
        if (items) items->append(placed[i].item);
        root = placed[i].item;
    }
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

void ScrollAnchor::setKey(QWidget *item, const QString &key) {
    PressGuard::install();
    item->setProperty(kKeyProperty, key);
}

bool ScrollAnchor::isKeyed(const QWidget *widget) { return widget && widget->property(kKeyProperty).isValid(); }

QString ScrollAnchor::keyOf(const QWidget *item) { return item ? item->property(kKeyProperty).toString() : QString(); }

QWidget *ScrollAnchor::itemAt(QScrollArea *area, QPoint point) {
    QList<QWidget *> items;
    pathAt(area, point, 0, &items);
    return items.isEmpty() ? nullptr : items.last();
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
    // A row hidden or removed inside a widget of the page (a section of a view) re-lays that widget only from the
    // event loop, and the page learns its new height only then: those layouts now.
    // Each level's layout asks its parent's from the event loop again: one round a level.
    for (int level = 0; level < 12; ++level) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (QLayout *layout = page->layout()) layout->activate();
    QEvent request(QEvent::LayoutRequest); // the scroll area sizes its page and its range
    QCoreApplication::sendEvent(area, &request);
}

ScrollAnchor::ScrollAnchor(QScrollArea *area) : m_area(area) {
    if (!area || !area->widget()) return;
    PressGuard::remember(area);
    if (const PendingPlace *pending = PendingPlace::of(area)) { // redrawn again while out of view
        m_path = pending->path;
        m_value = pending->value;
        if (!m_path.isEmpty()) m_key = m_path.last().first().key;
        return;
    }
    m_value = area->verticalScrollBar()->value();
    QWidget *view = area->viewport();
    QPoint point = view->mapFromGlobal(QCursor::pos());
    if (!view->isVisible() || !view->rect().contains(point)) point = QPoint(0, 0);
    m_path = pathAt(area, point, m_value);
    if (!m_path.isEmpty()) m_key = m_path.last().first().key;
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

struct ScrollAnchor::Resolved {
    int target;
    const QWidget *item = nullptr; // the item that decided it (none: the scroll value stays)
};

ScrollAnchor::Resolved ScrollAnchor::resolve(const QWidget *page, const QList<Level> &path, int value) {
    Resolved out{value};
    // The innermost item found again decides. An item that went is stood in for by the first of its neighbours
    // still there (the levels below it were its own), and an outer item by none of them stands in for an inner one.
    const QWidget *root = page;
    for (const Level &level : path) {
        if (!root) break;
        QList<QWidget *> items;
        collect(root, items);
        QHash<QString, QWidget *> byKey;
        for (QWidget *item : std::as_const(items))
            if (!item->isHidden() && !byKey.contains(keyOf(item))) byKey.insert(keyOf(item), item);
        root = nullptr;
        for (qsizetype i = 0; i < level.size(); ++i) {
            QWidget *item = byKey.value(level[i].key);
            if (!item) continue;
            out = {topIn(item, page) - level[i].offset, item};
            if (i == 0) root = item;
            break;
        }
    }
    return out;
}

namespace {

ScrollSlack *slackOf(const QWidget *page, ScrollSlack::Edge edge) {
    for (QWidget *w : page->findChildren<QWidget *>(QStringLiteral("scrollSlack"))) // (no meta-object of its own)
        if (auto *s = dynamic_cast<ScrollSlack *>(w); s && s->edge() == edge && !s->property("discarded").toBool())
            return s;
    return nullptr;
}

} // namespace

void ScrollAnchor::restore(QScrollArea *area, const QList<Level> &path, int value) {
    settle(area);
    QWidget *page = area->widget();
    ScrollSlack *above = slackOf(page, ScrollSlack::Edge::Above);
    ScrollSlack *below = slackOf(page, ScrollSlack::Edge::Below);
    bool lent = false; // for an earlier redraw: given back unless still needed
    for (ScrollSlack *slack : {above, below})
        if (slack && slack->room() > 0) {
            slack->setRoom(0);
            lent = true;
        }
    if (lent) settle(area);
    // At its top the list stays there and shows its first rows (the newest of a newest-first list); only a list
    // scrolled into keeps the item in view in its place.
    if (value <= 0) {
        area->verticalScrollBar()->setValue(0);
        return;
    }
    Resolved resolved = resolve(page, path, value);
    if (above && resolved.target < 0 && resolved.item) {
        above->setRoom(-resolved.target);
        settle(area);
        resolved = resolve(page, path, value);
    }
    const int end = area->verticalScrollBar()->maximum();
    if (below && resolved.target > end && resolved.item) {
        below->setRoom(resolved.target - end);
        settle(area);
        resolved = resolve(page, path, value);
    }
    area->verticalScrollBar()->setValue(resolved.target);
}

// Hidden while it lends no room, so that its layout gives it no spacing either.
ScrollSlack::ScrollSlack(Edge edge, QWidget *parent) : QWidget(parent), m_edge(edge) {
    setObjectName(QStringLiteral("scrollSlack"));
    setFixedHeight(0);
    hide();
}

int ScrollSlack::room() const { return isHidden() ? 0 : height(); }

void ScrollSlack::setRoom(int room) {
    room = std::max(0, room);
    if (room == this->room()) return;
    setFixedHeight(room);
    setVisible(room > 0);
    if (room == 0 || m_watching) return;
    if (QScrollArea *area = ScrollAnchor::areaOf(this)) {
        m_watching = true;
        connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this,
                [this](int value) { giveBackOutOfView(value); });
    }
}

void ScrollSlack::giveBackOutOfView(int value) {
    QScrollArea *area = ScrollAnchor::areaOf(this);
    QWidget *page = area ? area->widget() : nullptr;
    if (!page || room() == 0 || !isVisible()) return;
    const int top = topIn(this, page);
    if (m_edge == Edge::Below) {
        if (top < value + area->viewport()->height()) return; // still (partly) in view
        setRoom(0);
        ScrollAnchor::settle(area);
        return;
    }
    if (top + height() > value) return; // still (partly) in view
    // What the page loses above the view, measured on what follows (the room and its spacing).
    QWidget *next = nullptr;
    if (QLayout *layout = parentWidget() ? parentWidget()->layout() : nullptr)
        for (int i = layout->indexOf(this) + 1; i < layout->count() && !next; ++i)
            if (QWidget *w = layout->itemAt(i)->widget(); w && !w->isHidden()) next = w;
    const int before = next ? topIn(next, page) : 0;
    const int room = height();
    setRoom(0);
    ScrollAnchor::settle(area);
    area->verticalScrollBar()->setValue(value - (next ? before - topIn(next, page) : room));
}

} // namespace app
