#pragma once
// Keeps what a person looks at in a scrolling list in its place while the list is redrawn under them (a feed, a
// poll, a timer): the item under the pointer, else the first item in view, is found again by its key once the
// redraw is laid out and put back at the same height in the view. When that item went, the nearest item that stays
// holds the place instead: one beside it in its row (a grid's: the next one, else the one before it), else the first
// of those after it that is still there (then those before it, nearest first), at the height it had; only when none
// of them is left does the scroll value stay. Items are the widgets under the list's page marked with `setKey`
// (`KeyedRows` marks its rows). An item may hold items of its own (a group and its rows): the innermost one at the
// point is kept (else one of its neighbours in the group), else the item holding it.
//
//   { ScrollAnchor keep(scrollArea); redrawCards(); } // put back when `keep` goes
//
// The page is laid out at once rather than from the event loop: widgets the redraw added to a shown page are shown
// now (Qt shows them later, after a layout pass without them that shrinks the page and clamps the scroll value),
// the page's layout is activated and the scroll range follows it. The page may be another widget after the redraw.
// A list redrawn while out of view (a tab not open, a page of the shell not shown) gets its place back when it is
// shown again, from what it showed when last in view. A list at its top stays at its top (the rows that came first
// show); only a list scrolled into keeps its item in place.
//
// Before each redraw the list's rows are shown to `PressGuard`: a row the redraw moves takes no press for the
// double-click interval.
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QScrollArea;

namespace app {

class ScrollAnchor {
public:
    explicit ScrollAnchor(QScrollArea *area);
    ~ScrollAnchor();
    ScrollAnchor(const ScrollAnchor &) = delete;
    ScrollAnchor &operator=(const ScrollAnchor &) = delete;

    // The item's key, and the key of the widget it belongs to (empty: none).
    static void setKey(QWidget *item, const QString &key);
    static QString keyOf(const QWidget *item);
    static bool isKeyed(const QWidget *widget);
    // The item shown at `point` of the area's viewport, else the first one below it in view (none: nullptr); of an
    // item holding items, the one of those there.
    static QWidget *itemAt(QScrollArea *area, QPoint point);
    // The nearest scroll area `widget` is shown in (a page that a host scrolls), or nullptr.
    static QScrollArea *areaOf(QWidget *widget);
    // Lays out the area's page now: pending widgets shown, its layout activated, the scroll range updated.
    static void settle(QScrollArea *area);

    // What was captured: the innermost item's key (empty: no item).
    QString key() const { return m_key; }

    struct Place {
        QString key;
        int offset = 0; // the item's top in the view
    };
    // One level of the path: the item there, then the items that stand in for it when it went (those in its row,
    // then those after it in order, then those before it, nearest first).
    using Level = QList<Place>;
    // Lays the page out and scrolls the innermost item of `path` found again (or the first of its stand-ins that is
    // still there) back to its place in the view (none found: to `value`).
    static void restore(QScrollArea *area, const QList<Level> &path, int value);

private:
    struct Resolved;
    static Resolved resolve(const QWidget *page, const QList<Level> &path, int value);

    QPointer<QScrollArea> m_area;
    QList<Level> m_path; // the item at the point, then the one of its own items there, …
    QString m_key;
    int m_value = 0; // the scroll value
};

// Room a page lends so that the item a person looks at keeps its place when the rows around it changed by more than
// the list can scroll (the page puts one before its rows, one after them, or both): above the rows, when those above it
// shrank by more than the page is scrolled (a section at the top going); below them, when the page is scrolled to its
// end and rows moved from below it to above it. `ScrollAnchor` sizes it after each redraw (no room when the item keeps
// its place without it); the room is given back, without moving anything, as soon as it is out of view.
class ScrollSlack : public QWidget {
public:
    enum class Edge { Above, Below };
    explicit ScrollSlack(Edge edge, QWidget *parent = nullptr);
    Edge edge() const { return m_edge; }
    int room() const;
    void setRoom(int room);

private:
    void giveBackOutOfView(int value);
    Edge m_edge;
    bool m_watching = false;
};

} // namespace app
