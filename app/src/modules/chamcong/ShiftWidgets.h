#pragma once
// What the member's clock and the manager view both show: the member's figures (_StatsRow), the shift card
// (_ShiftRow) and its compact form (_ShiftRowCompact) with the location badge, the empty notice
// (_EmptyShifts), the photo placeholder and the wide layout's right panel (_ChamCongRightPanel).
#include "core/models/ShiftRecord.h"
#include "modules/chamcong/ChamCongRules.h"

#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QList>
#include <optional>

class QLabel;
class QPainter;

namespace app {
class NetworkImage;
}

namespace app::chamcong {

QLabel *textLabel(const QString &text, int pixelSize, QRgb color, bool bold, QWidget *parent);
// An icon of AppIcons in a square label of `size`.
QLabel *iconLabel(const QString &name, QRgb color, int size, QWidget *parent);
// The photo of a shift (or the person placeholder) in a square of `size`.
NetworkImage *shiftPhoto(const ShiftRecord &shift, int size, QWidget *parent);
void paintAvatarPlaceholder(QPainter &p, const QRectF &box);

// Three chips: "Ca hôm nay", "Giờ hôm nay", "Giờ tuần".
class StatsRow : public QFrame {
    Q_OBJECT
public:
    explicit StatsRow(QWidget *parent = nullptr);
    void setShifts(const QList<ShiftRecord> &shifts, const QDateTime &now);

private:
    QLabel *m_todayShifts;
    QLabel *m_todayHours;
    QLabel *m_weekHours;
};

// The location badge of one shift ("⚠️ Lệch 250m", "✓ Ở quán", "⚠️ Không GPS"); hidden without one.
class LocationBadgeLabel : public QLabel {
    Q_OBJECT
public:
    explicit LocationBadgeLabel(QWidget *parent = nullptr);
    void setBadge(const LocationBadge &badge);
    BadgeKind kind() const { return m_kind; }

private:
    BadgeKind m_kind = BadgeKind::None;
};

// A shift card (full or compact). Open shifts show "LIVE" and a duration that moves with refresh().
class ShiftRow : public QFrame {
    Q_OBJECT
public:
    enum class Kind { Full, Compact };
    ShiftRow(const ShiftRecord &shift, Kind kind, bool showName, QWidget *parent = nullptr);

    const ShiftRecord &shift() const { return m_shift; }
    void setStoreLocation(const std::optional<StoreLocation> &location);
    void refresh(const QDateTime &now);

private:
    ShiftRecord m_shift;
    LocationBadgeLabel *m_badge;
    QLabel *m_duration;
};

// A white card with a fingerprint, `text` (default "Chưa có ca nào") and a hint.
class EmptyShifts : public QFrame {
    Q_OBJECT
public:
    explicit EmptyShifts(const QString &text = QString(), QWidget *parent = nullptr);
};

// "Tổng quan" beside wide layouts.
class ChamCongRightPanel : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 280;
    explicit ChamCongRightPanel(QWidget *parent = nullptr);
    void setShifts(const QList<ShiftRecord> &shifts, const QDateTime &now);

private:
    QLabel *m_total;
    QLabel *m_open;
    QLabel *m_today;
    QLabel *m_hours;
};

} // namespace app::chamcong
