#pragma once
// The dashboard's module section: the heading with the edit button (or the members' lock pill), the grid of
// module tiles in a stable order, the edit mode in which an owner switches modules off ("−" badge and a sheet)
// and on (the "+" tile opens the picker), and the edit hint. A tile's tap asks the page to open its route.
#include "core/modules/ModuleConfig.h"
#include "modules/dashboard/rules/DashboardRules.h"

#include <QPointer>
#include <QSet>
#include <QWidget>
#include <optional>

class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace app {
class ModuleTile;
class AddModuleTile;
} // namespace app

namespace app::dashboard {

class ModuleSection : public QWidget {
    Q_OBJECT
public:
    // The waits after a removal (560 ms) and after an addition (620 ms); tests shorten them.
    static int &removeWaitMs();
    static int &addedWaitMs();
    static constexpr int kSpacing = 12;
    // The least width of a tile in three columns: a narrower grid (beside the wide layout's panel) takes two.
    static constexpr int kMinTileWidth = 150;
    // Tile width : height by the number of columns.
    static double aspectFor(int columns) { return columns >= 3 ? 1.55 : 1.15; }
    // The columns of a grid `width` wide in a window that asks for `windowColumns` (`Responsive::gridColumns`): that
    // many while each tile keeps its least width (an unknown width, 0, keeps them).
    static int columnsFor(int windowColumns, int width) {
        if (windowColumns < 3 || width <= 0) return windowColumns;
        return (width - kSpacing * (windowColumns - 1)) / windowColumns >= kMinTileWidth ? windowColumns : 2;
    }

    explicit ModuleSection(QWidget *parent = nullptr);

    // One build: the visible modules (by order), the session's role, and whether the member may edit.
    void update(const QList<ModuleConfig> &visible, const std::optional<QString> &role, bool canEdit);

    bool isEditMode() const { return m_editMode; }
    QStringList tileOrder() const { return m_order.keys; }
    QSet<QString> removedKeys() const { return m_removed; }
    QSet<QString> removingKeys() const { return m_removing; }
    std::optional<QString> justAddedKey() const { return m_justAdded; }
    // The tiles shown, in order (the ones animating out first).
    QList<ModuleTile *> tiles() const;
    AddModuleTile *addTile() const;
    int columns() const { return m_columns; }
    bool showsEmptyCard() const;
    bool showsLockPill() const;
    QPushButton *editButton() const { return m_edit; }
    QString subtitle() const;
    QWidget *editHint() const { return m_hint; }

    void _toggleEditMode();
    void _openModulePicker();
    void _removeModule(const QString &key);

signals:
    void openRoute(const QString &route);
    void editModeChanged(bool editing);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void renderHeader();
    void renderGrid();
    void sizeTiles();
    int gridWidth() const;
    int columnsNow() const;
    void addFromPicker(const QString &key);
    static QCoro::Task<> runPicker(QPointer<ModuleSection> self, QStringList shown);
    static QCoro::Task<> runRemoval(QPointer<ModuleSection> self, ModuleTileData tile);

    bool m_editMode = false;
    bool m_canEdit = true;
    int m_visibleCount = 0;
    TileOrder m_order;
    std::optional<QString> m_justAdded;
    QSet<QString> m_removing;
    QSet<QString> m_removed;
    QStringList m_shownKeys;
    bool m_shownEdit = false;
    int m_columns = 2;

    QLabel *m_subtitle;
    QPushButton *m_edit;
    QLabel *m_lock;
    QWidget *m_gridHost;
    QGridLayout *m_grid;
    QWidget *m_empty = nullptr;
    QWidget *m_hint = nullptr;
    QVBoxLayout *m_column;
};

} // namespace app::dashboard
