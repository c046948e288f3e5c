#pragma once
// `_StatsDrawer`: today's kitchen figures (counts, times from sending to done, completion bar). It shows what
// `kitchenStatsProvider` holds and keeps the last figures while they are read again.
#include "modules/bep/rules/KitchenRules.h"

#include <QFrame>

class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace app::bep {

// "12.5 phút", or "--" when nothing is done.
QString minutesText(double minutes, int done);
// Whole percent, truncated.
int completionPercent(int completed, int counted);

class StatsDrawer : public QFrame {
    Q_OBJECT
public:
    explicit StatsDrawer(QWidget *parent = nullptr);

    QStringList texts() const; // every label shown, for tests
    QProgressBar *bar() const { return m_bar; }

private:
    void showStats(const KitchenStats &s);
    void showState(const QString &text);

    QVBoxLayout *m_body;
    QProgressBar *m_bar = nullptr;
};

} // namespace app::bep
