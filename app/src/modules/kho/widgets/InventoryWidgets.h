#pragma once
// Pieces of the inventory screen: the header's figure tiles, the side panel with the stock overview, the
// goods-received switch card, the "Cảnh báo" tab badge and the stand-in page of screens still to come.
#include "modules/kho/models/StockItem.h"

#include <QFrame>
#include <functional>

class QBoxLayout;
class QLabel;
class QVBoxLayout;

namespace app {

class ToggleSwitch;

// `_HeaderStat`: icon, value in large type and the label; highlighted in its colour on a faint tint. Compact (a low
// window), the icon stands beside the value.
class HeaderStat : public QFrame {
    Q_OBJECT
public:
    HeaderStat(const QString &icon, const QString &label, QWidget *parent = nullptr);
    void setValue(const QString &value, std::optional<QRgb> highlight);
    void setCompact(bool compact);
    QString value() const;
    QString label() const;
    bool isHighlighted() const { return m_highlight.has_value(); }

private:
    void restyle();
    QString m_iconName;
    std::optional<QRgb> m_highlight;
    QBoxLayout *m_top; // the icon and the value
    QLabel *m_icon;
    QLabel *m_value;
    QLabel *m_label;
};

// `_InventoryRightPanel`: "Tổng quan kho" with four rows.
class InventoryRightPanel : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 280;
    explicit InventoryRightPanel(QWidget *parent = nullptr);
    void setStats(const KhoStats &stats);
    // The four values as shown.
    QStringList values() const;

private:
    QList<QLabel *> m_values;
    QList<QWidget *> m_marks;
};

// `_FeatureToggleCard`: the goods-received switch inside a list.
class FeatureToggleCard : public QFrame {
    Q_OBJECT
public:
    FeatureToggleCard(bool on, std::function<void(bool)> onToggle, QWidget *parent = nullptr);
    bool isOn() const { return m_on; }
    ToggleSwitch *toggle() const { return m_switch; }
    QString subtitle() const;
    bool isDescriptionShown() const;

private:
    bool m_on;
    ToggleSwitch *m_switch;
    QLabel *m_subtitle;
    QWidget *m_description;
};

// The count bubble after "Cảnh báo" (hidden at 0), red or orange.
class TabBadge : public QLabel {
    Q_OBJECT
public:
    explicit TabBadge(QWidget *parent = nullptr);
    void setBadge(int count, bool red);
    int count() const { return m_count; }
    bool isRed() const { return m_red; }

private:
    int m_count = 0;
    bool m_red = false;
};


} // namespace app
