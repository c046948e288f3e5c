/*
 * Reads and writes the salary settings of the current store's members and lists the members that
 * can be given some. Without a store the reads answer an empty list, but upsert throws, so that a
 * save cannot seem to have worked. Overtime values are whole hundredths in memory and become
 * decimals only when the row is built. Each method takes m_client into a local before its first
 * wait.
 */
#include "modules/tinhluong/repositories/StaffSalaryConfigRepo.h"

#include "core/models/RowReader.h"
#include "core/repositories/RepositoryHelpers.h"
#include "modules/tinhluong/repositories/PayrollCalls.h"

#include <algorithm>

namespace app::tinhluong {

using platform::backend::BackendClient;
using platform::backend::OrderOptions;

namespace {

// numeric(…, 2) from hundredths: whole values as integers, others as the nearest double, which the JSON text
// writes in its shortest form ("8.5", "1.15"), so the server reads the exact decimal.
Json hundredthsJson(int hundredths) {
    // 800 is sent as 8 and 850 as 8.5. The divisor 100.0 in the other branch matters: an integer
    // division would turn 850 into 8 and lose the half hour.
    if (hundredths % 100 == 0) return Json(hundredths / 100);
    return Json(hundredths / 100.0);
}

} // namespace

QCoro::Task<QList<StaffSalaryConfig>> StaffSalaryConfigRepo::fetchAll() {
    BackendClient *client = m_client; // the repository may be gone after a wait
    try {
        const std::optional<QString> store = co_await currentPayrollStore();
        if (!store) co_return QList<StaffSalaryConfig>{};
        OrderOptions byNameDescending;
        byNameDescending.ascending = false;
        // Without this, PostgreSQL would list configurations that have no staff name first in a
        // descending order.
        byNameDescending.nullsFirst = false;
        auto query = (client ? *client : sb()).from(QStringLiteral("staff_salary_configs"));
        query.select()
            .eq(QStringLiteral("store_id"), textJson(*store))
            .order(QStringLiteral("staff_name"), byNameDescending);
        const QList<Json> rowsRead = co_await rows::readAll(query);
        QList<StaffSalaryConfig> configs;
        for (const Json &row : rowsRead) configs << StaffSalaryConfig::fromMap(row);
        co_return configs;
    } catch (...) {
        printFailure("fetchAll", std::current_exception(), "[SalaryCfg]");
        throw;
    }
}

QCoro::Task<> StaffSalaryConfigRepo::upsert(StaffSalaryConfig v) {
    BackendClient *client = m_client;
    const QString store = co_await requirePayrollStore();
    // The row carries no id: store and member together decide whether it is inserted or overwrites
    // the existing one.
    Json row = Json::object();
    row["store_id"] = textJson(store);
    row["user_id"] = textJson(v.userId);
    row["staff_name"] = textJson(v.staffName);
    row["role"] = textJson(v.role);
    row["salary_mode"] = textJson(v.salaryMode);
    row["base_salary"] = v.baseSalary;
    row["hourly_rate"] = v.hourlyRate;
    row["daily_rate"] = v.dailyRate;
    row["expected_days"] = v.expectedDays;
    row["deduction_per_late"] = v.deductionPerLate;
    row["ot_threshold_hours"] = hundredthsJson(v.otThresholdHundredths);
    row["ot_multiplier"] = hundredthsJson(v.otMultiplierHundredths);
    // Sent with each save, because a column default would act only on an insert and leave an
    // overwritten row with its old time.
    row["updated_at"] = textJson(rows::isoUtc(QDateTime::currentDateTimeUtc()));
    platform::backend::UpsertOptions options;
    // Names the columns of the conflict key; PostgreSQL accepts them only if a unique constraint
    // or index covers exactly this pair. A second save for the same member then replaces the
    // values instead of adding a row.
    options.onConflict = QStringLiteral("store_id,user_id");
    auto query = (client ? *client : sb()).from(QStringLiteral("staff_salary_configs"));
    query.upsert(row, options);
    // Only the write's own refusals are reworded; a missing store has already been thrown above.
    try {
        co_await query.execute();
    } catch (...) {
        rethrowPayrollFailure(std::current_exception());
    }
}

QCoro::Task<QList<StaffOption>> StaffSalaryConfigRepo::_loadStaffList() {
    BackendClient *client = m_client;
    try {
        const std::optional<QString> store = co_await currentPayrollStore();
        if (!store) co_return QList<StaffOption>{};
        auto query = (client ? *client : sb()).from(QStringLiteral("store_members"));
        // The nested select brings each member's account along in the same request, as an object
        // under the key "user_accounts".
        query.select(QStringLiteral("id,user_id,role,user_accounts(display_name)"))
            .eq(QStringLiteral("store_id"), textJson(*store))
            .neq(QStringLiteral("role"), "owner");
        const QList<Json> rowsRead = co_await rows::readAll(query);
        QList<StaffOption> options;
        for (const Json &row : rowsRead) {
            const RowReader r(row, "store_members");
            StaffOption o;
            o.userId = r.requiredText("user_id");
            o.role = r.text("role", QString());
            o.displayName = QStringLiteral("Không tên");
            // The embedded account can be null or absent, for instance when the account row is not
            // readable. The member is still listed, under the name set above.
            const auto account = row.find("user_accounts");
            if (account != row.end() && account->is_object()) {
                const RowReader a(*account, "user_accounts");
                o.displayName = a.text("display_name", o.displayName);
            }
            options << o;
        }
        // Sorted here because the name sits in the embedded account. The comparison goes by code
        // units, so "Z" comes before "a" and "Đ" after both; members of the same name keep the
        // order they were read in.
        std::stable_sort(options.begin(), options.end(), [](const StaffOption &a, const StaffOption &b) {
            return QString::compare(a.displayName, b.displayName, Qt::CaseSensitive) < 0;
        });
        co_return options;
    } catch (...) {
        printFailure("_loadStaffList", std::current_exception(), "[SalaryConfig]");
        throw;
    }
}

} // namespace app::tinhluong
