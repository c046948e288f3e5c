#pragma once
// Small pieces the operations screens share: progress bars, dots, initial badges, pills, section labels, cards
// (the centred states of a list are shared/widgets/CentredStates.h).
#include "shared/widgets/CentredStates.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QString>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace app::ops {

// A rounded bar filled to a share (clamped to 0…1) over a track of the same colour at `trackAlpha`.
class OpsBar : public QWidget {
    Q_OBJECT
public:
    OpsBar(double share, QColor color, int height = 6, double trackOpacity = 0.15, QWidget *parent = nullptr);
    double share() const { return m_share; }
    QColor color() const { return m_color; }
    QSize sizeHint() const override { return {80, m_height}; }
    QSize minimumSizeHint() const override { return {8, m_height}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_share;
    QColor m_color;
    QColor m_track;
    int m_height;
};

// A small filled circle.
class OpsDot : public QWidget {
    Q_OBJECT
public:
    OpsDot(QColor color, int size = 10, QWidget *parent = nullptr);
    QColor color() const { return m_color; }
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    int m_size;
};

// A round badge with the name's first character upper-cased ("?" for an empty name).
class InitialBadge : public QLabel {
    Q_OBJECT
public:
    InitialBadge(const QString &name, QColor color, int size = 34, QWidget *parent = nullptr);
    static QString initialOf(const QString &name);
};

// A label holding only a glyph of the emoji font.
QLabel *glyph(const QString &emoji, int size, QWidget *parent = nullptr);
// A line icon (AppIcons) in a colour.
QLabel *lineIcon(const QString &name, QColor color, int size, QWidget *parent = nullptr);
// A label with a style: pixel size, colour, weight.
QLabel *textLabel(const QString &text, int pixelSize, QColor color, int weight = 400, QWidget *parent = nullptr);
// A rounded pill tinted with `color`, the text in that colour.
QLabel *pill(const QString &text, QColor color, QWidget *parent = nullptr);
// A bold section label above a group of cards.
QLabel *sectionLabel(const QString &text, QWidget *parent = nullptr);
// A white rounded card with a light outline.
QFrame *card(const QString &objectName, QWidget *parent = nullptr);
// A vertically scrolling page on the page background; `column` receives its content's layout.
QScrollArea *scrollPage(QVBoxLayout *&column, QWidget *parent = nullptr);
// The colour of a band (OpsBand) of a share, amber from `amberFrom`.
QColor bandColor(double share, double amberFrom = 0.6);
// "67%" (halves away from zero).
QString percentText(double share);

} // namespace app::ops
