#pragma once
// "Ca làm việc", the last section of the permissions tab: the store's shift configurations as cards (edit,
// delete, members panel), the form sheet for a new shift, and the members of each shift.
#include "core/models/ShiftConfig.h"
#include "core/models/StaffMember.h"
#include "modules/staff/StaffWidgets.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace app::staff {

// The members of one shift, read when the panel opens: chips of the assigned members and "Thêm" for the others.
class ShiftStaffPanel : public QWidget {
    Q_OBJECT
public:
    ShiftStaffPanel(ShiftConfig shift, QString storeId, QColor color, std::function<void()> onMembersChanged,
                    QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    QString loadError() const { return m_error; }
    // Members whose shift is this one, in list order.
    QList<StaffMember> _assigned() const;
    // Members without the owner flag whose shift is anything else, in list order.
    QList<StaffMember> _unassigned() const;
    void _remove(const StaffMember &member);
    void _showAddPicker();
    void _load();
    // Closes the panel (its card folded): a write still running reads nothing again afterwards.
    void fold();
    bool isFolded() const { return m_folded; }

private:
    static QCoro::Task<> load(QPointer<ShiftStaffPanel> self, QString store);
    static QCoro::Task<> assign(QPointer<ShiftStaffPanel> self, std::optional<QString> shiftId, QString store,
                                QString userId);
    void render();

    ShiftConfig m_shift;
    QString m_storeId;
    QColor m_color;
    std::function<void()> m_onMembersChanged;
    bool m_loading = true;
    bool m_folded = false;
    QString m_error;
    QList<StaffMember> m_members;
    QVBoxLayout *m_col = nullptr;
};

// One shift: stripe and clock in its colour, name and time window, the members pill, edit and delete.
class ShiftConfigCard : public StripeCard {
    Q_OBJECT
public:
    using Action = std::function<void(const ShiftConfig &)>;
    // `onEdit` and `onDelete` get the shift as the card shows it now.
    ShiftConfigCard(ShiftConfig shift, QString storeId, Action onEdit, Action onDelete,
                    std::function<void()> onMembersChanged, QWidget *parent = nullptr);
    void setShift(const ShiftConfig &shift);
    const ShiftConfig &shift() const { return m_shift; }
    bool isOpen() const { return m_panel != nullptr; }
    void setOpen(bool open);
    ShiftStaffPanel *panel() const { return m_panel; }

private:
    void refresh();
    ShiftConfig m_shift;
    QString m_storeId;
    std::function<void()> m_onMembersChanged;
    QLabel *m_name = nullptr;
    QLabel *m_time = nullptr;
    QLabel *m_clock = nullptr;
    QPushButton *m_pill = nullptr;
    QVBoxLayout *m_col = nullptr;
    QPointer<ShiftStaffPanel> m_panel;
};

class ShiftConfigSection : public QWidget {
    Q_OBJECT
public:
    explicit ShiftConfigSection(QString storeId, QWidget *parent = nullptr);
    QList<ShiftConfigCard *> cards() const;
    ShiftConfigCard *cardNamed(const QString &name) const;
    // "loading", "error", "empty" or "list".
    QString state() const { return m_state; }
    void openNewShiftForm();
    void deleteShift(const ShiftConfig &shift);

private:
    static QCoro::Task<> remove(QPointer<ShiftConfigSection> self, QString id);
    void render();

    QString m_storeId;
    QString m_state;
    QVBoxLayout *m_list = nullptr;
    QHash<QString, QPointer<ShiftConfigCard>> m_cards;
    QList<QPointer<ShiftConfigCard>> m_order;
};

} // namespace app::staff
