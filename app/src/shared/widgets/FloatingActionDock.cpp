#include "shared/widgets/FloatingActionDock.h"

#include <QAbstractButton>
#include <QEvent>
#include <QScrollArea>
#include <QSize>
#include <QTimer>
#include <QVariantMap>

namespace app {

namespace {

const char *kDockProperty = "floatingActionDock";
const char *kBaseProperty = "floatingRoomBase"; // the content's own margins, before any room
const char *kRoomsProperty = "floatingRooms";   // the room each dock asks for

QString keyOf(const FloatingActionDock *dock) { return QString::number(quintptr(dock), 16); }

// A list of the host itself, not a scroll area inside another one (a row of chips in a card).
bool topmostUnder(const QScrollArea *list, const QWidget *host) {
    for (const QWidget *w = list->parentWidget(); w && w != host; w = w->parentWidget())
        if (qobject_cast<const QAbstractScrollArea *>(w)) return false;
    return true;
}

} // namespace

FloatingActionDock *FloatingActionDock::attach(QAbstractButton *button, QWidget *host) {
    if (FloatingActionDock *dock = of(button)) return dock;
    auto *dock = new FloatingActionDock(button, host);
    dock->update();
    return dock;
}

FloatingActionDock *FloatingActionDock::of(const QAbstractButton *button) {
    return button ? qobject_cast<FloatingActionDock *>(button->property(kDockProperty).value<QObject *>()) : nullptr;
}

FloatingActionDock::FloatingActionDock(QAbstractButton *button, QWidget *host)
    : QObject(button), m_button(button), m_host(host) {
    button->setProperty(kDockProperty, QVariant::fromValue(static_cast<QObject *>(this)));
    host->installEventFilter(this);
    button->installEventFilter(this);
}

void FloatingActionDock::setRightInset(int px) {
    if (px == m_rightInset) return;
    m_rightInset = px;
    update();
}

void FloatingActionDock::setBottomInset(int px) {
    if (px == m_bottomInset) return;
    m_bottomInset = px;
    update();
}

namespace {
// The room one dock asks of a content: its lane (width) and the room under it (height).
QSize roomAsked(const QScrollArea *list, const FloatingActionDock *dock) {
    const QWidget *content = list ? list->widget() : nullptr;
    return content ? content->property(kRoomsProperty).toMap().value(keyOf(dock)).toSize() : QSize();
}
} // namespace

int FloatingActionDock::roomOf(const QScrollArea *list) const { return qMax(0, roomAsked(list, this).height()); }

int FloatingActionDock::laneOf(const QScrollArea *list) const { return qMax(0, roomAsked(list, this).width()); }

bool FloatingActionDock::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ChildAdded:
        schedule();
        break;
    case QEvent::LayoutRequest: // the host's pages changed
        if (watched == m_host) schedule();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void FloatingActionDock::schedule() {
    if (m_pending) return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        m_pending = false;
        update();
    });
}

void FloatingActionDock::update() {
    if (!m_button || !m_host) return;
    place();
    // The lists the button floats over.
    QList<QPointer<QScrollArea>> roomed;
    const bool shown = !m_button->isHidden();
    const QRect button = m_button->geometry();
    for (QScrollArea *list : m_host->findChildren<QScrollArea *>()) {
        if (!topmostUnder(list, m_host)) continue;
        watch(list);
        if (!shown || !list->isVisibleTo(m_host)) continue;
        const QWidget *viewport = list->viewport();
        const QRect area(viewport->mapTo(m_host, QPoint(0, 0)), viewport->size());
        if (area.right() < button.left() || area.left() > button.right() || area.bottom() < button.top() ||
            area.top() > button.bottom())
            continue;
        // The lane is measured from the list's own right edge and its share taken of the list's own width, which a
        // scroll bar coming or going (as the room given changes) leaves as they are: the same lane whether the bar
        // shows or not.
        const int lane = list->mapTo(m_host, QPoint(list->width() - 1, 0)).x() - button.left() + 1 + kGap;
        if (lane * 100 <= list->width() * kLanePercent)
            giveRoom(list, 0, lane);
        else
            giveRoom(list, area.bottom() - button.top() + 1 + kGap, 0);
        roomed << list;
    }
    for (const QPointer<QScrollArea> &list : std::as_const(m_roomed))
        if (list && !roomed.contains(list)) giveRoom(list, 0, 0);
    m_roomed = roomed;
}

void FloatingActionDock::place() {
    const QSize size = m_button->sizeHint().expandedTo(m_button->minimumSize()).boundedTo(m_button->maximumSize());
    m_button->setGeometry(m_host->width() - m_rightInset - kMargin - size.width(),
                          m_host->height() - m_bottomInset - kMargin - size.height(), size.width(), size.height());
    m_button->raise();
}

// The content's right and bottom margins are its own plus the largest lane and room any dock asks for (a page may
// hold two buttons).
void FloatingActionDock::giveRoom(QScrollArea *list, int room, int lane) {
    QWidget *content = list->widget();
    if (!content) return;
    if (!content->property(kBaseProperty).isValid())
        content->setProperty(kBaseProperty, QVariant::fromValue(content->contentsMargins()));
    QVariantMap rooms = content->property(kRoomsProperty).toMap();
    if (room > 0 || lane > 0)
        rooms.insert(keyOf(this), QSize(lane, room));
    else
        rooms.remove(keyOf(this));
    content->setProperty(kRoomsProperty, rooms);
    int widest = 0, most = 0;
    for (const QVariant &r : std::as_const(rooms)) {
        widest = std::max(widest, r.toSize().width());
        most = std::max(most, r.toSize().height());
    }
    QMargins margins = content->property(kBaseProperty).value<QMargins>();
    margins.setRight(margins.right() + widest);
    margins.setBottom(margins.bottom() + most);
    if (content->contentsMargins() != margins) content->setContentsMargins(margins);
}

// A list's own changes (shown, resized, its content replaced) measure it again.
void FloatingActionDock::watch(QScrollArea *list) {
    for (QObject *o : {static_cast<QObject *>(list), static_cast<QObject *>(list->viewport())}) {
        if (m_watched.contains(o)) continue;
        m_watched.insert(o);
        o->installEventFilter(this);
        connect(o, &QObject::destroyed, this, [this, o] { m_watched.remove(o); });
    }
}

} // namespace app

#include "moc_FloatingActionDock.cpp"
