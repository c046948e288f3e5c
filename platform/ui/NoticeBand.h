#pragma once
// The strip a page keeps for the window's notices (the shell's, above its pages). It is always there, empty while no
// notice shows, so nothing on the page moves when a notice comes or goes, and nothing lies under one.
//
//   auto *band = new NoticeBand(AppColors::color(AppColors::noticeBand), shell);
//   column->addWidget(band);   // above the pages
//
// While the page that holds it is the top route of the window's navigator (no sheet or dialog over it), the window's
// notices stand inside it (`Snack`, the one in a window of its own too, and `Banner`): the band's width less small
// margins, its height; several at once share it, one above the other, in the order of their rank. A notice's text
// takes one line at its own size, else wraps at a smaller size, else shrinks further, and only then is shortened
// (marked "elides", the whole text as its tool tip); its buttons stay whole.
#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QBoxLayout;
class QLabel;

namespace platform::ui {

class NoticeBand : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 52;
    // The rank of a notice in the band: the lower stands higher.
    enum Rank { OwnWindowSnack = 0, WindowSnack = 1, WindowBanner = 2 };

    explicit NoticeBand(const QColor &color, QWidget *parent = nullptr);
    ~NoticeBand() override;

    // The band of the page on top of the window's navigator, when no sheet or dialog is open over it (else nullptr).
    static NoticeBand *of(QWidget *window);

    // `notice` stands in the band; `place` places it again (the band moved, or notices came or went). Placing a
    // notice again in the band that holds it changes nothing else.
    void take(QWidget *notice, int rank, std::function<void()> place);
    // `notice` no longer stands in it: the others take its room.
    void leave(QWidget *notice);
    // The row of `notice` in the coordinates of `window` (the window it is anchored to).
    QRect rowOf(const QWidget *notice, const QWidget *window) const;

    // How a notice's parts fit a row `height` high: the padding above and below them, the height left inside, and
    // the font size (pixels) of its buttons, whole on one line there.
    struct RowFit {
        int pad = 0;
        int inner = 0;
        int buttonPixels = 0;
    };
    static RowFit rowFit(int height);
    // The text of `label`, a part of the notice's `box` laid out in a row of size `row`, fitted into what the box's
    // margins and other parts (at their own widths) leave: `style` is its own style sheet without a font size; the
    // font it gives is the largest size the text may take.
    static void fitText(QBoxLayout *box, QLabel *label, const QString &text, const QString &style, QSize row);
    // `label` as it is outside the band: `text` whole in `style`, as wide as it asks.
    static void unfitText(QLabel *label, const QString &text, const QString &style);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    struct Occupant {
        QPointer<QWidget> notice;
        int rank = 0;
        std::function<void()> place;
    };
    void placeAll(const QWidget *except = nullptr);
    void dropGone();

    QColor m_color;
    QList<Occupant> m_occupants; // by rank
};

} // namespace platform::ui
