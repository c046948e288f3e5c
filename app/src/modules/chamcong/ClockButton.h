#pragma once
// The member's clock: a 160-px disc that breathes (scale 1.0 → 1.14 and back, 1,400 ms each way), green
// "VÀO CA" without an open shift and red "RA CA" with one, a spinner instead while busy; under it, with a
// 300-ms cross-fade, the running time or "Chưa vào ca". And its loading shape (_ClockSkeleton).
#include <QWidget>
#include <functional>

class QLabel;
class QStackedWidget;
class QVariantAnimation;

namespace app {
class BusyRing;
}

namespace app::chamcong {

class ClockDisc : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDiameter = 160;
    static constexpr double kPulseTo = 1.14;
    static constexpr int kPulseMs = 1400;

    explicit ClockDisc(QWidget *parent = nullptr);
    void setOpen(bool open);
    void setBusy(bool busy);
    bool isOpen() const { return m_open; }
    bool isBusy() const { return m_busy; }
    qreal scale() const { return m_scale; }
    QString caption() const;  // "VÀO CA" / "RA CA"
    std::function<void()> onTap;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool m_open = false;
    bool m_busy = false;
    qreal m_scale = 1.0;
    QVariantAnimation *m_pulse = nullptr;
    BusyRing *m_spinner;
};

class ClockButton : public QWidget {
    Q_OBJECT
public:
    explicit ClockButton(QWidget *parent = nullptr);
    void setState(bool open, qint64 elapsedSeconds, bool busy);
    ClockDisc *disc() const { return m_disc; }
    QString elapsedText() const;

private:
    ClockDisc *m_disc;
    QStackedWidget *m_captions;
    QLabel *m_elapsed;
    bool m_shownOpen = false;
    bool m_first = true;
};

class ClockSkeleton : public QWidget {
    Q_OBJECT
public:
    explicit ClockSkeleton(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {ClockDisc::kDiameter + 40, ClockDisc::kDiameter + 60}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace app::chamcong
