#pragma once
// The shell's fixed tabs (0–14) and the rules that do not depend on the store's roles: slot completion, fixed
// slots and the clock-in gate.
#include "core/models/SessionData.h"

#include <QList>
#include <QRgb>
#include <QSet>
#include <QString>
#include <optional>

namespace app {

struct NavTab {
    int index = 0;
    QString label;
    QString icon;       // AppIcons name
    QString moduleKey;  // the word of a store role's module list (empty: none)
    QRgb accent = 0;    // the slot picker's accent
};

namespace NavTabs {

inline constexpr int kCount = 15;
inline constexpr int kDashboard = 0;
inline constexpr int kPos = 1;
inline constexpr int kInventory = 2;
inline constexpr int kFinance = 3;
inline constexpr int kLoyalty = 4;
inline constexpr int kReports = 5;
inline constexpr int kSettings = 6;
inline constexpr int kTables = 7;
inline constexpr int kKitchen = 8;
inline constexpr int kStaff = 9;
inline constexpr int kTimeClock = 10;
inline constexpr int kRecipes = 11;
inline constexpr int kPayroll = 12;
inline constexpr int kOps = 13;
inline constexpr int kActivityLog = 14;

const QList<NavTab> &catalog();
const NavTab &tab(int index);  // an index outside 0–14 gives tab 0
// The tab of a module word ("pos" → 1 …, "ban" → 7); none for "bill_printer", "log_viewer" and any other word.
std::optional<int> tabForModule(const QString &word);
QSet<int> allTabs();
QList<int> sorted(const QSet<int> &tabs);

// Exactly four entries: the slots, then allowed tabs (ascending) not yet present, then repeats of the first.
QList<int> padSlots(const QList<int> &slotList, const QSet<int> &allowed);
// Members without the owner flag whose role text is neither exactly "owner" nor exactly "manager".
bool hasFixedSlots(bool isOwner, const QString &rawRole);
// [0, 6, X, 13]: X the lowest allowed tab other than 0, 6 and 13, or 6.
QList<int> fixedSlots(const QSet<int> &allowed);
// The bar's slots for the member: fixed ones, or the stored ones that are allowed, completed.
QList<int> barSlots(const QSet<int> &allowed, const QList<int> &stored, bool isOwner, const QString &rawRole);
// Whether the clock-in gate covers `tab` for this session (before looking at the open shift).
bool gateApplies(const std::optional<SessionData> &session, int tab);

} // namespace NavTabs
} // namespace app
