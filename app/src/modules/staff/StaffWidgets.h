#pragma once
// Small pieces the staff screens share: glyph labels, the coloured status dot, round initials, cards with a
// coloured stripe, pills and chips and headings (the centred states are shared/widgets/CentredStates.h).
#include "shared/widgets/BusyButton.h"
#include "shared/widgets/CentredStates.h"
#include "shared/widgets/ClearLayout.h"

#include <QColor>
#include "shared/widgets/ClearLayout.h"
#include <QFrame>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QString>

class QHBoxLayout;
class QLayout;
class QScrollArea;
class QVBoxLayout;
class QVariantAnimation;

namespace app::staff {

// A small filled circle in `color` (role and preset dots).
QIcon dotIcon(const QColor &color, int size = 12);
// A colour swatch: a circle, with a navy ring and a white check mark while selected.
QIcon swatchIcon(const QColor &color, bool selected, int size = 34);
// A label that shows only a glyph of the emoji font.
QLabel *glyphLabel(const QString &glyph, int size, QWidget *parent = nullptr);
// A bold heading of a section.
QLabel *heading(const QString &text, int pixelSize = 15, QWidget *parent = nullptr);
// A grey, wrapping line.
QLabel *mutedLine(const QString &text, QWidget *parent = nullptr);
// The orange notice of a store without roles.
QLabel *noRolesNotice(QWidget *parent = nullptr);
// A strip of chips that scrolls sideways, at least `height` tall; `row` receives the layout the chips go in.
QWidget *chipStrip(const QString &name, int height, QHBoxLayout *&row, QWidget *parent = nullptr);
// A page that scrolls vertically; `column` receives the layout of its content.
QScrollArea *pageScroll(QVBoxLayout *&column, QWidget *parent = nullptr);
// Hides and deletes the widgets of a keyed set of cards, and empties it.
template <typename T>
void discardCards(QHash<QString, QPointer<T>> &cards) {
    for (const QPointer<T> &card : std::as_const(cards))
        if (card) {
            card->hide();
            card->deleteLater();
        }
    cards.clear();
}

// A coloured dot whose colour moves to a new one over `ms`.
class StatusDot : public QWidget {
    Q_OBJECT
public:
    StatusDot(QColor color, int size, QWidget *parent = nullptr);
    QColor color() const { return m_color; }
    void animateTo(QColor color, int ms);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    QPointer<QVariantAnimation> m_anim;
};

// A circle tinted with a colour, holding a text (the member's initial) in that colour.
class InitialCircle : public QLabel {
    Q_OBJECT
public:
    InitialCircle(const QString &initial, QColor color, int size, QWidget *parent = nullptr);
    void setAccent(const QString &initial, QColor color);

private:
    int m_size;
};

// A white card with a coloured stripe along its left edge.
class StripeCard : public QFrame {
    Q_OBJECT
public:
    explicit StripeCard(QColor stripe, QWidget *parent = nullptr);
    void setStripe(QColor stripe);
    QColor stripe() const { return m_stripe; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_stripe;
};

// A rounded chip button: tinted and bordered in `accent` while selected, neutral otherwise.
class ChipButton : public QPushButton {
    Q_OBJECT
public:
    ChipButton(const QString &glyph, const QString &label, QColor accent, QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QColor accent() const { return m_accent; }

private:
    QColor m_accent;
    bool m_selected = false;
};

// A tinted pill with a glyph and a text (the "Chỉnh", "Thêm" and "Nhân viên" pills).
QPushButton *pillButton(const QString &glyph, const QString &text, QColor color, QWidget *parent = nullptr);

} // namespace app::staff
