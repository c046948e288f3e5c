#pragma once
// One member of the store in a sheet that opens at 75 % of the height and is dragged between 40 and 95 %: who
// the member is, the role badge, the shift state and the staff profile. A manager edits the profile, changes the
// role and removes any member without the owner flag; everyone else sees it read-only.
#include "core/models/StaffMember.h"
#include "core/models/StoreRole.h"
#include "modules/staff/RoleBadge.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace app {
class BusyButton;
}

namespace app::staff {

class InitialCircle;

class StaffDetailSheet : public QWidget {
    Q_OBJECT
public:
    StaffDetailSheet(StaffMember member, bool isManager, std::function<void()> onChanged, QWidget *parent = nullptr);

    // Opens the sheet over the navigator of `context`; returns it (it belongs to the sheet route).
    static StaffDetailSheet *open(QWidget *context, StaffMember member, bool isManager,
                                  std::function<void()> onChanged);

    // The edit switch, the role section and "Xóa" are offered: a manager viewing a member without the owner flag.
    bool canEdit() const { return m_isManager && !m_member.isOwner; }
    const StaffMember &member() const { return m_member; }
    const RoleBadge &badge() const { return m_badge; }
    QString role() const { return m_role; }
    bool isSaving() const { return m_saving; }
    bool isEditing() const { return m_editing; }
    void setEditing(bool editing);
    void chooseRole(const QString &name);

    void _saveRole();
    void _saveProfile();
    void _confirmRemove();
    // Opens the date picker on the start-date field.
    void pickStartDate();

private:
    // Awaits a save; a failure ends the saving state and is shown. True when it worked and the sheet is still open.
    static QCoro::Task<bool> finishSave(QPointer<StaffDetailSheet> self, QCoro::Task<> save);
    static QCoro::Task<> saveRole(QPointer<StaffDetailSheet> self, QString viewer, QString store, QString role);
    static QCoro::Task<> saveProfile(QPointer<StaffDetailSheet> self, QString store, QString jobDesc,
                                     std::optional<QString> startDate, double baseSalary, double hourlyRate);
    static QCoro::Task<> confirmRemove(QPointer<StaffDetailSheet> self);
    static QCoro::Task<> pickDate(QPointer<StaffDetailSheet> self);
    void render();
    void renderProfile();
    void renderRoleChoice();
    void setSaving(bool saving);
    QWidget *buildForm();
    QWidget *buildReadOnly();

    StaffMember m_member;
    bool m_isManager;
    std::function<void()> m_onChanged;
    RoleBadge m_badge;
    QString m_role;
    bool m_saving = false;
    bool m_editing = false;
    QStringList m_comboRoles;

    InitialCircle *m_initial = nullptr;
    QLabel *m_badgeLine = nullptr;
    QPushButton *m_editSwitch = nullptr;
    QVBoxLayout *m_profileHost = nullptr;
    QWidget *m_profile = nullptr;
    QPlainTextEdit *m_jobDesc = nullptr;
    QLineEdit *m_baseSalary = nullptr;
    QLineEdit *m_hourlyRate = nullptr;
    QLineEdit *m_startDate = nullptr;
    QLabel *m_baseSalaryError = nullptr;
    QLabel *m_hourlyRateError = nullptr;
    BusyButton *m_saveProfile = nullptr;
    QVBoxLayout *m_roleHost = nullptr;
    QComboBox *m_roleCombo = nullptr;
    BusyButton *m_saveRole = nullptr;
    QPushButton *m_remove = nullptr;
};

} // namespace app::staff
