/*
 * Carries payroll from worked shifts to paid records. generateForPeriod is the main path:
 * aggregateShifts finds who worked, buildPayConfigs joins them with the saved configurations, and
 * generatePeriodRecords turns the result into inputs that saveRecords sends in one call. Lists are
 * read straight from the tables, while records, items, totals, status and payment are changed by
 * server functions. A new period is inserted directly under an id chosen before sending, so that a
 * repeated try can be recognised. The table reads print a failure and pass it on, which lets
 * callers tell an empty result from a failed one.
 */
#include "modules/tinhluong/repositories/TinhLuongRepository.h"

#include "core/models/RowReader.h"
#include "core/repositories/RepositoryHelpers.h"
#include "core/services/UserAuthService.h"
#include "modules/finance/FinanceApi.h"
#include "modules/tinhluong/repositories/PayrollCalls.h"
#include "modules/tinhluong/repositories/StaffSalaryConfigRepo.h"
#include "platform/backend/BackendError.h"
#include "platform/state/State.h"

#include <QDebug>
#include <QHash>
#include <QSet>
#include <cmath>
#include <cstdlib>

namespace app::tinhluong {

using platform::backend::BackendClient;
using platform::backend::BackendError;
using platform::backend::OrderOptions;

namespace {

OrderOptions descendingNullsLast() {
    OrderOptions o;
    o.ascending = false;
    // PostgreSQL would otherwise put nulls first in a descending order.
    o.nullsFirst = false;
    return o;
}

QDate dateOf(const QString &text) {
    const QDate d = QDate::fromString(text, Qt::ISODate);
    // QDate reports bad text only through isValid(): "2025-02-30" gives an invalid date. Throwing
    // here keeps such a date out of the comparisons and time windows built from it.
    if (!d.isValid()) throw platform::AppError(QStringLiteral("Ngày không hợp lệ: ") + text);
    return d;
}

// Corrects a period's stored total on the server; only prints what happened.
QCoro::Task<> healPeriodTotal(BackendClient *client, QString periodId, QString name, qint64 stored, qint64 sum) {
    // Nothing may leave this coroutine, as its caller does not wait for it and could not take the
    // exception. The arguments come by value for the same reason: they must outlive the caller's
    // variables. `stored` and `sum` serve the printed line only; the server is sent just the
    // period id and works out the total itself.
    try {
        Json args = Json::object();
        args["p_period_id"] = textJson(periodId);
        co_await callPayrollFunction(QStringLiteral("refresh_payroll_period_total"), args, client);
        qInfo().noquote()
            << QStringLiteral("[TinhLuong] auto-healed period %1: %2 → %3")
                   .arg(name, QString::number(stored), QString::number(sum));
    } catch (...) {
        qInfo().noquote() << QStringLiteral("[TinhLuong] heal error: ") + platform::errorText(std::current_exception());
    }
}

// T needs a static fromMap that takes a row. If it throws for one row, the whole list fails; no
// row is skipped.
template <typename T>
QList<T> mapRows(const QList<Json> &rowsRead) {
    QList<T> out;
    out.reserve(rowsRead.size());
    for (const Json &row : rowsRead) out << T::fromMap(row);
    return out;
}

// Sends what the pay is worked out from; the net pay itself is not among the keys. The overtime
// multiplier stays in whole hundredths here, unlike the decimal in the configuration table: 1.5 is
// sent as 150.
Json inputJson(const PayrollInput &in, const QString &recordId) {
    Json o = Json::object();
    o["id"] = textJson(recordId);
    o["user_id"] = textJson(in.userId);
    o["staff_name"] = textJson(in.staffName);
    o["role"] = in.role ? textJson(*in.role) : Json(nullptr);
    // From here on the values are sent whatever the salary mode, including rates that the mode may
    // not use.
    o["salary_mode"] = textJson(in.salaryMode);
    o["base_salary"] = in.baseSalary;
    o["hourly_rate"] = in.hourlyRate;
    o["total_seconds"] = in.totalSeconds;
    o["overtime_seconds"] = in.overtimeSeconds;
    o["work_days"] = in.workDays;
    o["absent_days"] = in.absentDays;
    o["late_count"] = in.lateCount;
    o["late_penalty"] = in.latePenalty;
    o["ot_multiplier_hundredths"] = in.otMultiplierHundredths;
    return o;
}

QCoro::Task<Json> saveRecords(BackendClient *client, QString periodId, Json records) {
    Json args = Json::object();
    args["p_period_id"] = textJson(periodId);
    // All records of a period travel in one call, not one call per member, so a refusal concerns
    // the whole list.
    args["p_records"] = records;
    const Json answer = co_await callPayrollFunction(QStringLiteral("save_payroll_records"), args, client);
    co_return answer;
}

// A record row answered by a function; none for a null answer.
std::optional<PayrollRecordModel> recordOrNone(const Json &answer) {
    // contains() has to come before at(), which throws on a missing key. An object whose id is
    // null counts as none too, so a row made of nulls does not reach fromMap.
    if (!answer.is_object() || !answer.contains("id") || answer.at("id").is_null()) return std::nullopt;
    return PayrollRecordModel::fromMap(answer);
}

} // namespace

QCoro::Task<std::optional<QString>> TinhLuongRepository::_storeId() { return currentPayrollStore(); }

// ---------------------------------------------------------------------------------------------------- reads

QCoro::Task<QList<PayrollPeriodModel>> TinhLuongRepository::fetchPeriods() {
    // Two reads are joined in memory: the periods, then the net pay of all their records in one
    // request. The records' sum is what the caller sees, and a stored total that has drifted from
    // it is corrected on the server along the way.
    try {
        const std::optional<QString> store = co_await _storeId();
        if (!store) co_return QList<PayrollPeriodModel>{};
        // Both reads take the client now: it must not be reached again after a wait (it may be gone by then).
        BackendClient &client = backend();
        auto periodsQuery = client.from(QStringLiteral("payroll_periods"));
        auto netQuery = client.from(QStringLiteral("payroll_records"));
        periodsQuery.select()
            .eq(QStringLiteral("store_id"), textJson(*store))
            .order(QStringLiteral("created_at"), descendingNullsLast());
        const QList<Json> periodRows = co_await rows::readAll(periodsQuery);
        QList<PayrollPeriodModel> periods = mapRows<PayrollPeriodModel>(periodRows);
        // Without periods there are no ids to ask for, so the second request is skipped.
        if (periods.isEmpty()) co_return periods;

        Json ids = Json::array();
        for (const PayrollPeriodModel &p : periods) ids.push_back(textJson(p.id));
        netQuery.select(QStringLiteral("id,period_id,net_pay")).in(QStringLiteral("period_id"), ids);
        const QList<Json> netRows = co_await rows::readAll(netQuery);
        QHash<QString, qint64> sums;
        for (const Json &row : netRows) {
            const RowReader r(row, "payroll_records");
            // Each net pay is rounded to a whole amount before it is added, so the sums stay exact
            // integers.
            sums[r.requiredText("period_id")] += qint64(std::llround(r.number("net_pay", 0)));
        }
        for (PayrollPeriodModel &p : periods) {
            const auto sum = sums.constFind(p.id);
            // A period without records has no sum to compare with and keeps its stored total.
            if (sum == sums.constEnd()) continue;
            // A difference of 1 is let pass as rounding: stored 1000 against a sum of 1001 starts
            // nothing, against 1002 it starts a correction. The task is deliberately not awaited;
            // a QCoro task starts at once and runs on after its handle is dropped, so the list
            // does not wait for it.
            if (std::llabs(*sum - p.totalAmount) > 1) healPeriodTotal(&backend(), p.id, p.name, p.totalAmount, *sum);
            // Also done when the difference is within the tolerance, so the total shown is the sum
            // of the records even if the stored one is off by 1.
            p = p.copyWith(*sum);
        }
        co_return periods;
    } catch (...) {
        printFailure("fetchPeriods", std::current_exception());
        throw;
    }
}

QCoro::Task<QList<PayrollRecordModel>> TinhLuongRepository::fetchRecords(QString periodId) {
    try {
        auto query = backend().from(QStringLiteral("payroll_records"));
        // Staff names run from Z to A, with unnamed records at the end.
        query.select()
            .eq(QStringLiteral("period_id"), textJson(periodId))
            .order(QStringLiteral("staff_name"), descendingNullsLast());
        const QList<Json> rowsRead = co_await rows::readAll(query);
        co_return mapRows<PayrollRecordModel>(rowsRead);
    } catch (...) {
        printFailure("fetchRecords", std::current_exception());
        throw;
    }
}

QCoro::Task<std::optional<PayrollRecordModel>> TinhLuongRepository::fetchRecordById(QString recordId) {
    try {
        auto query = backend().from(QStringLiteral("payroll_records"));
        // maybeSingle() makes a missing row a null answer and not an error. The caller gets
        // nullopt for a record that is not there and an exception for a read that failed.
        query.select().eq(QStringLiteral("id"), textJson(recordId)).maybeSingle();
        const Json row = co_await query.execute();
        if (row.is_null()) co_return std::nullopt;
        co_return PayrollRecordModel::fromMap(row);
    } catch (...) {
        printFailure("fetchRecordById", std::current_exception());
        throw;
    }
}

QCoro::Task<QList<PayrollItemModel>> TinhLuongRepository::fetchItems(QString recordId) {
    try {
        auto query = backend().from(QStringLiteral("payroll_items"));
        query.select()
            .eq(QStringLiteral("record_id"), textJson(recordId))
            .order(QStringLiteral("created_at"), descendingNullsLast());
        const QList<Json> rowsRead = co_await rows::readAll(query);
        co_return mapRows<PayrollItemModel>(rowsRead);
    } catch (...) {
        printFailure("fetchItems", std::current_exception());
        throw;
    }
}

QCoro::Task<QList<MyPayslipEntry>> TinhLuongRepository::fetchMyPayslips() {
    try {
        const std::optional<QString> store = co_await _storeId();
        const std::optional<SessionData> session = co_await UserAuthService::getCurrentSession();
        // The user id is only checked, not sent: the function gets the store as its one argument.
        // Without a store or a signed-in member the answer is empty and no call is made.
        if (!store || !session || session->userId.isEmpty()) co_return QList<MyPayslipEntry>{};
        Json args = Json::object();
        args["p_store_id"] = textJson(*store);
        const Json answer = co_await callPayrollFunction(QStringLiteral("my_payslips"), args, &backend());
        QList<MyPayslipEntry> entries;
        for (const Json &row : answer) entries << MyPayslipEntry::fromMap(row);
        co_return entries;
    } catch (...) {
        printFailure("fetchMyPayslips", std::current_exception());
        throw;
    }
}

QCoro::Task<std::optional<MyPayslipEntry>> TinhLuongRepository::fetchRecordWithPeriod(QString recordId) {
    try {
        auto query = backend().from(QStringLiteral("payroll_records"));
        // The inner join places the period's fields inside the record's row and leaves out a
        // record whose period cannot be joined. Such a record answers nullopt, just like one that
        // does not exist.
        query.select(QStringLiteral("*,payroll_periods!inner(name,from_date,to_date,status)"))
            .eq(QStringLiteral("id"), textJson(recordId))
            .maybeSingle();
        const Json row = co_await query.execute();
        if (row.is_null()) co_return std::nullopt;
        co_return MyPayslipEntry::fromMap(row);
    } catch (...) {
        printFailure("fetchRecordWithPeriod", std::current_exception());
        throw;
    }
}

QCoro::Task<QList<ShiftRow>> TinhLuongRepository::fetchMemberShifts(QString userId, QString fromDate, QString toDate) {
    try {
        const QString store = co_await requirePayrollStore();
        // The window and the clock_out condition are the same as in _fetchRawShiftRows. Change
        // both together, or the shifts listed for a member no longer match those the pay was
        // worked out from.
        const PeriodWindow window = PeriodWindow::of(dateOf(fromDate), dateOf(toDate));
        auto query = backend().from(QStringLiteral("staff_shifts"));
        // The end of the window is exclusive. Shifts without a clock_out are left out, as they
        // have no length yet.
        query.select(QStringLiteral("id,user_id,clock_in,clock_out,is_late,late_minutes"))
            .eq(QStringLiteral("store_id"), textJson(store))
            .eq(QStringLiteral("user_id"), textJson(userId))
            .gte(QStringLiteral("clock_in"), textJson(window.startText()))
            .lt(QStringLiteral("clock_in"), textJson(window.endText()))
            .not_(QStringLiteral("clock_out"), QStringLiteral("is"), Json(nullptr))
            .order(QStringLiteral("clock_in"), descendingNullsLast());
        const QList<Json> rowsRead = co_await rows::readAll(query);
        co_return mapRows<ShiftRow>(rowsRead);
    } catch (...) {
        printFailure("fetchMemberShifts", std::current_exception());
        throw;
    }
}

QCoro::Task<qint64> TinhLuongRepository::updatePeriodTotal(QString periodId) {
    Json args = Json::object();
    args["p_period_id"] = textJson(periodId);
    const Json total = co_await callPayrollFunction(QStringLiteral("refresh_payroll_period_total"), args, &backend());
    // The function answers the refreshed total as a bare number; any other answer gives 0.
    co_return total.is_number() ? total.get<qint64>() : 0;
}

// ----------------------------------------------------------------------------------------------- generation

QCoro::Task<MemberShiftRows> TinhLuongRepository::_fetchRawShiftRows(QString fromDate, QString storeId,
                                                                     QString toDate) {
    try {
        // Both dates are parsed before the query is built, so a malformed one throws without a
        // request.
        const PeriodWindow window = PeriodWindow::of(dateOf(fromDate), dateOf(toDate));
        auto query = backend().from(QStringLiteral("staff_shifts"));
        query.select(QStringLiteral("id,user_id,clock_in,clock_out,is_late,late_minutes"))
            .eq(QStringLiteral("store_id"), textJson(storeId))
            .gte(QStringLiteral("clock_in"), textJson(window.startText()))
            .lt(QStringLiteral("clock_in"), textJson(window.endText()))
            .not_(QStringLiteral("clock_out"), QStringLiteral("is"), Json(nullptr));
        const QList<Json> rowsRead = co_await rows::readAll(query);
        MemberShiftRows members;
        // Maps a user id to its position in `members`, which keeps the members in the order they
        // first appear. Rows of A, B, A give the index {A: 0, B: 1} and two entries, A with two
        // shifts and B with one.
        QHash<QString, qsizetype> index;
        for (const Json &row : rowsRead) {
            ShiftRow shift = ShiftRow::fromMap(row);
            auto at = index.constFind(shift.userId);
            if (at == index.constEnd()) {
                // The size is taken before the append, so it is the position the new entry is
                // about to get; swapping these two lines would point one past it.
                at = index.insert(shift.userId, members.size());
                members.append({shift.userId, {}});
            }
            // The move comes last because the shift's userId is still read in the lines above.
            members[*at].second << std::move(shift);
        }
        co_return members;
    } catch (...) {
        printFailure("_fetchRawShiftRows", std::current_exception());
        throw;
    }
}

QCoro::Task<MemberSummaries> TinhLuongRepository::aggregateShifts(QString fromDate, QString storeId, QString toDate) {
    try {
        const MemberShiftRows members = co_await _fetchRawShiftRows(fromDate, storeId, toDate);
        if (members.isEmpty()) co_return MemberSummaries{};
        Json ids = Json::array();
        // The names of all members are fetched in one request instead of one per member.
        for (const auto &m : members) ids.push_back(textJson(m.first));
        auto query = backend().from(QStringLiteral("user_accounts"));
        query.select(QStringLiteral("id,display_name")).in(QStringLiteral("id"), ids);
        const QList<Json> accounts = co_await rows::readAll(query);
        QHash<QString, QString> names;
        for (const Json &row : accounts) {
            const RowReader r(row, "user_accounts");
            names.insert(r.requiredText("id"), r.text("display_name", QString()));
        }
        MemberSummaries out;
        // 800 is the overtime threshold in hundredths of an hour, that is 8 hours. It is fixed
        // because no configuration has been read at this point; generatePeriodRecords aggregates
        // again with each member's own threshold. A member whose account was not read gets an
        // empty name.
        for (const auto &[userId, shifts] : members)
            out.append({userId, _aggregateOneUser(shifts, names.value(userId), 800)});
        co_return out;
    } catch (...) {
        printFailure("aggregateShifts", std::current_exception());
        throw;
    }
}

QCoro::Task<int> TinhLuongRepository::generatePeriodRecords(QString fromDate, QString periodId,
                                                            QList<MemberPayConfig> configs, QString toDate) {
    const QString store = co_await requirePayrollStore();
    // Parsed here as well because payrollInputFor needs the dates themselves, not their text.
    const QDate from = dateOf(fromDate);
    const QDate to = dateOf(toDate);
    const MemberShiftRows shifts = co_await _fetchRawShiftRows(fromDate, store, toDate);
    // Turns the ordered list into a lookup by member, since the loop below is led by the
    // configurations and not by the shifts.
    QHash<QString, QList<ShiftRow>> byMember;
    for (const auto &[userId, rowsOfMember] : shifts) byMember.insert(userId, rowsOfMember);

    Json records = Json::array();
    // The configurations decide who gets a record. A member with shifts but no entry in `configs`
    // gets none, while one with an entry but no shifts still gets a record, built from an empty
    // summary.
    for (const MemberPayConfig &member : configs) {
        std::optional<StaffShiftSummary> summary;
        const auto found = byMember.constFind(member.userId);
        if (found != byMember.constEnd())
            summary = _aggregateOneUser(*found, member.config.staffName, member.config.otThresholdHundredths);
        records.push_back(inputJson(payrollInputFor(member.userId, member.config, summary, from, to), rows::newId()));
    }
    // An empty list is not sent, so the server function is not called for nothing.
    if (records.empty()) co_return 0;
    const Json answer = co_await saveRecords(&backend(), periodId, records);
    // Counts the rows the server answered, which need not equal the number sent.
    co_return int(answer.size());
}

QCoro::Task<QString> TinhLuongRepository::upsertRecord(PayrollInput input, QString periodId) {
    // Only makes sure that a store is chosen; its id is not part of the call.
    co_await requirePayrollStore();
    Json records = Json::array();
    // A single record takes the same way as a whole period, as a list of one.
    records.push_back(inputJson(input, rows::newId()));
    const Json answer = co_await saveRecords(&backend(), periodId, records);
    // The call was not refused, yet the answer does not show what was stored. OutcomeUnknown says
    // just that, where a plain error would suggest that nothing was saved. The order of the checks
    // matters, as at(0) needs a filled array.
    if (!answer.is_array() || answer.empty() || !answer.at(0).contains("id"))
        throw rows::OutcomeUnknown(QStringLiteral("Không lưu được phiếu lương"));
    co_return QString::fromStdString(answer.at(0).at("id").get<std::string>());
}

QCoro::Task<int> TinhLuongRepository::generateForPeriod(PayrollPeriodModel period) {
    const QString store = co_await requirePayrollStore();
    // The shifts are read twice on this path: here to learn who worked in the period, and again in
    // generatePeriodRecords, where each member's own overtime threshold is known.
    const MemberSummaries members = co_await aggregateShifts(period.fromDate, store, period.toDate);
    // Without finished shifts in the period nothing is generated, even if members have
    // configurations.
    if (members.isEmpty()) co_return 0;
    // Built with this repository's own client, so both use the same connection; a null one falls
    // back to the shared client.
    StaffSalaryConfigRepo configRepo(m_client);
    const QList<StaffSalaryConfig> configs = co_await configRepo.fetchAll();
    const QList<MemberPayConfig> payConfigs = buildPayConfigs(members, configs);
    const int count = co_await generatePeriodRecords(period.fromDate, period.id, payConfigs, period.toDate);
    co_return count;
}

// ---------------------------------------------------------------------------------------------------- items

QCoro::Task<AddedItem> TinhLuongRepository::addItem(QString recordId, QString itemType, QString label, qint64 amount,
                                                    std::optional<QString> note, QString itemId) {
    co_await requirePayrollStore();
    Json args = Json::object();
    // A caller that keeps its id and sends again names the same item. With an empty id each call
    // makes a new one, so a repeated call stands for another item.
    args["p_id"] = textJson(itemId.isEmpty() ? rows::newId() : itemId);
    args["p_record_id"] = textJson(recordId);
    args["p_item_type"] = textJson(itemType);
    args["p_label"] = textJson(label);
    args["p_amount"] = amount;
    // An empty note is sent as null, so "no note" has a single form on the server.
    args["p_note"] = note && !note->isEmpty() ? textJson(*note) : Json(nullptr);
    const Json answer = co_await callPayrollFunction(QStringLiteral("add_payroll_item"), args, &backend());
    AddedItem added;
    added.outcome = rows::answerOutcome(answer);
    // value() throws on anything but an object, hence the test before it.
    const std::optional<PayrollRecordModel> record =
        recordOrNone(answer.is_object() ? answer.value("record", Json()) : Json());
    // A record can only have come from an object answer, so answer.value() below is allowed
    // without another test.
    if (!record) throw rows::OutcomeUnknown(QStringLiteral("Không tìm thấy phiếu lương"));
    added.record = *record;
    // The item is built from the fields the server answered and not from the parameters, so the
    // caller can compare the two. Without such an object `stored` stays unset.
    if (const Json stored = answer.value("stored", Json()); stored.is_object()) {
        const RowReader r(stored, "add_payroll_item");
        PayrollItemModel item;
        // Taken from the arguments because the id may have been made above, where `itemId` was
        // empty.
        item.id = QString::fromStdString(args["p_id"].get<std::string>());
        item.itemType = r.text("item_type", QString());
        item.label = r.text("label", QString());
        item.amount = qint64(r.number("amount"));
        item.note = r.optionalText("note");
        added.stored = item;
    }
    co_return added;
}

QCoro::Task<std::optional<PayrollRecordModel>> TinhLuongRepository::deleteItem(QString itemId) {
    co_await requirePayrollStore();
    Json args = Json::object();
    args["p_id"] = textJson(itemId);
    const Json answer = co_await callPayrollFunction(QStringLiteral("delete_payroll_item"), args, &backend());
    // An answer without a record gives nullopt here, whereas addItem throws in that case.
    co_return recordOrNone(answer);
}

// ------------------------------------------------------------------------------------------------ lifecycle

QCoro::Task<PayrollPeriodModel> TinhLuongRepository::createPeriod(QString fromDate, QString name, QString toDate,
                                                                  QString periodId) {
    // Passes on the period alone. savePeriod also tells whether it was written now or was already
    // there, possibly with other values. Both of its return paths fill `stored`, which the
    // dereference relies on.
    const CreatedPeriod saved = co_await savePeriod(fromDate, name, toDate, periodId);
    co_return *saved.stored;
}

QCoro::Task<CreatedPeriod> TinhLuongRepository::savePeriod(QString fromDate, QString name, QString toDate,
                                                           QString periodId) {
    try {
        const QString store = co_await requirePayrollStore();
        // Equal dates pass, so a period of one day is allowed. Comparing parsed dates also rejects
        // malformed text before anything is sent.
        if (dateOf(fromDate) > dateOf(toDate))
            throw platform::AppError(QStringLiteral("Ngày bắt đầu không được sau ngày kết thúc"));
        // The id is fixed before sending. If the answer of a first try is lost, a second try with
        // the same id meets the stored row instead of creating another period.
        const QString id = periodId.isEmpty() ? rows::newId() : periodId;
        Json row = Json::object();
        row["id"] = textJson(id);
        row["store_id"] = textJson(store);
        row["name"] = textJson(name);
        row["period_type"] = "monthly";
        row["from_date"] = textJson(fromDate);
        row["to_date"] = textJson(toDate);
        row["status"] = "draft";
        row["note"] = nullptr;
        row["created_at"] = textJson(rows::isoUtc(QDateTime::currentDateTimeUtc()));
        // Both requests take the client now: it must not be reached again after a wait (it may be gone by then).
        BackendClient &client = backend();
        auto read = client.from(QStringLiteral("payroll_periods"));
        try {
            auto insert = client.from(QStringLiteral("payroll_periods"));
            insert.insert(row).select().single();
            const Json stored = co_await insert.execute();
            co_return CreatedPeriod{rows::SaveOutcome::Written, PayrollPeriodModel::fromMap(stored)};
        } catch (const BackendError &e) {
            // Only a duplicate key goes on to the read below. That read stands after the handler
            // because C++ does not allow co_await inside a catch block.
            if (!e.isDuplicate()) throw;
        }
        // An earlier try with this id landed: is it what is sent now?
        read.select().eq(QStringLiteral("id"), textJson(id)).maybeSingle();
        const Json stored = co_await read.execute();
        // The id is taken but no row comes back, so it cannot be told what is stored under it.
        if (!stored.is_object()) throw rows::OutcomeUnknown(QStringLiteral("Không đọc được kỳ lương đã lưu"));
        // Only what the user entered and the store are compared. created_at is set anew at each
        // try and would make equal periods look different, and the status may have moved on since
        // the first try.
        const bool same = rows::sameColumns(row, stored, {"store_id", "name", "from_date", "to_date"});
        co_return CreatedPeriod{same ? rows::SaveOutcome::StoredSame : rows::SaveOutcome::StoredDifferent,
                                PayrollPeriodModel::fromMap(stored)};
    } catch (...) {
        printFailure("createPeriod", std::current_exception());
        rethrowPayrollFailure(std::current_exception());
    }
}

QCoro::Task<PayrollPeriodModel> TinhLuongRepository::updatePeriodStatus(QString periodId, QString status) {
    Json args = Json::object();
    args["p_period_id"] = textJson(periodId);
    args["p_status"] = textJson(status);
    // The status is sent as given. Whether the change is allowed is for the server function to
    // decide, and its refusal arrives as an AppError.
    const Json answer = co_await callPayrollFunction(QStringLiteral("set_payroll_period_status"), args, &backend());
    co_return PayrollPeriodModel::fromMap(answer);
}

QCoro::Task<PaymentOutcome> TinhLuongRepository::markRecordPaid(QString recordId, QString method) {
    Json args = Json::object();
    args["p_record_id"] = textJson(recordId);
    args["p_method"] = textJson(method);
    const Json answer = co_await callPayrollFunction(QStringLiteral("pay_payroll_record"), args, &backend());
    PaymentOutcome outcome;
    // at() throws when the record or the period is missing, so an incomplete answer is not passed
    // off as a payment. The two flags below are optional and count as false when absent.
    outcome.record = PayrollRecordModel::fromMap(answer.at("record"));
    outcome.period = PayrollPeriodModel::fromMap(answer.at("period"));
    outcome.periodClosed = answer.value("period_closed", false);
    outcome.expenseBooked = answer.value("expense_booked", false);
    // Only a payment that closes the period concerns the finance cells; any other leaves them as
    // they are. They are dropped even when the expense was already booked, in which case a line is
    // printed as well.
    if (outcome.periodClosed) {
        if (!outcome.expenseBooked)
            qInfo().noquote() << "[TinhLuong] recordPayrollExpense skipped — already exists for " + outcome.period.id;
        invalidateFinanceCells();
    }
    co_return outcome;
}

} // namespace app::tinhluong
