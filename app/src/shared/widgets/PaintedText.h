#pragma once
// Text a widget paints itself (a card's name, a chart's figure, a rail's label) goes through `PaintedText::draw`
// instead of `QPainter::drawText`: it draws the text in its box and, while something reads them (a layout check),
// keeps what it drew for that widget — the box, the text wanted, the text drawn, whether it was shortened or
// clipped, and whether this text may shorten. Nothing is kept while nobody reads.
//
//   PaintedText::draw(p, this, box, Qt::AlignCenter, name);                       // a name: never shortened
//   PaintedText::draw(p, this, box, Qt::AlignLeft, note, PaintedText::MayShorten); // a note: "…" where it ends
//
// A text that may not shorten and does not fit its box is still drawn with "…" (never cut mid-letter), and is
// recorded as shortened where shortening is not allowed.
#include <QList>
#include <QRectF>
#include <QString>

class QPainter;
class QWidget;

namespace app {

class PaintedText {
public:
    enum Fit { Whole, MayShorten };

    struct Record {
        QRectF box;            // in the widget's coordinates
        QRectF drawnBox;       // where the drawn text lies, in the widget's coordinates
        QString wanted;        // the text the widget asked for
        QString drawn;         // the text drawn (ends with "…" when shortened)
        bool shortened = false;
        bool clipped = false;  // taller than its box, or partly outside the widget
        bool mayShorten = false;
        bool wraps = false;    // drawn with word wrap in its box
        QString whole;         // a line of a longer text (a name over lines): that text, and where the line starts
        int from = -1;
    };

    // Draws `text` in `box` (painter coordinates) with Qt alignment and text flags.
    static void draw(QPainter &p, const QWidget *widget, const QRectF &box, int flags, const QString &text,
                     Fit fit = Whole);
    // One line of `whole` that the widget broke over lines itself: `line` starts at `from` in `whole`. Drawn as
    // `draw` draws it; a check reads where the line was broken.
    static void drawPart(QPainter &p, const QWidget *widget, const QRectF &box, int flags, const QString &line,
                         const QString &whole, int from, Fit fit = Whole);
    // Text on a base line at `point`, whole.
    static void drawAt(QPainter &p, const QWidget *widget, const QPointF &point, const QString &text);
    // The text `draw` would draw.
    static QString fitted(const QPainter &p, const QRectF &box, int flags, const QString &text);

    // Recording, for a check that reads what was painted: switched on, every draw is kept per widget until the next
    // `clear`. A check clears, paints the window (`QWidget::grab`) and reads.
    static void setRecording(bool on);
    static bool recording();
    static void clear();
    static QList<Record> records(const QWidget *widget);
};

} // namespace app
