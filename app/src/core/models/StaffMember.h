#pragma once
// A member of a store as the staff list shows it, and the outcome of adding one by phone.
#include <QString>
#include <optional>

namespace app {

struct StaffMember {
    QString id;          // the account id
    QString displayName;
    QString phone;
    QString role = QStringLiteral("cashier");
    bool isOwner = false;
    double hourlyRate = 0;
    double baseSalary = 0;
    QString jobDesc;
    std::optional<QString> startDate;     // "yyyy-MM-dd"
    bool isOnShift = false;
    std::optional<QString> shiftConfigId;

    bool operator==(const StaffMember &) const = default;
};

struct AddStaffResult {
    bool success = false;
    QString displayName;  // on success
    QString error;        // on failure

    static AddStaffResult ok(QString name) { return {true, std::move(name), {}}; }
    static AddStaffResult failed(QString message) { return {false, {}, std::move(message)}; }
};

} // namespace app
