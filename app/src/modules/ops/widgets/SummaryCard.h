#pragma once
// The summary card of the live dashboard and of the daily report: a caption, the share as a large percentage
// over "hoàn thành", a trophy (all done) or a shop, a bar, and pills of figures. Dark green once all is done,
// navy otherwise.
#include <QList>
#include <QRgb>
#include <QString>

class QWidget;

namespace app::ops {

struct SummaryPill {
    int value = 0;
    QString label;
};

struct SummaryFigures {
    QString caption;
    double share = 0;
    bool allDone = false;
    QRgb bar = 0; // an AppColors token
    QList<SummaryPill> pills;
};

QWidget *summaryCard(const SummaryFigures &f, QWidget *parent);

} // namespace app::ops
