#pragma once
// The dashboard's coloured module tile and the add tile. A tap runs onTap 160 ms after the finger lifts; in edit
// mode the tile rocks (even and odd positions half a cycle apart), ignores taps and shows a remove badge. A press
// shrinks the tile to 84 % (100 ms) and the release grows it back (300 ms) from wherever it is; a hidden tile (the
// page its tap opened covers the home) is whole at once.
// The title is whole: on a tile too narrow for it, it takes a smaller font, then goes on over more lines (broken
// between words); the subtitle goes where the tile is too short for both (titleLayoutFor). The icon takes what room
// is left above the title.
#include "core/modules/ModuleConfig.h"

#include <QPointF>
#include <QWidget>

class QLabel;
class QTimer;
class QVariantAnimation;

namespace platform::ui {
class Ripple;
}

namespace app {

class ModuleTile : public QWidget {
    Q_OBJECT
public:
    static int &tapDelayMs();  // 160
    static constexpr int kBadgeOverlap = 9;

    ModuleTile(ModuleTileData data, bool isEditing, bool isEven, QWidget *parent = nullptr);
    ~ModuleTile() override;

    const ModuleTileData &data() const { return m_data; }
    bool isEditing() const { return m_editing; }
    void setEditing(bool editing);
    qreal jiggleValue() const { return m_jiggleValue; }
    // Lean in radians: 0.048 × sin(2π v).
    qreal rotation() const;
    qreal pressScale() const { return m_scale; }
    bool flashShown() const { return m_pressed; }
    QWidget *removeBadge() const { return m_badge; }
    // Where a stopped rocking settles: 0 below 0.5, else 1.
    static qreal settleTarget(qreal v) { return v < 0.5 ? 0.0 : 1.0; }
    // Sizes by the window width (large from 450).
    static bool largeFor(int windowWidth) { return windowWidth >= 450; }
    // The lighter and darker shades of the gradient.
    static QColor lighten(const QColor &c);
    static QColor darken(const QColor &c);

    QSize sizeHint() const override { return {200, 180}; }

    static constexpr int kSmallestTitlePx = 13;
    // Where the title goes in a tile's coloured shape: its font size, its lines, whether the shape holds it whole
    // at the smallest font, and whether the subtitle still has room below it.
    struct TitleLayout {
        int titlePx = 0;
        QRect title;
        bool fits = true;
        bool subtitle = true;
        QRect subtitleBox;
        QRect content; // the shape less its padding
    };
    static TitleLayout titleLayoutFor(const QString &title, const QFont &base, const QRect &shape, bool large);
    // The least tile height, from `height` up, at which a tile `width` wide holds its title whole.
    int heightForTitle(int width, int height) const;
    QLabel *titleLabel() const { return m_title; }
    const TitleLayout &titleLayout() const { return m_layout; }

signals:
    void tapped();
    void removeRequested();

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void hideEvent(QHideEvent *) override;
    void showEvent(QShowEvent *) override;

private:
    void startJiggle();
    void stopJiggle();
    void setJiggle(qreal v);
    void animateScale(qreal to, int ms);
    // Drops a press in progress: full size, no flash.
    void endPress();
    QRectF tileRect() const;
    // The coloured shape, before the press and the rocking move it.
    QRectF shapeRect() const;
    void layoutTitle();
    // The title is a label while the tile is still; the painter draws it while the tile shrinks or rocks.
    void syncTitleShown();

    ModuleTileData m_data;
    bool m_editing;
    bool m_isEven;
    qreal m_jiggleValue = 0;
    qreal m_scale = 1.0;
    QPointF m_tapPoint;
    bool m_pressed = false;
    QVariantAnimation *m_jiggle = nullptr;
    platform::ui::Ripple *m_ripple;
    QVariantAnimation *m_scaleMotion;
    QWidget *m_badge = nullptr;
    QLabel *m_title = nullptr;
    TitleLayout m_layout;
    bool m_layoutLarge = false;
};

class AddModuleTile : public QWidget {
    Q_OBJECT
public:
    explicit AddModuleTile(QWidget *parent = nullptr);
    bool isPressed() const { return m_pressed; }
    // The entrance growth: 0.75 → 1.
    qreal entranceScale() const { return m_entrance; }
    QSize sizeHint() const override { return {200, 180}; }

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool m_pressed = false;
    qreal m_entrance = 1.0;
};

} // namespace app
