#pragma once
// The screen of the initial route "/": a short branded animation over a drifting particle field, then the
// start decision from the session stored on this device, without asking the back end: "/auth" without a
// stored user, otherwise the session is installed and the application goes to "/home" (also without a store).
// A store whose app PIN is switched on ("pin_enabled" = "true") gets the PIN screen in the verify mode in front
// of "/home", which gives way once the PIN is right: at once when this device last read the PIN as on (without
// waiting for the back end), else as soon as the back end answers that it is on.
//
// Sequence: logo after 80 ms, title and progress bar 420 ms later, tag line and footer 280 ms later, then a
// 2,200-ms hold (2,980 ms in all). Tests shorten the waits through timings().
#include "screens/SplashParticles.h"

#include <QPixmap>
#include <QWidget>

class QVariantAnimation;

namespace app {

class SplashScreen : public QWidget {
    Q_OBJECT
public:
    struct Timings {
        int logoDelayMs = 80;
        int textDelayMs = 420;
        int tagDelayMs = 280;
        int holdMs = 2200;
        int pinReadWaitMs = 15000;  // the read of "pin_enabled" after "/home" opened
        int pinRecheckMs = 5000;    // the lock at start reads it again this often (switched off elsewhere)
        int total() const { return logoDelayMs + textDelayMs + tagDelayMs + holdMs; }
    };
    static Timings &timings();

    explicit SplashScreen(QWidget *parent = nullptr);

    // Animated values as the screen paints them (for tests).
    double logoScale() const;
    double logoOpacity() const;
    double textOpacity() const;
    double textSlide() const;
    double tagOpacity() const;
    double barProgress() const;
    double barOpacity() const;
    double glowRadius() const;
    double particleTime() const { return m_fieldT; }
    const QList<SplashParticle> &particles() const { return m_particles; }

    // Steps of the sequence.
    void startLogo();
    void startTextAndBar();
    void startTag();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVariantAnimation *controller(int ms, bool loopForthAndBack, double *raw);
    void start(QVariantAnimation *anim, double *raw);
    void paintBackground(QPainter &p);
    void paintParticles(QPainter &p);
    void paintLogo(QPainter &p, QPointF centre);
    void paintTexts(QPainter &p, QPointF logoCentre);
    void paintBar(QPainter &p);
    void paintFooter(QPainter &p);

    // Raw controller values (0…1).
    double m_bg = 0, m_logo = 0, m_glow = 0, m_text = 0, m_tag = 0, m_bar = 0, m_fieldT = 0;
    QVariantAnimation *m_bgCtrl, *m_logoCtrl, *m_glowCtrl, *m_textCtrl, *m_tagCtrl, *m_barCtrl, *m_fieldCtrl;
    QList<SplashParticle> m_particles;
    QPixmap m_logo160;
    QPixmap m_makerLogo;
};

} // namespace app
