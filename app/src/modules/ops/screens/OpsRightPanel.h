#pragma once
// The operations page's information panel (280 wide, bodies wider than 700): a card "Vận Hành" with the view's
// role, the module and its state. No actions.
#include <QStringList>
#include <QWidget>

namespace app::ops {

class OpsRightPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 280;

    explicit OpsRightPanel(bool isManager, QWidget *parent = nullptr);
    // "label=value" per row (tests).
    QStringList rows() const;
};

} // namespace app::ops
