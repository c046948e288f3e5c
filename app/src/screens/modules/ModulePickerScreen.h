#pragma once
// The page on which the owner adds a module to the dashboard: every registry tile not among the active keys.
// Choosing one activates it for the store and closes the page with its key; back closes it without a result.
#include "core/modules/ModuleConfig.h"

#include <QFrame>
#include <QList>
#include <QStringList>
#include <QWidget>

class QGridLayout;
class QLabel;

namespace app {

class PickerCard : public QFrame {
    Q_OBJECT
public:
    PickerCard(ModuleTileData tile, int position, QWidget *parent = nullptr);
    const ModuleTileData &tile() const { return m_tile; }
    bool isAdded() const { return m_added; }
    void setAdded(bool added);
    // The darker end of the gradient: each of red, green and blue at 75 %.
    static QColor darker75(const QColor &c);

signals:
    void chosen(PickerCard *card);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    ModuleTileData m_tile;
    bool m_added = false;
    bool m_pressed = false;
};

class ModulePickerScreen : public QWidget {
    Q_OBJECT
public:
    // Waits of a choice before the activation (80 ms, then 350 ms); tests shorten them.
    static int &firstWaitMs();
    static int &secondWaitMs();
    static int columnsFor(int windowWidth);
    static double aspectFor(int windowWidth);  // width : height of a card

    explicit ModulePickerScreen(QStringList activeKeys, QWidget *parent = nullptr);
    QList<PickerCard *> cards() const { return m_cards; }
    PickerCard *card(const QString &key) const;
    int offeredCount() const { return int(m_offered.size()); }
    QString countText() const;
    bool showsEmptyNotice() const { return m_offered.isEmpty(); }
    int columns() const { return m_columns; }
    void choose(PickerCard *card);

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void layoutCards();
    QList<ModuleTileData> m_offered;
    QList<PickerCard *> m_cards;
    QGridLayout *m_grid = nullptr;
    int m_columns = 0;
};

} // namespace app
