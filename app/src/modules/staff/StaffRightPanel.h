#pragma once
// The wide layout's right panel: "Tổng quan" (members, on shift, not on shift) and "Theo vai trò" (one row per
// distinct raw role text, in first-seen order).
#include "core/models/StaffMember.h"

#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace app::staff {

struct RoleCount;

class StaffRightPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 280;
    explicit StaffRightPanel(QWidget *parent = nullptr);
    // The list to count (the screen passes the last loaded one).
    void setMembers(const QList<StaffMember> &members);
    // "label=value" per row of both cards, in order (tests).
    QStringList rows() const;

private:
    QVBoxLayout *m_col = nullptr;
};

} // namespace app::staff
