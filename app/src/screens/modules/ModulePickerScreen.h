#pragma once
// The page on which the owner adds a module to the dashboard: every registry tile not among the active keys.
// Choosing one activates it for the store and closes the page with its key; back closes it without a result.
#include "core/modules/ModuleConfig.h"

#include <QFont>
#include <QFrame>
#include <QList>
#include <QStringList>
#include <QWidget>

class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;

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
    // How much a card `cardWidth` wide and `height` high must grow to show its name on lines of its own under the
    // icon (0 where the name takes one line).
    int extraTitleHeight(int cardWidth, int height) const;

signals:
    void chosen(PickerCard *card);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    struct TitleFit {
        QFont font;
        int flags = Qt::AlignLeft | Qt::AlignVCenter;
        qreal height = 0;
    };
    TitleFit titleFit(qreal width) const;

    ModuleTileData m_tile;
    bool m_added = false;
    bool m_pressed = false;
};

// The page's navy header: 130 px open (back button, title, count), collapsing to 56 px (back button and title on
// one line) as the grid scrolls.
class PickerHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOpen = 130;
    static constexpr int kClosed = 56;
    PickerHeader(QString countText, QWidget *parent = nullptr);
    QPushButton *backButton() const { return m_back; }
    QString countText() const { return m_count; }
    // 0 open … 1 closed.
    qreal collapse() const;
    void followScroll(int offset);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_count;
    QPushButton *m_back;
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
    PickerHeader *header() const { return m_header; }
    QScrollArea *scrollArea() const { return m_scroll; }
    void choose(PickerCard *card);

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void layoutCards();
    QList<ModuleTileData> m_offered;
    QList<PickerCard *> m_cards;
    QGridLayout *m_grid = nullptr;
    PickerHeader *m_header = nullptr;
    QScrollArea *m_scroll = nullptr;
    int m_columns = 0;
};

} // namespace app
