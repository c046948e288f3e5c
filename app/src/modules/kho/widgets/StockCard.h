#pragma once
// A product's stock card (`_StockCard`): picture (or its category's picture), name, status badge, "Tồn: …" with the
// minimum, the stock value, and a row of actions. It only shows and calls back; the screen carries the actions out.
#include "modules/kho/models/StockItem.h"
#include "shared/widgets/TapArea.h"

#include <QWidget>
#include <functional>

class QHBoxLayout;
class QLabel;

namespace app {

class ElidedLabel;
class NetworkImage;

// The actions of a card; toppings and options may be absent (then their buttons are left out).
struct StockActions {
    using Action = std::function<void(const StockItem &)>;
    Action receive, adjust, history, edit;
    Action toppings, options;
};

// `_ActionBtn`: an icon over its label, both in the button's colour; a tap anywhere runs it.
class StockActionButton : public TapArea {
    Q_OBJECT
public:
    StockActionButton(const QString &icon, const QString &label, QRgb color, QWidget *parent = nullptr);
    QString text() const { return m_label; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    QString m_label;
    QRgb m_color;
};

class StockCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPicture = 52;

    StockCard(StockItem item, StockActions actions, QWidget *parent = nullptr);

    const StockItem &item() const { return m_item; }
    void setItem(StockItem item);

    QString nameText() const;
    QString statusText() const;
    QString stockText() const; // "Tồn: 12 kg / min 5"
    QString valueText() const; // "" when not shown
    QStringList actionLabels() const;
    StockActionButton *action(const QString &label) const;
    NetworkImage *picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void render();

    StockItem m_item;
    StockActions m_actions;
    NetworkImage *m_picture;
    QLabel *m_name;
    QLabel *m_badge;
    QLabel *m_stock;
    QLabel *m_min;
    QLabel *m_value;
    QHBoxLayout *m_buttons;
};

} // namespace app
