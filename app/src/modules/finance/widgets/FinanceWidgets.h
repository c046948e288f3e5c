#pragma once
// The small pieces of the cash book screen and its entry sheet: choice pills (fund tabs, type chips, the sheet's
// type tabs and fund choices, category chips), the header's press button, figure tile, growth badge and loading
// area, the list's day header and empty view.
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/TapArea.h"
#include "shared/widgets/ClearLayout.h"

#include <QColor>
#include <QDateTime>
#include <QFrame>
#include <QString>
#include <functional>

class QLabel;
class QLayout;
class QVariantAnimation;

namespace app::cashbook {

// `base` at a pixel size and weight.
QFont pixelFont(const QFont &base, int px, QFont::Weight weight = QFont::Normal);
// A label at a pixel size and weight in a colour (style-sheet text, empty: the palette's).
QLabel *styledLabel(const QString &text, int px, QFont::Weight weight, const QString &cssColor, QWidget *parent);
// The same for a name in a row: whole, a long one goes on over more lines.
QLabel *nameLabel(const QString &text, int px, QFont::Weight weight, const QString &cssColor, QWidget *parent);
// The label's box holds the ink of its letters at any screen scale: at a fractional one (125 %) the rounding to
// device pixels puts a descender (the "g" of "Tổng thu") a pixel below the font's line, where the box would cut it.
// The two above make their labels so.
void holdInk(QLabel *label);

// How a choice pill looks selected and not selected.
struct PillLook {
    QColor fill, border, text;             // selected
    QColor idleFill, idleBorder, idleText; // not selected
    qreal borderWidth = 1.5;
    qreal idleBorderWidth = 1;
    int radius = 10;
    int height = 36;
    int pixelSize = 13;
    bool shadow = false; // a soft shadow under the selected pill
};

// A pill with a label that can be selected; a tap runs `onTap`. Stretches to an equal share when the layout
// gives it room.
class ChoicePill : public TapArea {
    Q_OBJECT
public:
    ChoicePill(QString text, PillLook look, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    PillLook m_look;
    bool m_selected = false;
};

// The fund tabs "Tất cả" / "Tiền mặt" / "Tiền gửi": navy when selected, white otherwise.
ChoicePill *fundTabButton(const QString &label, QWidget *parent = nullptr);
// The header's period buttons on navy: white with navy text when selected.
ChoicePill *periodButton(const QString &label, QWidget *parent = nullptr);
// The list's type chips, filled with their colour when selected.
ChoicePill *filterChip(const QString &label, QColor color, QWidget *parent = nullptr);
// The entry sheet's type tabs: filled with the colour when selected, transparent with grey text otherwise.
ChoicePill *typeTab(const QString &label, QColor color, QWidget *parent = nullptr);
// The entry sheet's fund choices: navy when selected, cream otherwise.
ChoicePill *fundSelector(const QString &label, QWidget *parent = nullptr);
// The entry sheet's category chips: filled with the type's colour when selected.
ChoicePill *categoryChip(const QString &label, QColor color, QWidget *parent = nullptr);

// The header's pressable button: shrinks to 93 % while pressed and runs its action on release inside it; a press
// that slides off before release runs nothing.
class ActionBtn : public QWidget {
    Q_OBJECT
public:
    ActionBtn(QString label, QColor color, QColor shadow, std::function<void()> onTap, QWidget *parent = nullptr);
    QString text() const { return m_label; }
    qreal scale() const { return m_scale; }
    QSize sizeHint() const override { return {140, 44}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void animateTo(qreal scale);

    QString m_label;
    QColor m_color;
    QColor m_shadow;
    std::function<void()> m_onTap;
    qreal m_scale = 1.0;
    QVariantAnimation *m_anim;
};

// A header figure: the icon, the label above the compact amount in the colour.
class StatTile : public QFrame {
    Q_OBJECT
public:
    StatTile(const QString &label, const QString &icon, QColor color, QWidget *parent = nullptr);
    void setAmount(double amount);
    QString amountText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_amount;
};

// Growth in percent: an up arrow in light green from 0 up, else a down arrow in light red; the absolute value.
class GrowthBadge : public QFrame {
    Q_OBJECT
public:
    explicit GrowthBadge(QWidget *parent = nullptr);
    void setGrowth(double growth);
    QString text() const;
    bool isUp() const { return m_up; }

private:
    QLabel *m_icon;
    QLabel *m_text;
    bool m_up = true;
};

// The 130-high area with a small pale ring that stands in for the header figures while they load.
QWidget *headerSkeleton(QWidget *parent = nullptr);

// The list's day separator: the day's label, then a thin line.
class DateHeader : public QWidget {
    Q_OBJECT
public:
    DateHeader(const QDateTime &day, const QDateTime &now, QWidget *parent = nullptr);
    QString text() const;

private:
    QLabel *m_label;
};

// An icon in a cream rounded square above a muted message (and an optional second line).
QWidget *emptyState(const QString &icon, const QString &message, const QString &hint = {}, QWidget *parent = nullptr);

} // namespace app::cashbook
