#pragma once
// The strip the window keeps above its pages for its notices (its navigator's: `Navigator::keepNoticeBand`). It is
// always there, empty while no notice shows, so nothing on a page, a sheet or a dialog moves when a notice comes or
// goes, and nothing lies under one.
//
// The window's notices take turns in it (`NoticeStage`): the one on show (`Snack`, the one in a window of its own
// too, or `Banner`) takes its whole row, the band's width less small margins. A notice's text takes one line at its
// own size, else wraps at a smaller size, else shrinks further; longer still, it shows in parts, one after the other,
// each whole and marked with its place (" (1/2)"); its buttons stay whole. In a low window (a small screen less a
// window manager's bars) the band is lower and gives the pages the rest: one line at a notice's own size (two at the
// smallest), its row still a finger tall; a notice that needs more shows in parts there.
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
    static constexpr int kHeight = 52;     // two lines of a notice
    static constexpr int kLowHeight = 44;  // one line (two small ones), in a low window
    static constexpr int kLowWindow = 600; // a window's navigator lower than this is a low window
    // The band's height over a navigator `height` high.
    static int heightFor(int height) { return height < kLowWindow ? kLowHeight : kHeight; }

    explicit NoticeBand(const QColor &color, QWidget *parent = nullptr);
    ~NoticeBand() override;

    // The band of the window's navigator, while it shows (else nullptr).
    static NoticeBand *of(QWidget *window);

    // `notice` stands in the band; `place` places it again (the band moved or was resized).
    void take(QWidget *notice, std::function<void()> place);
    // `notice` no longer stands in it.
    void leave(QWidget *notice);
    // The notices' row in the coordinates of `window` (the window they are anchored to).
    QRect rowOf(const QWidget *window) const;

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
    // font it gives is the largest size the text may take. Returns the parts it shows in, one after the other (one:
    // the whole text); the label shows the first.
    static QStringList fitText(QBoxLayout *box, QLabel *label, const QString &text, const QString &style, QSize row);
    // `label` as it is outside the band: `text` whole in `style`, as wide as it asks.
    static void unfitText(QLabel *label, const QString &text, const QString &style);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    struct Occupant {
        QPointer<QWidget> notice;
        std::function<void()> place;
    };
    void placeAll();
    void dropGone();

    QColor m_color;
    QList<Occupant> m_occupants; // the one on show, and one fading out
};

} // namespace platform::ui
