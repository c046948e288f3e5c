#pragma once
// "Cấu hình lương": the store's salary configurations as cards (staff names Z to A), "Thêm cấu hình" and the
// edit sheet. A failed read shows "Lỗi: …" with "Thử lại".
#include "modules/tinhluong/models/StaffSalaryConfig.h"

#include <QFrame>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace app::tinhluong {

class StaffSalaryConfigScreen : public QWidget {
    Q_OBJECT
public:
    explicit StaffSalaryConfigScreen(QWidget *parent = nullptr);
    // Opens the edit sheet: adding with none, else editing that configuration.
    void openEditor(const std::optional<StaffSalaryConfig> &config);
    void reload();

private:
    void render();
    QVBoxLayout *m_body = nullptr;
};

// One configuration: avatar, name, role ("Nhân viên" when none), the mode chip and its rate text.
class ConfigCard : public QFrame {
    Q_OBJECT
public:
    ConfigCard(StaffSalaryConfig config, std::function<void()> onTap, QWidget *parent = nullptr);
    const StaffSalaryConfig &config() const { return m_config; }

    // "25K/giờ", "7500K/tháng", "7500K/tháng + 30K/giờ OT", "300K/ngày"; "" for another mode.
    static QString rateText(const StaffSalaryConfig &config);

private:
    StaffSalaryConfig m_config;
    std::function<void()> m_onTap;
};

} // namespace app::tinhluong
