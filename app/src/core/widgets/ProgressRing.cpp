/*
 * Draws a turning arc and puts it over a button while that button's action runs. An endless
 * animation feeds the angle to the paint code, and it runs only while the ring is visible.
 * setButtonBusy keeps the button's label, icon and busy flag as dynamic properties on the button
 * itself, so no separate record has to be kept or cleaned up.
 */
#include "core/widgets/ProgressRing.h"

#include "platform/ui/Motion.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace app {

ProgressRing::ProgressRing(int diameter, QColor color, QWidget *parent)
    : QWidget(parent), m_diameter(diameter), m_color(std::move(color)), m_spin(new QVariantAnimation(this)) {
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TranslucentBackground);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(1000);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_angle = v.toReal();
        update();
    });
}

void ProgressRing::showEvent(QShowEvent *) {
    // With instant motion the animation is not started: the arc is still drawn, standing at its
    // last angle (0 at first).
    if (!platform::ui::Motion::instant()) m_spin->start();
}

void ProgressRing::hideEvent(QHideEvent *) { m_spin->stop(); }

void ProgressRing::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A ninth of the diameter, but at least 2: a ring of 20 gets about 2.2, one of 9 would get 1
    // and is raised to 2.
    const qreal w = qMax(2.0, m_diameter / 9.0);
    QPen pen(m_color, w, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    // The pen is centred on the arc's path, so without this inset its outer half would be cut off
    // at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(w, w, -w, -w);
    // drawArc counts in sixteenths of a degree, anticlockwise: the minus sign makes the ring turn
    // clockwise, and 270 * 16 = 4320 leaves a quarter open.
    p.drawArc(r, int(-m_angle * 16), 270 * 16);
}

namespace {

// Keeps the ring in the middle of its button.
class RingCentring : public QObject {
public:
    // A child of the ring, so it is deleted with the ring, and its event filter goes too.
    RingCentring(QAbstractButton *button, ProgressRing *ring) : QObject(ring), m_button(button), m_ring(ring) {
        button->installEventFilter(this);
        place();
    }
    void place() { m_ring->move((m_button->width() - m_ring->width()) / 2, (m_button->height() - m_ring->height()) / 2); }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Resize) place();
        return false;
    }

private:
    QAbstractButton *m_button;
    ProgressRing *m_ring;
};

} // namespace

void setButtonBusy(QAbstractButton *button, bool busy, QColor ringColor, int diameter) {
    // A second "busy" call must stop here: it would store the already emptied label as the idle
    // one.
    if (!button || busy == isButtonBusy(button)) return;
    // A ring made earlier is reused, so the colour and diameter of the first busy call stay.
    auto *ring = button->findChild<ProgressRing *>(QStringLiteral("busyRing"), Qt::FindDirectChildrenOnly);
    if (busy) {
        button->setProperty("idleText", button->text());
        button->setProperty("idleIcon", button->icon());
        button->setText(QString());
        button->setIcon(QIcon());
        if (!ring) {
            ring = new ProgressRing(diameter, std::move(ringColor), button);
            ring->setObjectName(QStringLiteral("busyRing"));
            new RingCentring(button, ring);
        }
        ring->show();
    } else {
        button->setText(button->property("idleText").toString());
        button->setIcon(button->property("idleIcon").value<QIcon>());
        if (ring) ring->hide();
    }
    button->setProperty("busy", busy);
    button->setEnabled(!busy);
}

bool isButtonBusy(const QAbstractButton *button) { return button && button->property("busy").toBool(); }

} // namespace app

#include "moc_ProgressRing.cpp"
