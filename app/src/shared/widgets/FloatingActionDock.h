#pragma once
// A floating action button over a page. The dock keeps it at the bottom-right corner of its host, above the host's
// other children, and gives every list it floats over (a scroll area of the host that reaches under the button)
// room under its content: from the button's top to the list's bottom edge, and a gap, so the list's end always
// scrolls clear of the button. A hidden button gives the room back.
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
    static constexpr int kGap = 16;    // between a list's end and the button

    // The button must be a child of `host`.
    static FloatingActionDock *attach(QAbstractButton *button, QWidget *host);
    static FloatingActionDock *of(const QAbstractButton *button);

    void setRightInset(int px);
    void setBottomInset(int px);
    // Places the button and measures the lists again.
    void update();
    // The room the dock gives `list` now (0: none).
    int roomOf(const QScrollArea *list) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FloatingActionDock(QAbstractButton *button, QWidget *host);
    void schedule();
    void place();
    void giveRoom(QScrollArea *list, int room);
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
