#pragma once
// The sheet that adds ("Thêm cấu hình lương") or edits ("Chỉnh cấu hình lương") a member's salary
// configuration: member and job title, mode, the mode's rates and the day count, the late penalty and the
// overtime rule, "Lưu cấu hình". A save without a member shows "Vui lòng chọn nhân viên"; an unreadable number
// is refused with its field's message; a failed save shows "Lỗi: …" and keeps the sheet and its values.
#include "modules/tinhluong/models/StaffSalaryConfig.h"
#include "modules/tinhluong/repositories/StaffSalaryConfigRepo.h"

#include <QPointer>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace app::tinhluong {

class SalaryConfigEditSheet : public QWidget {
    Q_OBJECT
public:
    explicit SalaryConfigEditSheet(std::optional<StaffSalaryConfig> config, QWidget *parent = nullptr);
    // Shows the sheet (opens at 90 % of the height, dragged between half and 95 %).
    static SalaryConfigEditSheet *open(QWidget *context, std::optional<StaffSalaryConfig> config);

    void selectMode(const QString &mode);
    QString mode() const { return m_mode; }
    // Picks the member at `index` of the loaded list (what choosing an entry does).
    void chooseMember(int index);
    const std::optional<StaffOption> &chosenMember() const { return m_chosen; }
    const QList<StaffOption> &staffOptions() const { return m_options; }
    bool isLoadingStaff() const { return m_loadingStaff; }
    bool isBusy() const { return m_busy; }
    void save();

private:
    static QCoro::Task<> loadStaff(QPointer<SalaryConfigEditSheet> self);
    static QCoro::Task<> saveFlow(QPointer<SalaryConfigEditSheet> self, StaffSalaryConfig values);
    QLineEdit *moneyField(const QString &name, const QString &text, const QString &placeholder);
    QWidget *labelled(const QString &label, QWidget *field);
    void fillPicker();
    void setBusy(bool busy);

    std::optional<StaffSalaryConfig> m_config;
    std::optional<StaffOption> m_chosen;
    QList<StaffOption> m_options;
    QString m_mode = QStringLiteral("M1");
    bool m_loadingStaff = true;
    bool m_busy = false;

    QComboBox *m_picker = nullptr;
    QWidget *m_pickerRing = nullptr;
    QLineEdit *m_role = nullptr;
    QList<QPushButton *> m_modeRows;
    QWidget *m_hourlyRow = nullptr;
    QWidget *m_baseRow = nullptr;
    QWidget *m_dailyRow = nullptr;
    QLineEdit *m_hourly = nullptr;
    QLineEdit *m_base = nullptr;
    QLineEdit *m_daily = nullptr;
    QLineEdit *m_days = nullptr;
    QLineEdit *m_late = nullptr;
    QLineEdit *m_threshold = nullptr;
    QLineEdit *m_multiplier = nullptr;
    QPushButton *m_save = nullptr;
    QWidget *m_saveRing = nullptr;
};

} // namespace app::tinhluong
