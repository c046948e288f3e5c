#pragma once
// Display pieces of the revenue and product tabs (beside the report screen's widgets/ReportPieces.h): summary
// cards, the empty state and share bars.
#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;

namespace app::reports {

// A label (widgets/ReportPieces.h) in any colour, translucent ones too.
QLabel *reportLabel(const QString &text, int px, int weight, const QColor &color, QWidget *parent,
                    const QString &name = {});
// An icon in a tile tinted with `color`, the value in heavy type in that colour above the label.
QWidget *summaryCard(const QString &label, const QString &value, const QString &icon, QRgb color, QWidget *parent);
// A centred muted icon tile above a small muted message.
QWidget *emptyState(const QString &icon, const QString &message, QWidget *parent, const QString &name = {});

// The light track under a share bar of `color`.
QColor shareTrack(const QColor &color);

} // namespace app::reports
