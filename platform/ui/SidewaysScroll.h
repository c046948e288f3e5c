#pragma once
// A strip or grid that scrolls sideways (a row of chips, a wide table) scrolls as a person tries it:
// - its scroll bar shows while its content is wider than it (the strip keeps the bar's room below its content, so
//   the bar lies over nothing);
// - a plain wheel turned over it scrolls it sideways when it cannot scroll down itself (at either end the wheel goes
//   on to the page around it);
// - a press that slides sideways further than the platform's drag distance drags it along, and the control the
//   press started on does not act on its release; a press that stays put taps as before, once.
//
//   platform::ui::SidewaysScroll::install(strip);
#include <QObject>

class QAbstractScrollArea;
class QWidget;

namespace platform::ui {

class SidewaysScroll : public QObject {
    Q_OBJECT
public:
    // Gives `area` the sideways behaviour (a second call gives the same one back). Owned by the area.
    static SidewaysScroll *install(QAbstractScrollArea *area);
    static SidewaysScroll *of(const QAbstractScrollArea *area);
    // The sideways strip `widget` lies in (its viewport or what it holds), or null.
    static QAbstractScrollArea *stripOf(const QWidget *widget);
    // The press held now started on a strip that scrolls (it may yet drag it).
    static bool holdsPress();
    // The press held now drags a strip.
    static bool isDragging();

    // Whether the strip's content is wider than the strip.
    bool scrolls() const;

private:
    explicit SidewaysScroll(QAbstractScrollArea *area);
    QAbstractScrollArea *m_area;
};

} // namespace platform::ui
