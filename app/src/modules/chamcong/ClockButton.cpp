/*
 * Paints and animates the round clock control, its captions and its loading placeholder.
 * ClockButton::setState is the way in: it passes the open and busy states to the disc, writes the
 * elapsed time and turns the caption page. The disc draws itself from those states and from a
 * scale that the pulse animation moves; painting and hit testing both read that scale, so the part
 * that answers a press follows the visible circle. No time is kept here: the elapsed seconds come
 * from the caller, and a tap leaves through onTap.
 */
#include "modules/chamcong/ClockButton.h"

#include "shared/widgets/PaintedText.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "modules/chamcong/ChamCongRules.h"
#include "modules/chamcong/ShiftWidgets.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Tap.h"
#include "shared/widgets/BusyRing.h"

#include <QLabel>
#include <QPainter>
#include <QRadialGradient>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace app::chamcong {

using namespace AppColors;

namespace {
// 160 × 1.14 = 182.4, cut to 182, plus 36 gives 218. The 36 is the 18-px glow on both sides and
// must follow the 18 used in paintEvent.
constexpr int kArea = int(ClockDisc::kDiameter * ClockDisc::kPulseTo) + 36;  // the disc at its largest, with glow
}

ClockDisc::ClockDisc(QWidget *parent) : QWidget(parent), m_spinner(new BusyRing(AppColors::color(white), 36, this)) {
    setObjectName(QStringLiteral("clockDisc"));
    setFixedSize(kArea, kArea);
    setCursor(Qt::PointingHandCursor);
    m_spinner->hide();
    // The disc, not its glow, takes the press and the release; a busy disc does nothing.
    const auto onDisc = [this](QPoint at) {
        // Compares squared distances from the centre. At scale 1.0 the radius is 80 (6400
        // squared): an offset of (60, 50) gives 6100 and counts, (60, 60) gives 7200 and does not.
        const QPointF d = QPointF(at) - QRectF(rect()).center();
        const qreal r = kDiameter * m_scale / 2;
        return d.x() * d.x() + d.y() * d.y() <= r * r;
    };
    auto *tap = platform::ui::Tap::on(this);
    tap->accepts = onDisc;
    // The busy state is tested when the tap arrives, so a disc that became busy after the press
    // stays silent. onTap may be unset.
    tap->tapped = [this, onDisc](const platform::ui::TapPoint &at) {
        if (!m_busy && onDisc(at.pos) && onTap) onTap();
    };
    // With instant motion no animation is made: m_pulse stays null and the scale stays at 1.0.
    if (!platform::ui::Motion::instant()) {
        m_pulse = new QVariantAnimation(this);
        m_pulse->setStartValue(1.0);
        m_pulse->setEndValue(kPulseTo);
        m_pulse->setDuration(kPulseMs);
        m_pulse->setEasingCurve(QEasingCurve::InOutCubic);
        connect(m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_scale = v.toReal();
            update();
        });
        // Forwards, then backwards, for the page's whole life.
        connect(m_pulse, &QVariantAnimation::finished, this, [this] {
            // A backward run starts from the end value, so turning the direction round before
            // start() continues from 1.14 without a jump. One full breath takes 2 × 1400 = 2800
            // ms.
            m_pulse->setDirection(m_pulse->direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                                      : QAbstractAnimation::Forward);
            m_pulse->start();
        });
        m_pulse->start();
    }
}

QSize ClockDisc::sizeHint() const { return {kArea, kArea}; }

QString ClockDisc::caption() const { return m_open ? QStringLiteral("RA CA") : QStringLiteral("VÀO CA"); }

// An unchanged value returns early, so repeated setState calls do not cause repaints of their own.
void ClockDisc::setOpen(bool open) {
    if (m_open == open) return;
    m_open = open;
    update();
}

