#pragma once
// The report screen's small display pieces: labels, white cards, section headers, the loading card, the header's
// hero cards (the value shrinks to fit, never cut) and small figures, and the figure cards of the tabs.
#include <QFrame>
#include <QRgb>
#include <QString>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace app::reports {

// A label at a pixel size and weight in a colour.
QLabel *label(const QString &text, int px, int weight, QRgb color, QWidget *parent, const QString &objectName = {});
// The same for a name in a row: whole, a long one goes on over more lines.
QLabel *nameLabel(const QString &text, int px, int weight, QRgb color, QWidget *parent,
                    const QString &objectName = {});
QLabel *label(const QString &text, int px, int weight, const QString &cssColor, QWidget *parent,
              const QString &objectName = {});
// A white rounded card with a thin border; `inner` receives its column.
QFrame *card(QWidget *parent, QVBoxLayout **inner, int radius = 14);
// The icon in a navy-tinted tile, then the title in heavy navy type.
QWidget *sectionHeader(const QString &icon, const QString &title, QWidget *parent);
// A white card 140 high with a navy ring in its centre.
QWidget *loadingCard(QWidget *parent);
// An icon on a tint of `color` in a rounded tile.
QLabel *iconTile(const QString &icon, QRgb color, int size, QWidget *parent);
// A vertically scrolling page for a tab's content, objects named `name` + "Scroll" and "Content": the page's
// widget in `*content`, its column (spacing 10, margins 16 at the sides, `top` above, 24 below) in `*column`.
QWidget *scrollingColumn(QWidget *parent, const QString &name, QWidget **content, QVBoxLayout **column, int top = 8);
// A flat navy text button, with the icon when one is named.
QPushButton *flatButton(const QString &text, const QString &icon, QWidget *parent, const QString &objectName);

// A tab's own error view: the cloud icon, `title`, the error's text (selectable) and "Thử lại". Object names are
// `prefix` + "Error", "ErrorText" and "Retry".
struct CloudErrorView {
    QWidget *view = nullptr;
    QLabel *text = nullptr;
    QPushButton *retry = nullptr;
};
CloudErrorView cloudErrorView(const QString &title, const QString &prefix, QWidget *parent);

// A one-line text painted at the largest size up to `maxPx` that fits its width.
class FitText : public QWidget {
    Q_OBJECT
public:
    FitText(int maxPx, int weight, QRgb color, QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return m_text; }
    // The pixel size the text is drawn at, for the current width.
    int fittedPixelSize() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    int m_maxPx;
    int m_weight;
    QRgb m_color;
};

// A header card: a dot of `dot` and the label, the value (shrunk to fit), the note.
class HeroCard : public QFrame {
    Q_OBJECT
public:
    HeroCard(const QString &label, QRgb dot, QWidget *parent = nullptr);
    void setLabel(const QString &label);
    void setValue(const QString &value, const QString &note);
    QString value() const;
    QString note() const;
    FitText *valueText() const { return m_value; }

private:
    QLabel *m_label;
    FitText *m_value;
    QLabel *m_note;
};

// A small header figure: the label small and half transparent above the value in `color`.
class SmallStat : public QWidget {
    Q_OBJECT
public:
    SmallStat(const QString &label, QRgb color, QWidget *parent = nullptr);
    void setValue(const QString &value);
    QString value() const;

private:
    QLabel *m_value;
};

// A figure card of the attendance and voucher tabs: an icon, the value in bold in `color`, the label small.
// `iconColor` 0: the value's colour.
QFrame *statCard(const QString &label, const QString &value, const QString &icon, QRgb color, QWidget *parent,
                 const QString &objectName = {}, QRgb iconColor = 0);

} // namespace app::reports
