#pragma once
// The 280-px right panel of the wide report screen: today's figures, the month and today's voids.
#include <QFrame>

namespace app {

class ReportRightPanel : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 280;
    explicit ReportRightPanel(QWidget *parent = nullptr);
};

} // namespace app
