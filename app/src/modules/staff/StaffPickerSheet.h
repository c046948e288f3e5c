#pragma once
// The members a shift may take ("Thêm vào <ca>"): a tap closes the sheet and assigns that member.
#include "core/models/StaffMember.h"

#include <QColor>
#include <QWidget>
#include <functional>

namespace app::staff {

class StaffPickerSheet : public QWidget {
    Q_OBJECT
public:
    using Pick = std::function<void(const StaffMember &)>;
    StaffPickerSheet(QList<StaffMember> members, QColor color, QString shiftName, Pick onPick,
                     QWidget *parent = nullptr);
    static StaffPickerSheet *open(QWidget *context, QList<StaffMember> members, QColor color, QString shiftName,
                                  Pick onPick);

    const QList<StaffMember> &offered() const { return m_members; }
    void pick(const StaffMember &member);

private:
    QList<StaffMember> m_members;
    Pick m_onPick;
};

} // namespace app::staff
