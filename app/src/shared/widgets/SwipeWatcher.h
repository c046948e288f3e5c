#pragma once
// Horizontal swipes (touch, or a mouse drag) that start inside a page's body, for pages whose tabs also change
// by swiping. A swipe is at least `kDistance` sideways and more than twice as far sideways as up or down; it
// reports +1 (towards the next tab, a swipe to the left) or −1, and when the callback takes it, the release does
// not also click what the swipe started on.
//
//   new SwipeWatcher(m_body, [this](int step) { return selectTab(m_index + step); }, this);
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace app {

class SwipeWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int kDistance = 60;
    // `onSwipe` answers whether it used the swipe. Watches the application's events while it lives.
    SwipeWatcher(QWidget *body, std::function<bool(int step)> onSwipe, QObject *parent = nullptr);
    ~SwipeWatcher() override;
    // Off: swipes are not followed (a view without tabs).
    void setEnabled(bool enabled) { m_enabled = enabled; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool inside(QObject *watched) const;
    bool end(QPoint at);

    QPointer<QWidget> m_body;
    std::function<bool(int)> m_onSwipe;
    bool m_enabled = true;
    bool m_tracking = false;
    QPoint m_from;
};

} // namespace app