void ClockDisc::setBusy(bool busy) {
    if (m_busy == busy) return;
    m_busy = busy;
    // The spinner is a child widget on top of the disc; paintEvent leaves out the icon and caption
    // while busy to make room for it.
    m_spinner->setVisible(busy);
    setCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

void ClockDisc::resizeEvent(QResizeEvent *) {
    // No layout holds the spinner, so it is centred by hand.
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
}

void ClockDisc::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor base = AppColors::color(m_open ? timeClock::close : timeClock::open);
    const QPointF c = QRectF(rect()).center();
    const qreal r = kDiameter * m_scale / 2;

    // The solid disc painted afterwards hides the inner part of the glow. At scale 1.0 the
    // gradient's radius is 98, and its 0.85 stop lies at 83.3, just outside the disc's edge at 80;
    // what shows is the fade from alpha 40 to 0.
    QRadialGradient glow(c, r + 18);
    glow.setColorAt(0.0, AppColors::translucent(base.rgb(), 110));
    glow.setColorAt(0.85, AppColors::translucent(base.rgb(), 40));
    glow.setColorAt(1.0, AppColors::translucent(base.rgb(), 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(c, r + 18, r + 18);
    p.setBrush(base);
    p.drawEllipse(c, r, r);
    if (m_busy) return;

    // Icon, font and text box all grow with the scale, so the content breathes with the disc: 44
    // px becomes 50 at 1.14.
    const int icon = int(44 * m_scale);
    const QPixmap pix = AppIcons::pixmap(m_open ? QStringLiteral("logout") : QStringLiteral("login"),
                                         AppColors::color(white), icon, devicePixelRatioF());
    // At scale 1.0 the icon reaches from 37.4 px above the centre to 6.6 below it, and the
    // caption's box starts 6 below.
    p.drawPixmap(QPointF(c.x() - icon / 2.0, c.y() - icon * 0.85), pix);
    QFont f = font();
    f.setPixelSize(int(20 * m_scale));
    f.setBold(true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    p.setFont(f);
    p.setPen(AppColors::color(white));
    PaintedText::draw(p, this, QRectF(c.x() - r, c.y() + 6 * m_scale, 2 * r, 30 * m_scale), Qt::AlignHCenter | Qt::AlignTop, caption());
}

ClockButton::ClockButton(QWidget *parent) : QWidget(parent), m_disc(new ClockDisc(this)) {
    setObjectName(QStringLiteral("clockButton"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 8, 0, 8);
    col->setSpacing(6);
    col->addWidget(m_disc, 0, Qt::AlignHCenter);

    m_captions = new QStackedWidget(this);
    auto *closed = new QWidget(m_captions);
    auto *closedCol = new QVBoxLayout(closed);
    closedCol->setContentsMargins(0, 0, 0, 0);
    QLabel *notIn = textLabel(QStringLiteral("Chưa vào ca"), 20, deepNavy, true, closed);
    notIn->setObjectName(QStringLiteral("notClockedIn"));
    notIn->setAlignment(Qt::AlignCenter);
    QLabel *hint = textLabel(QStringLiteral("Nhấn để bắt đầu ca làm việc"), 13, timeClock::subtle, false, closed);
    hint->setAlignment(Qt::AlignCenter);
    closedCol->addWidget(notIn);
    closedCol->addWidget(hint);

    auto *open = new QWidget(m_captions);
    auto *openCol = new QVBoxLayout(open);
    openCol->setContentsMargins(0, 0, 0, 0);
    m_elapsed = textLabel(QString(), 30, deepNavy, true, open);
    m_elapsed->setObjectName(QStringLiteral("elapsedTime"));
    m_elapsed->setAlignment(Qt::AlignCenter);
    QLabel *working = textLabel(QStringLiteral("Thời gian đang làm"), 13, timeClock::subtle, false, open);
    working->setAlignment(Qt::AlignCenter);
    openCol->addWidget(m_elapsed);
    openCol->addWidget(working);
    // The order of adding is the page index that setState uses: 0 without an open shift, 1 with
    // one.
    m_captions->addWidget(closed);
    m_captions->addWidget(open);
    col->addWidget(m_captions);
}

QString ClockButton::elapsedText() const { return m_elapsed->text(); }

void ClockButton::setState(bool open, qint64 elapsedSeconds, bool busy) {
    m_disc->setOpen(open);
    m_disc->setBusy(busy);
    // Written even while its page is hidden, so the right time is already there when the page
    // fades in.
    m_elapsed->setText(_fmtElapsed(elapsedSeconds));
    // The first call chooses the page without a fade, whatever the state. Later calls touch the
    // page only when `open` changes, otherwise each update of the time would restart the fade.
    if (m_first || open != m_shownOpen) {
        m_captions->setCurrentIndex(open ? 1 : 0);
        if (!m_first) platform::ui::anim::fade(m_captions, 0.0, 1.0, 300, QEasingCurve::InOutQuad);
        m_shownOpen = open;
        m_first = false;
    }
}

ClockSkeleton::ClockSkeleton(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("clockSkeleton"));
    setMinimumSize(sizeHint());
}

void ClockSkeleton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::color(timeClock::skeleton));
    // Uses the real disc's diameter, so the placeholder circle has the disc's size at rest.
    const qreal d = ClockDisc::kDiameter;
    const qreal x = (width() - d) / 2;
    p.drawEllipse(QRectF(x, 10, d, d));
    // The bar lies at 186 to 200 px, 16 below the circle's lower edge at 170 and inside the hinted
    // height of 220.
    p.drawRoundedRect(QRectF((width() - 120) / 2.0, d + 26, 120, 14), 7, 7);
}

} // namespace app::chamcong

#include "moc_ClockButton.cpp"
