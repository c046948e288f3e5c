/*
 * Functions without widgets that select and count staff members and turn amounts, dates and names
 * into display text. They build on each other: filterStaff() joins the role test and the query
 * test, and headerCountText() relies on onShiftCount(). The only state is two constant tables, the
 * shift presets and the palette, built on first use; the matching functions return indexes into
 * them.
 */
#include "modules/staff/StaffRules.h"

#include "core/models/RoleNames.h"
#include "core/utils/MoneyText.h"
#include "core/utils/NameText.h"
#include "core/utils/TypedNumber.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace app::staff {

// No session means no manager. "manager" must match in exact case, while "quản lý" is compared
// after lowering, so "Quản Lý" passes and "Manager" does not.
bool isManagerSession(const std::optional<SessionData> &session) {
    if (!session) return false;
    return session->isOwner || session->role == QLatin1String("manager") ||
           nameKey(session->role).toLower() == QStringLiteral("quản lý");
}

bool matchesStaffQuery(const StaffMember &member, const QString &query) {
    if (query.isEmpty()) return true;
    // Both sides composed: accents typed either way match.
    if (nameKey(member.displayName).toLower().contains(nameKey(query).toLower())) return true;
    // The phone is searched with the query exactly as typed, spaces included. The fallback below
    // swaps a leading 0 for the country code: "0901" becomes "+84901". A lone "0" becomes "+84"
    // and so finds every number stored with that prefix.
    if (member.phone.contains(query)) return true;
    // Phones are stored as "+84…": a number typed with its leading 0 finds them too.
    return query.startsWith(QLatin1Char('0')) && member.phone.contains(QStringLiteral("+84") + query.mid(1));
}

bool matchesRoleFilter(const StaffMember &member, const QString &roleFilter, const QStringList &storeRoleNames) {
    if (roleFilter == QLatin1String("all") || sameName(member.role, roleFilter)) return true;
    // The result is an index into storeRoleNames, so both calls must use the same list. A role
    // that falls under no store role gives no index and does not match.
    const std::optional<int> under = storeRoleIndexFor(member.role, storeRoleNames);
    return under && sameName(storeRoleNames.at(*under), roleFilter);
}

QList<StaffMember> filterStaff(const QList<StaffMember> &members, const QString &roleFilter, const QString &query,
                               const QStringList &storeRoleNames) {
    QList<StaffMember> out;
    for (const StaffMember &m : members)
        if (matchesRoleFilter(m, roleFilter, storeRoleNames) && matchesStaffQuery(m, query)) out.append(m);
    return out;
}

int onShiftCount(const QList<StaffMember> &members) {
    return int(std::count_if(members.begin(), members.end(), [](const StaffMember &m) { return m.isOnShift; }));
}

QList<RoleCount> roleCounts(const QList<StaffMember> &members) {
    QList<RoleCount> out;
    for (const StaffMember &m : members) {
        const QString shown = roleDisplayName(m.role);
        // The search runs on the shown name, so different raw texts with one display name share a
        // row. Appending may invalidate the iterator, which is why only the branch that does not
        // append uses it.
        auto it = std::find_if(out.begin(), out.end(), [&](const RoleCount &r) { return sameName(r.role, shown); });
        if (it == out.end())
            out.append({shown, 1});
        else
            ++it->count;
    }
    return out;
}

QString headerCountText(const QList<StaffMember> &members) {
    return QStringLiteral("%1 thành viên • %2 đang làm ca").arg(members.size()).arg(onShiftCount(members));
}

QString _fmtMoney(double amount) {
    // NaN and infinity count as 0. Truncating before the sign test keeps -0.4 from becoming "-0",
    // while -1234.9 gives "-1,234".
    const double whole = std::isfinite(amount) ? std::trunc(amount) : 0.0;
    // The sign is taken off so that only digits are grouped, and it is put back at the end.
    const QString digits = QString::number(qint64(std::fabs(whole)));
    QString grouped = groupThousands(digits);
    grouped.replace(QLatin1Char('.'), QLatin1Char(','));
    return whole < 0 ? QLatin1Char('-') + grouped : grouped;
}

// The day is taken as the text writes it, with no conversion to local time: a time of 23:30Z keeps
// its UTC day.
QString _fmtDate(const QString &text) {
    QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid()) {
        const QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (at.isValid()) date = at.date();
    }
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : text;
}

// Zero, negative and non-finite amounts give an empty field, which parseSalaryText() reads back as
// 0. The digits are not grouped: 1999.9 gives "1999".
QString amountFieldText(double amount) {
    return amount > 0 && std::isfinite(amount) ? QString::number(qint64(std::trunc(amount))) : QString();
}

QString amountDisplayText(double amount) {
    return amount > 0 ? _fmtMoney(amount) + QStringLiteral("đ") : QStringLiteral("—");
}

// An empty optional means the text was refused, which callers must keep apart from 0.0, the result
// for a blank field.
std::optional<double> parseSalaryText(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return 0.0;
    const std::optional<qint64> amount = parseTypedMoney(trimmed);
    if (!amount) return std::nullopt;
    return double(*amount);
}

QString salaryRefusedMessage() { return QStringLiteral("Số tiền không hợp lệ (chỉ nhập chữ số, ví dụ 2.500.000)"); }

QString initialOf(const QString &displayName) {
    if (displayName.isEmpty()) return QStringLiteral("?");
    // A character outside the basic plane takes two QChars, and cutting after the first would
    // leave half a surrogate pair.
    return displayName.left(displayName.at(0).isHighSurrogate() ? 2 : 1).toUpper();
}

// An end hour below the start hour means the shift runs past midnight, as in 22:00 to 6:00.
// Presets may also overlap: 14 to 22 and 17 to 23.
const QList<ShiftPreset> &shiftPresets() {
    static const QList<ShiftPreset> presets = {
        {QStringLiteral("Ca Sáng"), 6, 0, 14, 0, QStringLiteral("#0EA5E9")},
        {QStringLiteral("Ca Chiều"), 14, 0, 22, 0, QStringLiteral("#F59E0B")},
        {QStringLiteral("Ca Tối"), 17, 0, 23, 0, QStringLiteral("#8B5CF6")},
        {QStringLiteral("Ca Khuya"), 22, 0, 6, 0, QStringLiteral("#1C2151")},
    };
    return presets;
}

// Holds the colour of each preset, at indexes 0, 1, 2 and 7, so swatchMatching() finds a swatch
// for a preset's colour. A preset with a new colour needs an entry here for that to hold.
const QStringList &shiftPalette() {
    static const QStringList palette = {QStringLiteral("#0EA5E9"), QStringLiteral("#F59E0B"), QStringLiteral("#8B5CF6"),
                                        QStringLiteral("#10B981"), QStringLiteral("#EF4444"), QStringLiteral("#F97316"),
                                        QStringLiteral("#EC4899"), QStringLiteral("#1C2151")};
    return palette;
}

std::optional<int> presetMatching(const QString &name) {
    for (int i = 0; i < shiftPresets().size(); ++i)
        if (sameName(shiftPresets().at(i).name, name)) return i;
    return std::nullopt;
}

// The comparison is case-sensitive, so "#0ea5e9" finds nothing. Index 0 is a valid hit: test the
// optional, not the number.
std::optional<int> swatchMatching(const QString &color) {
    const int i = int(shiftPalette().indexOf(color));
    return i >= 0 ? std::optional<int>(i) : std::nullopt;
}

} // namespace app::staff
