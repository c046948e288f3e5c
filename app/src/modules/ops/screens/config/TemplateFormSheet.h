#pragma once
// `_TemplateFormSheet`: creates or edits a checklist task template — title, description, target time, proof
// photo, priority, weekdays (kept in picking order), role, shift and assigned members. The role list follows
// `opsStoreRolesProvider`; shifts and members are read once per opening. An untouched role or shift keeps the
// template's own. A new template keeps the id it got when the form opened, so a save retried after a failure
// writes one row. A failed save shows "Lỗi: …" and keeps everything; a blank title saves nothing.
//
//   auto *form = new TemplateFormSheet(t, [](OpsTaskTemplateModel m) { return saveTemplate(std::move(m)); });
//   co_await showBottomSheet(this, form, {.scrollControlled = true, .transparentBackground = true});
#include "core/models/ShiftConfig.h"
#include "core/models/StaffMember.h"
#include "modules/ops/models/OpsRoleModel.h"
#include "modules/ops/rules/OpsConfigRules.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace app {
class BusyButton;
class ToggleSwitch;
} // namespace app

namespace app::ops {

class TemplateFormSheet : public QWidget {
    Q_OBJECT
public:
    // Completes when the row is written; fails when the write fails.
    using SaveAction = std::function<QCoro::Task<>(OpsTaskTemplateModel)>;

    TemplateFormSheet(std::optional<OpsTaskTemplateModel> tmpl, SaveAction save, QWidget *parent = nullptr);

    const OpsTemplateDraft &draft() const { return m_draft; }
    QString heading() const;
    QLineEdit *titleField() const { return m_title; }
    QPlainTextEdit *descriptionField() const { return m_description; }
    QLineEdit *targetTimeField() const { return m_target; }
    QComboBox *roleList() const { return m_roles; }
    QComboBox *shiftList() const { return m_shifts; }
    QPushButton *priorityButton(const QString &priority) const;
    QPushButton *dayChip(int day) const;
    QPushButton *staffChip(const QString &userId) const;
    QWidget *photoRow() const { return m_photoRow; }
    BusyButton *saveButton() const { return m_save; }
    // The shift and member lists arrived (or failed).
    bool listsLoaded() const { return m_shiftsLoaded && m_staffLoaded; }

    void _save();

private:
    static QCoro::Task<> loadLists(QPointer<TemplateFormSheet> self, QString storeId);
    static QCoro::Task<> runSave(QPointer<TemplateFormSheet> self, SaveAction save, OpsTaskTemplateModel model);

    void buildPriorities(QVBoxLayout *col);
    void buildDays(QVBoxLayout *col);
    void showRoles(const QList<OpsRoleModel> &roles);
    void showShifts(const QList<ShiftConfig> &shifts);
    void showStaff(const QList<StaffMember> &staff);
    void refreshChoices();

    OpsTemplateDraft m_draft;
    SaveAction m_saveAction;
    QList<OpsRoleModel> m_roleItems;
    QList<ShiftConfig> m_shiftItems;
    bool m_shiftsLoaded = false;
    bool m_staffLoaded = false;

    QLabel *m_heading = nullptr;
    QLineEdit *m_title = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QLineEdit *m_target = nullptr;
    QWidget *m_photoRow = nullptr;
    ToggleSwitch *m_photoSwitch = nullptr;
    QList<QPushButton *> m_priorities;
    QList<QPushButton *> m_days;
    QWidget *m_roleSection = nullptr;
    QComboBox *m_roles = nullptr;
    QWidget *m_shiftSection = nullptr;
    QComboBox *m_shifts = nullptr;
    QWidget *m_staffSection = nullptr;
    QList<QPushButton *> m_staffChips;
    BusyButton *m_save = nullptr;
};

} // namespace app::ops
