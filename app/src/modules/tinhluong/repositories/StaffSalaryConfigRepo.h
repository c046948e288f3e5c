#pragma once
// The store's salary configurations (`staff_salary_configs`), one per member. Tagged "[SalaryCfg]".
//
//   QList<StaffSalaryConfig> all = co_await StaffSalaryConfigRepo().fetchAll();   // staff names Z to A
//   co_await repo.upsert(config);                                                  // owner, managers, accountants
#include "modules/tinhluong/models/StaffSalaryConfig.h"
#include "platform/backend/RepositoryBase.h"

#include <QList>
#include <QString>

namespace app::tinhluong {

// A member the edit sheet can pick.
struct StaffOption {
    QString userId;
    QString displayName;
    QString role;

    bool operator==(const StaffOption &o) const { return userId == o.userId; }
};

class StaffSalaryConfigRepo : public platform::backend::RepositoryBase {
public:
    // Its calls go through `client` (nullptr: the shared client, looked up at each call).
    explicit StaffSalaryConfigRepo(platform::backend::BackendClient *client = nullptr) : m_client(client) {}

    // The current store's configurations, staff names Z to A (no name last). Empty without a store. A failed
    // read prints "[SalaryCfg] fetchAll error: …" and throws (never an empty list in its place).
    QCoro::Task<QList<StaffSalaryConfig>> fetchAll();
    // Writes the member's configuration (conflict key store and member; its id is the server's), every numeric
    // column, also those the mode does not use. Without a store: "Chưa chọn quán".
    QCoro::Task<> upsert(StaffSalaryConfig values);
    // The store's members other than the owner, by display name ("Không tên" when none), code unit order.
    // Empty without a store; a failure prints "[SalaryConfig] _loadStaffList error: …" and throws.
    QCoro::Task<QList<StaffOption>> _loadStaffList();

private:
    platform::backend::BackendClient *m_client;
};

} // namespace app::tinhluong
