#pragma once
// A floating action button over a page. The dock keeps it at the bottom-right corner of its host, above the host's
// other children, and gives every list it floats over (a scroll area of the host that reaches under the button)
// room so that no row rests under it: a lane at the list's right, from the button's left edge to the list's right
// edge and a gap, where that takes little of the list's width (a wide list: no row ever lies under the button);
// else room under its content, from the button's top to the list's bottom edge and a gap, so the list's end always
// scrolls clear of the button and rows pass under it only as they scroll. A hidden button gives the room back.
//
//   m_add = new QPushButton(QStringLiteral("Thêm"), this);
//   FloatingActionDock::attach(m_add, this);
//   FloatingActionDock::of(m_add)->setRightInset(panelWidth); // a side panel the button keeps clear of
//
// The dock follows the host's and the button's size and visibility and the lists' contents by itself; a screen
// that swaps the page under the button calls update() to have it measured at once.
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QSet>

class QAbstractButton;
class QScrollArea;
class QWidget;

namespace app {

class FloatingActionDock : public QObject {
    Q_OBJECT
public:
    static constexpr int kMargin = 16; // from the host's right and bottom edges
    static constexpr int kGap = 16;    // between a list's end (or its rows' right edge) and the button
    static constexpr int kLanePercent = 10; // the most of a list's width its lane may take

    // The button must be a child of `host`.
    static FloatingActionDock *attach(QAbstractButton *button, QWidget *host);
    static FloatingActionDock *of(const QAbstractButton *button);

    void setRightInset(int px);
    void setBottomInset(int px);
    // Places the button and measures the lists again.
    void update();
    // The room the dock gives `list` now under its content, and at its right (0: none).
    int roomOf(const QScrollArea *list) const;
    int laneOf(const QScrollArea *list) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FloatingActionDock(QAbstractButton *button, QWidget *host);
    void schedule();
    void place();
    void giveRoom(QScrollArea *list, int room, int lane);
    void watch(QScrollArea *list);

    QPointer<QAbstractButton> m_button;
    QPointer<QWidget> m_host;
    int m_rightInset = 0;
    int m_bottomInset = 0;
    bool m_pending = false;
    QList<QPointer<QScrollArea>> m_roomed;
    QSet<QObject *> m_watched;
};

} // namespace app
