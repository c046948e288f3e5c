#pragma once
// Pull to refresh for a scrolling list: a mouse drag down, or a wheel turned up, past the top of the list starts
// the refresh; a thin progress strip shows at the top until the refresh task ends. One refresh at a time.
//
//   new PullToRefresh(scroll, [] { return reloadList(); });   // owned by the scroll area
#include <QObject>
#include <QPointer>
#include <functional>
#include <qcoro/qcorotask.h>

class QAbstractScrollArea;
class QProgressBar;

namespace platform::ui {

class PullToRefresh : public QObject {
    Q_OBJECT
public:
    PullToRefresh(QAbstractScrollArea *area, std::function<QCoro::Task<>()> onRefresh);
    ~PullToRefresh() override;

    bool isRefreshing() const { return m_refreshing; }
    // Starts the refresh as a pull does (nothing while one runs).
    void trigger();
    // How far past the top a drag must go, in logical pixels (a wheel needs one notch).
    static constexpr int kDragDistance = 64;

signals:
    void finished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QCoro::Task<> run(QPointer<PullToRefresh> self, std::function<QCoro::Task<>()> onRefresh);
    // The list, or null once it is gone or being destroyed (the filter on the application sees events during its
    // destruction, when it is no longer a scroll area).
    QAbstractScrollArea *area() const;
    bool atTop() const;
    bool inside(QObject *watched) const;
    void placeStrip();

    QPointer<QObject> m_area;
    std::function<QCoro::Task<>()> m_onRefresh;
    QProgressBar *m_strip = nullptr;
    bool m_refreshing = false;
    bool m_pressed = false;
    bool m_pulled = false;
    int m_pressY = 0;
    int m_wheel = 0;
};

} // namespace platform::ui
