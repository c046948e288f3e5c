#pragma once
// The night gradient behind the sign-in screens (sign-in, store picker, PIN, onboarding): such a screen derives
// from it, and its children sit on the gradient. It runs from navy at the top to `bottom`, straight down or
// slanted (the end point `slant` × width to the right).
//
//   class PinLockScreen : public GradientBackdrop { … };
//   PinLockScreen::PinLockScreen(QWidget *parent) : GradientBackdrop(parent, AppColors::nightSoft) { … }
#include "core/theme/AppColors.h"

#include <QWidget>

namespace app {

class GradientBackdrop : public QWidget {
public:
    explicit GradientBackdrop(QWidget *parent = nullptr, QRgb bottom = AppColors::night, qreal slant = 0);

protected:
    // Paints the gradient; a screen that draws more on it calls this first.
    void paintEvent(QPaintEvent *event) override;

private:
    QRgb m_bottom;
    qreal m_slant;
};

} // namespace app
