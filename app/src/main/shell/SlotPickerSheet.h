#pragma once
// The sheet that changes one bottom-bar slot: every allowed tab in a grid of three; tabs held by other slots are
// dimmed and cannot be chosen; a choice stores the slot (navSlotsProvider) and closes the sheet.
#include <QFrame>
#include <QList>
#include <QSet>

namespace app {

// One candidate tab.
class SlotTabTile : public QFrame {
    Q_OBJECT
public:
    SlotTabTile(int tab, bool current, bool taken, QWidget *parent = nullptr);
    int tab() const { return m_tab; }
    bool isCurrent() const { return m_current; }
    bool isTaken() const { return m_taken; }
    // Tiles are 0.9 times as wide as high.
    static constexpr double kAspect = 0.9;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return qRound(w / kAspect); }
    QSize sizeHint() const override { return {100, heightForWidth(100)}; }

signals:
    void chosen(int tab);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int m_tab;
    bool m_current;
    bool m_taken;
    bool m_pressed = false;
};

class SlotPickerSheet : public QFrame {
    Q_OBJECT
public:
    SlotPickerSheet(int slotIndex, QSet<int> allowed, QWidget *parent = nullptr);
    int slotIndex() const { return m_slot; }
    QList<SlotTabTile *> tiles() const { return m_tiles; }
    SlotTabTile *tile(int tab) const;
    void choose(int tab);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void render(const QList<int> &stored);
    int m_slot;
    QSet<int> m_allowed;
    QList<SlotTabTile *> m_tiles;
    class QGridLayout *m_grid = nullptr;
    bool m_chosen = false;
};

} // namespace app
