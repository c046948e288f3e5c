/*
 * Plays a timed opening animation, then picks the first real page from the stored session. The
 * constructor sets up animations that each write one raw value and request a repaint; the paint
 * methods turn those values into scale, opacity and position through easing curves. runSequence,
 * started from the event loop, triggers the steps in order, reads the session and replaces this
 * page with "/auth", the PIN lock or "/home". The page may vanish during a wait, so the sequence
 * checks for it before going on. If "/home" opens without the lock, lockWhenEnabled can still
 * bring it up later.
 */
#include "screens/SplashScreen.h"

#include "shared/widgets/PaintedText.h"

#include "core/providers/PinEnabledProvider.h"
#include "core/providers/SessionProvider.h"
#include "core/services/UserAuthService.h"
#include "core/theme/AppColors.h"
#include "platform/async/Delay.h"
#include "platform/async/Timeout.h"
#include "platform/config/BuildSettings.h"
#include "platform/errors/AppError.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Navigator.h"
#include "screens/auth/AuthScreen.h"
#include "screens/pin/PinLockScreen.h"

#include <QDebug>
#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRadialGradient>
#include <QTimer>
#include <QVariantAnimation>

namespace app {

namespace {

// Blends each channel linearly, alpha included: t = 0 gives a, t = 1 gives b.
QColor mix(const QColor &a, const QColor &b, double t) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

// The clamp is what makes interval work: with a fraction of 0.35, t = 0.7 becomes 2.0 and is held
// at 1, so the curve stays finished for the rest of the run.
double curve(QEasingCurve::Type type, double t) { return QEasingCurve(type).valueForProgress(qBound(0.0, t, 1.0)); }

// A curve over the first `fraction` of a run.
double interval(QEasingCurve::Type type, double t, double fraction) { return curve(type, t / fraction); }

QFont outfit(int px, int weight) {
    QFont f(QStringLiteral("Outfit"));
    f.setPixelSize(px);
    f.setWeight(QFont::Weight(weight));
    return f;
}

// Without a configured demo phone no session counts as the demo one, whatever its user id.
bool demoSession(const SessionData &s) {
    return !platform::BuildSettings::demoPhone().isEmpty() && s.userId == platform::BuildSettings::demoUserId();
}

// The verify mode in front of "/home"; it reads "pin_enabled" again every `recheckMs` and opens when it is off.
PinLockScreen *startLock(int recheckMs) {
    auto *lock = new PinLockScreen(PinMode::verify);
    lock->unlockTo(QStringLiteral("/home"), recheckMs);
    return lock;
}

// After "/home" opened without the lock: when the store's PIN reads on, the lock replaces every page.
QCoro::Task<> lockWhenEnabled(QPointer<platform::ui::Navigator> nav, QString storeId, SplashScreen::Timings t) {
    // The arguments are held by value because this coroutine runs on after runSequence has ended;
    // the guarded pointer becomes null if the navigator is destroyed meanwhile.
    auto &container = platform::state::ProviderContainer::instance();
    // Stays empty when the read fails or times out, which the test below treats like "off".
    std::optional<bool> on;
    try {
        on = co_await platform::withTimeout(container.future(pinEnabledProvider), t.pinReadWaitMs);
    } catch (...) {
        qInfo().noquote() << "[Splash] Could not read pin_enabled: " + platform::errorText(std::current_exception());
    }
    if (!nav || on != true) co_return;
    const std::optional<SessionData> session = container.read(sessionProvider);
    // The user may have signed out or changed store during the wait; the answer then no longer
    // concerns the current session.
    if (!session || session->storeId != storeId) co_return;
    // pushReplacement swaps the top page, so pages opened above "/home" are closed first. If the
    // first page is no longer "/home", no lock is shown.
    nav->popUntil(platform::ui::Navigator::isFirst);
    if (nav->currentName() != QLatin1String("/home")) co_return;
    nav->pushReplacement(startLock(t.pinRecheckMs), {.name = QStringLiteral("/pin_lock")});
}

QCoro::Task<> runSequence(QPointer<SplashScreen> self) {
    // A copy, so changing timings() during a run does not affect the sequence already under way.
    const SplashScreen::Timings t = SplashScreen::timings();
    co_await platform::delay(t.logoDelayMs);
    if (!self) co_return;
    self->startLogo();
    co_await platform::delay(t.textDelayMs);
    if (!self) co_return;
    self->startTextAndBar();
    co_await platform::delay(t.tagDelayMs);
    if (!self) co_return;
    self->startTag();
    co_await platform::delay(t.holdMs);
    if (!self) co_return;

    // Both are declared outside the try so that a failure still leads to a decision. If reading
    // the session throws, it stays empty and the user goes to "/auth"; if only restoring the token
    // throws, the session is set with hasToken false and takes the expired branch, unless it is
    // the demo session.
    std::optional<SessionData> session;
    bool hasToken = false;
    try {
        session = co_await UserAuthService::getCurrentSession();
        if (session) hasToken = co_await UserAuthService::restoreAccessToken();
    } catch (...) {
        qInfo().noquote() << "[Splash] Could not read the stored session: " +
                                 platform::errorText(std::current_exception());
    }
    if (!self) co_return;
    platform::ui::Navigator *nav = platform::ui::Navigator::of(self);
    // Replaced meanwhile (its widget may not be deleted yet): nothing more to do.
    if (!nav || !nav->isCurrent(self)) co_return;
    if (!session) {
        nav->pushReplacementNamed(QStringLiteral("/auth"));
        co_return;
    }
    if (!hasToken && !demoSession(*session)) {
        // A session kept from before signed tokens: the back end would refuse every request.
        co_await UserAuthService::dropExpiredSession();
        if (!self || !nav->isCurrent(self)) co_return;
        nav->pushReplacementNamed(QStringLiteral("/auth"), AuthScreenArgs{UserAuthService::kSessionExpiredMessage});
        co_return;
    }
    // Must come before the next page opens: lockWhenEnabled compares its store with the session
    // held by this provider.
    platform::state::ProviderContainer::instance().notifier(sessionProvider).setSession(*session);
    // Without a store there is no store PIN to look up, and this exit is also what allows storeId
    // to be dereferenced below. The demo session skips the PIN as well.
    if (!session->storeId || demoSession(*session)) {
        nav->pushReplacementNamed(QStringLiteral("/home"));
        co_return;
    }
    // A PIN this device knows to be on locks at once; otherwise the back end's answer may still lock.
    const bool knownOn = co_await rememberedPinEnabled(*session->storeId);
    if (!self || !nav->isCurrent(self)) co_return;
    if (knownOn) {
        nav->pushReplacement(startLock(t.pinRecheckMs), {.name = QStringLiteral("/pin_lock")});
        co_return;
    }
    // "/home" has to be opened first, since lockWhenEnabled looks for that name. That call is not
    // awaited: the sequence ends here while the PIN read, limited by pinReadWaitMs, continues.
    nav->pushReplacementNamed(QStringLiteral("/home"));
    lockWhenEnabled(nav, *session->storeId, t);
}

} // namespace

// One instance shared by the whole process, returned by reference so a caller can change it before
// a splash starts.
SplashScreen::Timings &SplashScreen::timings() {
    static Timings t;
    return t;
}

SplashScreen::SplashScreen(QWidget *parent) : QWidget(parent), m_particles(SplashParticles::make()) {
    setObjectName(QStringLiteral("splashScreen"));
    // Qt then skips erasing the widget before painting, so paintBackground must keep filling the
    // whole rect.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setProperty("noticeBand", false); // the whole window, without the band for notices
    m_logo160 = QPixmap(QStringLiteral(":/app/assets/branding/logo_head.png"));
    m_makerLogo = QPixmap(QStringLiteral(":/app/assets/branding/korvi_logo.png"));

    m_bgCtrl = controller(3000, true, &m_bg);
    m_logoCtrl = controller(900, false, &m_logo);
    m_glowCtrl = controller(1800, true, &m_glow);
    m_textCtrl = controller(650, false, &m_text);
    m_tagCtrl = controller(500, false, &m_tag);
    m_barCtrl = controller(1600, false, &m_bar);
    m_fieldCtrl = controller(SplashParticles::kCycleMs, false, &m_fieldT);
    // The field restarts from 0 after each cycle instead of running backwards like the background
    // and the glow.
    m_fieldCtrl->setLoopCount(-1);

    // With instant motion these endless loops never start and their raw values stay 0, giving a
    // still background, glow and field.
    if (!platform::ui::Motion::instant()) {
        m_bgCtrl->start();
        m_glowCtrl->start();
        m_fieldCtrl->start();
    }
    // Once the route holds this page.
    QTimer::singleShot(0, this, [self = QPointer<SplashScreen>(this)] { runSequence(self); });
}

// A back-and-forth run is a single animation from 0 to 2 over twice the time, folded at 1: a value
// of 1.3 is stored as 0.7. The 3000-ms background thus repeats every 6000 ms. `raw` must point to
// a member of this screen, as the connection writes through it on each change.
QVariantAnimation *SplashScreen::controller(int ms, bool loopForthAndBack, double *raw) {
    auto *a = new QVariantAnimation(this);
    a->setStartValue(0.0);
    a->setEndValue(loopForthAndBack ? 2.0 : 1.0);
    a->setDuration(loopForthAndBack ? 2 * ms : ms);
    if (loopForthAndBack) a->setLoopCount(-1);
    connect(a, &QVariantAnimation::valueChanged, this, [this, raw, loopForthAndBack](const QVariant &v) {
        const double x = v.toDouble();
        const double next = loopForthAndBack && x > 1.0 ? 2.0 - x : x;
        // An unchanged value needs no repaint.
        if (next == *raw) return;
        *raw = next;
        update();
    });
    return a;
}

// With instant motion the value jumps straight to its end state and one repaint shows it.
void SplashScreen::start(QVariantAnimation *anim, double *raw) {
    if (platform::ui::Motion::instant()) {
        *raw = 1.0;
        update();
        return;
    }
    anim->start();
}

void SplashScreen::startLogo() { start(m_logoCtrl, &m_logo); }
void SplashScreen::startTextAndBar() {
    start(m_textCtrl, &m_text);
    start(m_barCtrl, &m_bar);
}
void SplashScreen::startTag() { start(m_tagCtrl, &m_tag); }

// The elastic curve overshoots 1 before it settles, so the logo briefly grows past its final size.
// At a raw value of 0 the result is exactly 0, which makes paintLogo leave the logo out.
double SplashScreen::logoScale() const {
    QEasingCurve elastic(QEasingCurve::OutElastic);
    elastic.setPeriod(0.4);
    return m_logo <= 0 ? 0.0 : elastic.valueForProgress(m_logo);
}
// Fully opaque after 35 % of the run, 315 of 900 ms, while the scale is still moving.
double SplashScreen::logoOpacity() const { return interval(QEasingCurve::InQuad, m_logo, 0.35); }
double SplashScreen::textOpacity() const { return interval(QEasingCurve::OutQuad, m_text, 0.55); }
// Starts 28 pixels below the resting place and eases up to it.
double SplashScreen::textSlide() const { return 28.0 * (1.0 - curve(QEasingCurve::OutCubic, m_text)); }
double SplashScreen::tagOpacity() const { return curve(QEasingCurve::OutQuad, m_tag); }
double SplashScreen::barProgress() const { return curve(QEasingCurve::InOutQuad, m_bar); }
// Reaches 1 after a third of the bar's run, about 533 of 1600 ms.
double SplashScreen::barOpacity() const { return qMin(1.0, 3.0 * m_bar); }
double SplashScreen::glowRadius() const { return 88.0 + 22.0 * curve(QEasingCurve::InOutQuad, m_glow); }

void SplashScreen::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Painted back to front. Logo and texts share one centre, so the title keeps its distance from
    // the logo at any window height.
    paintBackground(p);
    paintParticles(p);
    const QPointF logoCentre(width() / 2.0, height() * 0.40);
    paintLogo(p, logoCentre);
    paintTexts(p, logoCentre);
    paintBar(p);
    paintFooter(p);
}

