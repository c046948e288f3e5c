#pragma once
// The floor's rules, by themselves: card columns and shapes, which tables the grid shows and how they group,
// the figures of an occupied table, the side panel's counts and the elapsed time of a session.
#include "modules/ban/models/BanSessionItemModel.h"
#include "modules/ban/models/BanSessionModel.h"
#include "modules/ban/models/BanTableModel.h"
#include "modules/ban/models/BanZoneModel.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace app::ban {

namespace TableFilter {
inline const QString kAll = QStringLiteral("all");
inline const QString kOccupied = QStringLiteral("occupied");
inline const QString kEmpty = QStringLiteral("empty");
} // namespace TableFilter

namespace TableCardSize {
inline const QString kLarge = QStringLiteral("to");
inline const QString kMedium = QStringLiteral("vua");
inline const QString kSmall = QStringLiteral("nho");
} // namespace TableCardSize

using OpenSessions = QHash<QString, BanSessionModel>;

// Grid columns and card shape (width ÷ height) for a card size; `phone`: a window narrower than 600.
int floorColumns(const QString &cardSize, bool phone);
double floorAspectRatio(const QString &cardSize, bool phone);

// The zone cards and rows of a table are drawn with: its own, else the first listed one, else the neutral "Khác".
BanZoneModel neutralZone();
BanZoneModel zoneForTable(const BanTableModel &table, const QList<BanZoneModel> &zones);

// The tables the floor draws in its zone tabs: those of a listed zone (active, not the counter's takeaway zone),
// in list order. The takeaway table and tables of a hidden zone are left out.
bool isFloorTable(const BanTableModel &table, const QList<BanZoneModel> &zones);
QList<BanTableModel> floorTables(const QList<BanTableModel> &tables, const QList<BanZoneModel> &zones);

// The zone whose tab is chosen (1 = the first listed zone), none for "Tất cả" or an index past the end.
std::optional<BanZoneModel> chosenZone(const QList<BanZoneModel> &zones, int selectedZoneIndex);

struct FloorGroup {
    BanZoneModel zone;
    QList<BanTableModel> tables;
    int occupied = 0;
};

// What the grid area shows below the filter row.
struct FloorView {
    enum class Kind {
        NoTables,    // the store has no active table: the set-up state (its button presets no zone)
        Nothing,     // the filters left nothing: a text for "occupied"/"empty", the set-up state for "all"
        Flat,        // a zone tab (or an index past the end): one grid
        Grouped      // "Tất cả": one group per zone that has tables
    };
    Kind kind = Kind::NoTables;
    QList<BanTableModel> tables;  // Flat
    QList<FloorGroup> groups;     // Grouped
    std::optional<QString> presetZoneId; // the zone the set-up button presets
};

FloorView buildFloorView(const QList<BanTableModel> &tables, const OpenSessions &sessions,
                         const QList<BanZoneModel> &zones, int selectedZoneIndex, const QString &filter);

// "5 bàn  •  2 có khách"
QString groupCountText(const FloorGroup &group);

// The figures of an occupied table over its items that are not cancelled.
struct SessionFigures {
    double amount = 0;   // unit price × quantity
    int dishes = 0;      // the quantities' sum, cut to a whole number after adding
    QString staff;       // distinct non-empty adders in order of first appearance, ", " between
};
SessionFigures sessionFigures(const QList<BanSessionItemModel> &items);

// The side panel's figures over the tables the floor draws (`floorTables`): the counter's takeaway table and
// its sessions count nowhere, so "Tổng" is the number of cards of the "Tất cả" tab.
struct PanelFigures {
    int free = 0;
    int serving = 0;
    int total = 0;
    int guests = 0;                     // of the serving tables' sessions
    QList<BanTableModel> servingTables; // in list order
};
PanelFigures panelFigures(const QList<BanTableModel> &tables, const OpenSessions &sessions,
                          const QList<BanZoneModel> &zones);

// A text that changes exactly when what the floor draws from these lists changes (polls that bring the same
// rows redraw nothing).
QString floorSignature(const QList<BanTableModel> &tables, const OpenSessions &sessions,
                       const QList<BanZoneModel> &zones);

// Whole minutes from `openedAtMs` to `nowMs` (toward zero; negative for an opening ahead of the clock).
qint64 elapsedMinutes(qint64 openedAtMs, qint64 nowMs);
// Milliseconds from `nowMs` until `elapsedMinutes` gives another value (at most 60000, or 120000 just ahead of
// the clock).
qint64 msUntilElapsedChanges(qint64 openedAtMs, qint64 nowMs);
// "45p", "1h05p" (the row) and "45p", "1h5p" (the close dialog).
QString elapsedText(qint64 minutes, bool padMinutes = true);
// Above 180 minutes the row warns.
bool elapsedWarns(qint64 minutes);

} // namespace app::ban
