#pragma once
// The widget of an overlay route: a scrim over the whole navigator and a panel placed by the subclass.
// A tap on the scrim (pressed and released outside the panel) asks the navigator to dismiss the route (it decides
// whether that is allowed).
// Bottom sheets and dialogs derive from it; screens use showBottomSheet / showDialog instead.
#include <QColor>
#include <QPointer>
#include <QWidget>

class QAbstractAnimation;

namespace platform::ui {

class ModalLayer : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal scrimOpacity READ scrimOpacity WRITE setScrimOpacity)
public:
    ModalLayer(QWidget *panel, QColor scrim, QWidget *parent = nullptr);

    QWidget *panel() const { return m_panel; }
    qreal scrimOpacity() const { return m_scrimOpacity; }
    void setScrimOpacity(qreal value);

    // Run by the navigator when the route is shown and when it is removed (the layer is deleted after).
    virtual void animateIn();
    virtual QAbstractAnimation *animateOut();
    // Places the panel again (after a resize or a change of the panel's content).
    void relayout();

protected:
    // Where the panel goes inside `area` (the layer's rectangle).
    virtual QRect panelGeometry(const QRect &area) const = 0;
    // A press inside the panel that no child took; true to take the following moves (drag).
    virtual bool panelPressed(QPoint) { return false; }
    virtual void panelDragged(QPoint) {}
    virtual void panelReleased(QPoint) {}

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_panel;
    QColor m_scrim;
    qreal m_scrimOpacity = 1.0;
    bool m_dragging = false;
};

} // namespace platform::ui