void SplashScreen::paintBackground(QPainter &p) {
    const double t = curve(QEasingCurve::InOutQuad, m_bg);
    // The farthest corner lies at most 1.42 times the longer side from the origin, so a radius of
    // 1.6 reaches past it and the last colour stop is never fully reached on screen.
    QRadialGradient g(QPointF(0, 0), 1.6 * qMax(width(), height()));
    using namespace AppColors;
    g.setColorAt(0.0, mix(color(splashGlow), color(splashGlowLate), t));
    g.setColorAt(0.5, mix(color(navy), color(splashMidLate), t));
    g.setColorAt(1.0, color(night));
    p.fillRect(rect(), g);
}

void SplashScreen::paintParticles(QPainter &p) {
    p.setPen(Qt::NoPen);
    for (const SplashParticle &particle : m_particles) {
        QColor c(Qt::white);
        c.setAlphaF(SplashParticles::opacity(particle, m_fieldT));
        p.setBrush(c);
        p.drawEllipse(SplashParticles::centre(particle, m_fieldT, size()), particle.radius, particle.radius);
    }
}

void SplashScreen::paintLogo(QPainter &p, QPointF c) {
    // Opacity, transform and clip set below must not leak into the texts painted next; restore
    // undoes them all.
    p.save();
    p.setOpacity(logoOpacity());
    const QColor orange = AppColors::color(AppColors::orange);
    // glow disc with a pulsing soft shadow
    const double glowR = glowRadius();
    // Swings between 0.28 and 0.60 in step with the radius, which goes from 88 to 110.
    const double glowOpacity = 0.28 + 0.32 * curve(QEasingCurve::InOutQuad, m_glow);
    QRadialGradient glow(c, glowR * 1.35);
    QColor inner = orange;
    inner.setAlphaF(glowOpacity);
    QColor outer = orange;
    outer.setAlphaF(0);
    glow.setColorAt(0.0, inner);
    // 0.74 is about 1 / 1.35, so the glow keeps its strength up to the edge of the disc and fades
    // only outside it.
    glow.setColorAt(0.74, inner);
    glow.setColorAt(1.0, outer);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(c, glowR * 1.35, glowR * 1.35);
    QColor disc = orange;
    disc.setAlphaF(0.18);
    p.setBrush(disc);
    p.drawEllipse(c, glowR, glowR);
    // thin ring of 172
    QColor ring = orange;
    ring.setAlphaF(0.7);
    p.setPen(QPen(ring, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 86.0, 86.0);
    // the logo on a navy disc, scaled
    const double s = logoScale();
    if (s > 0) {
        // Moving the origin to the centre before scaling makes the logo grow from its middle; the
        // box is therefore laid out around 0,0.
        p.translate(c);
        p.scale(s, s);
        const QRectF box(-80, -80, 160, 160);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::color(AppColors::navy));
        p.drawEllipse(box);
        QPainterPath clip;
        clip.addEllipse(box);
        // Cuts the square picture to the round disc; the letter is drawn instead when the picture
        // did not load.
        p.setClipPath(clip);
        if (!m_logo160.isNull()) {
            p.drawPixmap(box, m_logo160, QRectF(m_logo160.rect()));
        } else {
            p.setPen(orange);
            p.setFont(outfit(84, QFont::ExtraBold));
            PaintedText::draw(p, this, box, Qt::AlignCenter, QStringLiteral("V"));
        }
    }
    p.restore();
}

