#pragma once
// Small display pieces of the revenue and product tabs: section titles, summary cards, the empty state, share
// bars and labels set in Outfit.
#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;

namespace app::reports {

// Text in Outfit, `px` high, with a CSS weight and colour.
QLabel *reportLabel(const QString &text, int px, int weight, const QColor &color, QWidget *parent,
                    const QString &name = {});
// The icon in a navy-tinted rounded tile, then the title in heavy navy type.
QWidget *sectionHeader(const QString &icon, const QString &title, QWidget *parent);
// An icon in a tile tinted with `color`, the value in heavy type in that colour above the label.
QWidget *summaryCard(const QString &label, const QString &value, const QString &icon, QRgb color, QWidget *parent);
// A centred muted icon tile above a small muted message.
QWidget *emptyState(const QString &icon, const QString &message, QWidget *parent, const QString &name = {});
// A vertically scrolling page for a tab's content: the page's widget in `*content`, its column in `*column`.
QWidget *scrollingColumn(QWidget *parent, const QString &name, QWidget **content, class QVBoxLayout **column);
// A white rounded card; its content goes into `*column`.
QWidget *whitePanel(QWidget *parent, class QVBoxLayout **column, const QString &name = {});

// A rounded bar `height` px high filled to `fraction` (0…1) with `color` on a light track.
class ShareBar : public QWidget {
    Q_OBJECT
public:
    ShareBar(double fraction, const QColor &color, int height, QWidget *parent = nullptr);
    double fraction() const { return m_fraction; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_fraction;
    QColor m_color;
};

} // namespace app::reports
