#pragma once
// The shell's navigation views: the bottom bar with its four slots around the assistant button (narrow windows),
// the side bar listing every allowed tab (wide windows), and the assistant's "coming soon" sheet.
#include <QFrame>
#include <QList>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>
#include <optional>

class QPainter;
class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;

namespace app {

// The bar's outline: the top edge rises in an arch 16 px high around the centre button.
QPainterPath archOuterPath(const QRectF &host, const std::optional<QRectF> &guest);

// One slot of the bottom bar: picture over label; a tap selects, a long press opens the slot picker. A change of
// its tab or of the active flag animates: the pill and the label over 250 ms, the picture cross-fades in 300 ms.
class NavSlotItem : public QWidget {
    Q_OBJECT
public:
    NavSlotItem(int tab, bool active, QWidget *parent = nullptr);
    int tab() const { return m_tab; }
    bool isActive() const { return m_active; }
    void setState(int tab, bool active);
    // 0 inactive … 1 active (the pill and the label's weight and opacity).
    qreal activeLevel() const { return m_level; }
    // 0 the previous picture … 1 the current one.
    qreal pictureLevel() const { return m_picture; }
    static constexpr int kLongPressMs = 500;

signals:
    void tapped(int tab);
    void longPressed(int tab);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void setPressed(bool pressed);
    void paintPicture(QPainter &p, int tab, bool active, qreal opacity, const QRectF &pill);
    int m_tab;
    bool m_active;
    int m_previousTab;
    bool m_previousActive;
    qreal m_level;
    qreal m_picture = 1.0;
    qreal m_scale = 1.0;
};

// The assistant's round button; breathes slowly.
class TamuButton : public QWidget {
    Q_OBJECT
public:
    explicit TamuButton(QWidget *parent = nullptr);
    static constexpr int kSize = 80;

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    qreal m_breath = 0;  // 0…1
    QVariantAnimation *m_breathing = nullptr;
};

// The deep-navy bar, 72 high: slot 0, slot 1, a 96-wide gap, slot 2, slot 3.
class BottomBar : public QWidget {
    Q_OBJECT
public:
    BottomBar(const QList<int> &slotList, int currentTab, QWidget *parent = nullptr);
    QList<NavSlotItem *> items() const { return m_items; }
    // New slots or a new current tab: the items change in place (and animate).
    void setSlots(const QList<int> &slotList, int currentTab);
    static constexpr int kHeight = 72;

signals:
    void tabSelected(int tab);
    void slotLongPressed(int slotIndex);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QList<NavSlotItem *> m_items;
};

// The side bar of wide windows: the assistant badge, every allowed tab, a storefront picture.
class SideBar : public QFrame {
    Q_OBJECT
public:
    SideBar(const QList<int> &allowedSorted, int currentTab, QWidget *parent = nullptr);
    QList<int> tabs() const { return m_tabs; }
    int activeTab() const { return m_current; }
    // Highlights another tab without rebuilding: the list keeps its scroll position and shows the tab.
    void setActiveTab(int tab);
    QScrollArea *list() const { return m_scroll; }
    QWidget *item(int tab) const;
    static constexpr int kWidth = 88;

signals:
    void tabSelected(int tab);
    void assistantTapped();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void revealActive();
    QList<int> m_tabs;
    QList<QWidget *> m_items;  // one per tab, in order
    int m_current;
    QScrollArea *m_scroll = nullptr;
};

// The side bar's soft shadow, laid over the left edge of the page next to it.
class SideBarShadow : public QWidget {
    Q_OBJECT
public:
    explicit SideBarShadow(QWidget *parent = nullptr);
    static constexpr int kWidth = 14;

protected:
    void paintEvent(QPaintEvent *) override;
};

// "Xin chào! Mình là Tamu 👋": the assistant is announced, not built.
class TamuComingSoonSheet : public QFrame {
    Q_OBJECT
public:
    explicit TamuComingSoonSheet(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

} // namespace app