void SplashScreen::paintTexts(QPainter &p, QPointF logoCentre) {
    p.save();
    // title: "Velico" and " POS" in the accent
    p.setOpacity(textOpacity());
    const QFont title = outfit(38, QFont::ExtraBold);
    p.setFont(title);
    const QFontMetricsF fm(title);
    const QString a = QStringLiteral("Velico");
    const QString b = QStringLiteral(" POS");
    // The full title is measured to centre it as one line, then drawn in two parts because the
    // colours differ.
    const double w = fm.horizontalAdvance(a + b);
    const double baseline = logoCentre.y() + 140 + fm.ascent() + textSlide();
    double x = (width() - w) / 2.0;
    p.setPen(Qt::white);
    PaintedText::drawAt(p, this, QPointF(x, baseline), a);
    x += fm.horizontalAdvance(a);
    p.setPen(AppColors::color(AppColors::orange));
    PaintedText::drawAt(p, this, QPointF(x, baseline), b);
    // tag line
    p.setOpacity(tagOpacity());
    const QFont tag = outfit(15, QFont::Normal);
    p.setFont(tag);
    QColor tagColor(Qt::white);
    tagColor.setAlphaF(0.7);
    p.setPen(tagColor);
    PaintedText::draw(p, this, QRectF(0, baseline + 14, width(), 24), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Quản lý cửa hàng, đơn giản hơn"));
    p.restore();
}

void SplashScreen::paintBar(QPainter &p) {
    p.save();
    p.setOpacity(barOpacity());
    // Leaves 48 pixels free on each side.
    const QRectF track(48, height() * 0.80, width() - 96, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::translucent(AppColors::white, 30));
    p.drawRoundedRect(track, 1.5, 1.5);
    const double progress = barProgress();
    if (progress > 0) {
        QRectF fill = track;
        fill.setWidth(track.width() * progress);
        // The gradient spans the track, not the filled part, so colours stay in place as the bar
        // grows and pure amber shows only at the full end.
        QLinearGradient g(track.topLeft(), track.topRight());
        g.setColorAt(0, AppColors::color(AppColors::orange));
        g.setColorAt(1, AppColors::color(AppColors::amber));
        p.setBrush(g);
        p.drawRoundedRect(fill, 1.5, 1.5);
    }
    p.restore();
}

void SplashScreen::paintFooter(QPainter &p) {
    p.save();
    // Shares the tag line's opacity, so startTag brings in both.
    p.setOpacity(tagOpacity());
    const double bottom = height() - 28;
    // _KorviBadge: white pill with a soft shadow around the maker's logo, 34 high
    const double logoH = 34;
    // Width follows the picture's proportions at the fixed height: 200 × 68 pixels gives 100. The
    // fallback text gets 96.
    const double logoW = m_makerLogo.isNull() ? 96 : logoH * m_makerLogo.width() / qMax(1, m_makerLogo.height());
    // Built upwards from 28 above the window's lower edge. The extra 28 and 12 are the 14 and 6 of
    // padding on each side that logoBox relies on.
    const QRectF pill((width() - logoW - 28) / 2.0, bottom - logoH - 12, logoW + 28, logoH + 12);
    p.setPen(Qt::NoPen);
    // Three faint layers, largest first, overlap more towards the pill and so look like a blurred
    // shadow. Each grows by i on every side and sits 2 pixels lower.
    for (int i = 3; i >= 1; --i) {
        p.setBrush(AppColors::translucent(AppColors::black, 18));
        p.drawRoundedRect(pill.adjusted(-i, -i + 2, i, i + 2), pill.height() / 2 + i, pill.height() / 2 + i);
    }
    p.setBrush(Qt::white);
    p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    const QRectF logoBox(pill.left() + 14, pill.top() + 6, logoW, logoH);
    if (!m_makerLogo.isNull()) {
        p.drawPixmap(logoBox, m_makerLogo, QRectF(m_makerLogo.rect()));
    } else {
        p.setPen(AppColors::color(AppColors::navy));
        p.setFont(outfit(18, QFont::Bold));
        PaintedText::draw(p, this, logoBox, Qt::AlignCenter, QStringLiteral("KORVI"));
    }
    // "Sản phẩm của" above it, over a short hairline
    QColor muted(Qt::white);
    muted.setAlphaF(0.55);
    p.setPen(muted);
    p.setFont(outfit(12, QFont::Normal));
    // Placed from the pill's top, so caption and hairline move with it.
    const QRectF label(0, pill.top() - 24, width(), 18);
    PaintedText::draw(p, this, label, Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Sản phẩm của"));
    QColor hair(Qt::white);
    hair.setAlphaF(0.25);
    p.setPen(QPen(hair, 1));
    p.drawLine(QPointF(width() / 2.0 - 20, label.top() - 8), QPointF(width() / 2.0 + 20, label.top() - 8));
    p.restore();
}

} // namespace app

#include "moc_SplashScreen.cpp"
