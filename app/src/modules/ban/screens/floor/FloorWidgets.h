#pragma once
// The floor's building blocks: the zone tab bar and its chips, the set-up empty state and the table card.
#include "modules/ban/models/BanSessionItemModel.h"
#include "modules/ban/models/BanSessionModel.h"
#include "modules/ban/models/BanTableModel.h"
#include "modules/ban/models/BanZoneModel.h"
#include "modules/ban/rules/FloorRules.h"

#include <QColor>
#include <QRectF>
#include <QList>
#include <QWidget>
#include <functional>
#include <string>
#include <memory>
#include <optional>

class QHBoxLayout;

namespace app::ban {

// A painted area with a tap and a long press (held 500 ms; the release after it is no tap), both decided by its
// `platform::ui::Tap`.
class PressArea : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;
    explicit PressArea(QWidget *parent = nullptr);
    std::function<void()> onTap;
    // The tap's own long press: an area without one taps however long it is held.
    std::function<void()> &onLongPress;
    void tap() { if (onTap) onTap(); }
    void longPress() { if (onLongPress) onLongPress(); }
};

// `_ZoneChip`: an icon and a label, filled with its colour when chosen, outlined otherwise.
class ZoneChip : public PressArea {
    Q_OBJECT
public:
    ZoneChip(const QString &label, int iconCode, QColor color, bool selected, bool addStyle,
             QWidget *parent = nullptr);
    QString label() const { return m_label; }
    int iconCode() const { return m_icon; }
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;
    // A chip keeps its whole label: the strip scrolls instead.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    int m_icon;
    QColor m_color;
    bool m_selected;
    bool m_add;
};

// `_ZoneTabBar`: "Tất cả", one chip per zone, "Thêm khu", in one row that scrolls sideways.
class ZoneTabBar : public QWidget {
    Q_OBJECT
public:
    explicit ZoneTabBar(QWidget *parent = nullptr);
    std::function<void(int)> onSelect;
    std::function<void(const BanZoneModel &)> onEdit;
    std::function<void()> onAdd;
    void setZones(const QList<BanZoneModel> &zones, int selectedIndex);
    QList<ZoneChip *> chips() const { return m_chips; }

private:
    QHBoxLayout *m_row;
    QList<ZoneChip *> m_chips;
    std::string m_shown; // the zones and choice the chips show: the same again keeps them
};

// `_EmptyState`: the set-up invitation with its button.
class FloorEmptyState : public QWidget {
    Q_OBJECT
public:
    explicit FloorEmptyState(std::function<void()> onSetUp, QWidget *parent = nullptr);
};

// `_TableCard`: one table, free or with guests. An occupied card follows its session's items while it exists.
class TableCard : public PressArea {
    Q_OBJECT
public:
    TableCard(const BanTableModel &table, std::optional<BanSessionModel> session, const BanZoneModel &zone,
              const QString &cardSize, QWidget *parent = nullptr);
    const BanTableModel &table() const { return m_table; }
    const std::optional<BanSessionModel> &session() const { return m_session; }
    const BanZoneModel &zone() const { return m_zone; }
    bool isOccupied() const { return m_session.has_value(); }
    QString size() const { return m_size; }
    // The texts as drawn, top to bottom (badge, name, second line, staff line, amount).
    QStringList lines() const;
    // The texts as painted at the card's size, top to bottom: the badge, the name and the figures (each over as many
    // lines as it needs at the card's width), the staff line (one line, cut with "…").
    QStringList paintedLines() const;
    // The height the card needs at `width` to show all its lines (the grid gives every card at least that).
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }
    // Whether the zone's icon is painted (not where the badge would cover it).
    bool paintsZoneIcon() const;
    // The current share of the occupied look (0…1; it moves over 300 ms when the state changes).
    qreal occupiedShare() const { return m_share; }
    // A new state for the same table (the colours change over 300 ms).
    void setSession(std::optional<BanSessionModel> session);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Line {
        enum Kind { Badge, Name, Detail, Staff, Amount };
        QString text;
        QRectF box;
        qreal px;
        int weight;
        Kind kind;
        QString whole; // the text this line is a part of (a name over lines), and where the line starts in it
        int from = -1;
    };
    struct Layout {
        qreal scale = 1;
        int iconSize = 20;
        bool icon = true;
        QList<Line> lines;
        qreal bottom = 0; // where the last line ends, with the card's padding
    };
    // Where each text goes at the card's size. The card shrinks its scale until the badge's row and the name fit.
    Layout layOut() const;
    Layout layOutIn(const QRectF &box) const;
    void followItems();
    BanTableModel m_table;
    std::optional<BanSessionModel> m_session;
    BanZoneModel m_zone;
    QString m_size;
    SessionFigures m_figures;
    qreal m_share = 0;
    std::unique_ptr<QObject> m_itemsGuard;
};

} // namespace app::ban
