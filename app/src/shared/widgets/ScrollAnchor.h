#pragma once
// Keeps what a person looks at in a scrolling list in its place while the list is redrawn under them (a feed, a
// poll, a timer): the item under the pointer, else the first item in view, is found again by its key once the
// redraw is laid out and put back at the same height in the view; when it is gone the scroll value stays. Items
// are the widgets under the list's page marked with `setKey` (`KeyedRows` marks its rows). An item may hold items
// of its own (a group and its rows): the innermost one at the point is kept, else the item holding it.
//
//   { ScrollAnchor keep(scrollArea); redrawCards(); } // put back when `keep` goes
//
// The page is laid out at once rather than from the event loop: widgets the redraw added to a shown page are shown
// now (Qt shows them later, after a layout pass without them that shrinks the page and clamps the scroll value),
// the page's layout is activated and the scroll range follows it. The page may be another widget after the redraw.
// A list redrawn while out of view (a tab not open, a page of the shell not shown) gets its place back when it is
// shown again, from what it showed when last in view.
#include <QList>
#include <QPointer>
#include <QString>

class QScrollArea;
class QWidget;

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
    // The item shown at `point` of the area's viewport, else the first one below it in view (none: nullptr); of an
    // item holding items, the one of those there.
    static QWidget *itemAt(QScrollArea *area, QPoint point);
    // The nearest scroll area `widget` is shown in (a page that a host scrolls), or nullptr.
    static QScrollArea *areaOf(QWidget *widget);
    // Lays out the area's page now: pending widgets shown, its layout activated, the scroll range updated.
    static void settle(QScrollArea *area);

    // What was captured: the innermost item's key (empty: no item).
    QString key() const { return m_key; }

    struct Level {
        QString key;
        int offset = 0; // the item's top in the view
    };
    // Lays the page out and scrolls the innermost item of `path` found again back to its place in the view (none
    // found: to `value`).
    static void restore(QScrollArea *area, const QList<Level> &path, int value);

private:
    QPointer<QScrollArea> m_area;
    QList<Level> m_path; // the item at the point, then the one of its own items there, …
    QString m_key;
    int m_value = 0; // the scroll value
};

} // namespace app
