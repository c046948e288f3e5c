/*
 * Reads and writes the checklists through the backend client. The methods find the current store,
 * run a query or a server function, and leave the conversion between rows and models to the
 * helpers in the unnamed namespace. Without a store, getStoreRoles, getReport and the templates
 * stream give an empty result, while template writes and function calls throw. Live lists are
 * streams that convert their rows again on each delivery. Refusals become AppErrors in two
 * wrappers, writeTemplates and callFunction, and other failures pass through them unchanged.
 */
#include "modules/ops/repositories/OpsRepository.h"

#include "core/repositories/InsertOnce.h"
#include "core/repositories/RepositoryHelpers.h"
#include "modules/ops/presets/OpsPresetPacks.h"
#include "modules/ops/rules/OpsClock.h"
#include "platform/backend/BackendError.h"
#include "platform/errors/AppError.h"

#include <QDebug>
#include <algorithm>

namespace app::ops {

using platform::backend::BackendClient;
using platform::backend::BackendError;
using platform::backend::RowFilter;
using platform::StreamSink;

namespace {

using Templates = QList<OpsTaskTemplateModel>;
using Logs = QList<OpsDailyLogModel>;

platform::AppError noStore() { return platform::AppError(QStringLiteral("Chưa chọn quán")); }

Json s(const QString &text) { return rows::text(text); }

// The current store, an empty id counted as none.
QCoro::Task<std::optional<QString>> currentStore() {
    const std::optional<QString> raw = co_await platform::backend::storeId();
    co_return rows::usableStore(raw);
}

// The current store, or "Chưa chọn quán" (every write needs one).
QCoro::Task<QString> requireStore() {
    const std::optional<QString> store = co_await currentStore();
    if (!store) throw noStore();
    co_return *store;
}

// The store is taken by value because a coroutine may outlive the caller's text; a reference could
// dangle after the first suspension.
QCoro::Task<QList<OpsRoleModel>> readRoles(BackendClient *client, QString store) {
    platform::backend::OrderOptions byNameDescending;
    byNameDescending.ascending = false;
    byNameDescending.nullsFirst = false;
    auto query = client->from(QStringLiteral("store_roles"));
    query.select(QStringLiteral("id,name,color,icon"))
        .eq(QStringLiteral("store_id"), s(store))
        .order(QStringLiteral("name"), byNameDescending);
    const Json rowsRead = co_await query.execute();
    QList<OpsRoleModel> roles;
    for (const Json &row : rowsRead) roles << OpsRoleModel::fromMap(row);
    co_return roles;
}

// Refusals of the template writes in words the screen can show; other failures go on unchanged.
void explainTemplateRefusal(const BackendError &e) {
    // The codes are SQLSTATEs: 42501 is insufficient privilege and 23514 a failed check
    // constraint. For any other code the function simply returns, so the caller has to rethrow.
    if (e.code() == QLatin1String("42501"))
        throw platform::AppError(QStringLiteral("Chỉ chủ quán hoặc quản lý được thay đổi danh sách công việc"));
    if (e.code() == QLatin1String("23514"))
        throw platform::AppError(QStringLiteral("Công việc không hợp lệ (tên trống hoặc nội dung quá dài)"));
}

// The checklist functions refuse in Vietnamese (4xx): pass their own words on, without the code and status.
void explainFunctionRefusal(const BackendError &e) {
    // A 409 with a text becomes an AppError carrying that text; a 500, or a 4xx without a text,
    // returns to the caller, which rethrows it.
    if (e.status() >= 400 && e.status() < 500 && !e.message().isEmpty()) throw platform::AppError(e.message());
}

QCoro::Task<Json> callFunction(BackendClient *client, QString name, Json args) {
    auto call = client->rpc(name, args);
    try {
        const Json answer = co_await call.execute();
        co_return answer;
    } catch (const BackendError &e) {
        explainFunctionRefusal(e);
        // The bare throw passes on the caught exception itself, keeping its type, code and status.
        throw;
    }
}

// A write of template rows; the refusals the screen can explain become AppErrors.
QCoro::Task<Json> writeTemplates(platform::backend::QueryBuilder query) {
    try {
        const Json answer = co_await query.execute();
        co_return answer;
    } catch (const BackendError &e) {
        explainTemplateRefusal(e);
        throw;
    }
}

// A text that counts only when not empty (role and shift ids, notes, links): null otherwise.
Json nonEmptyOrNull(const std::optional<QString> &id) { return id && !id->isEmpty() ? s(*id) : Json(nullptr); }

// The row an upsert writes: every column, into `store`, active.
Json templateRow(const OpsTaskTemplateModel &t, const QString &store) {
    // An unset day list is written as null and an empty one as [], the same difference that
    // reading the row back preserves.
    Json assigned = Json::array();
    for (const QString &id : t.assignedStaffIds) assigned.push_back(s(id));
    Json days = nullptr;
    if (t.activeDays) {
        days = Json::array();
        for (const int d : *t.activeDays) days.push_back(d);
    }
    Json row = Json::object();
    row["id"] = s(t.id);
    // The store comes from the argument, so a template's own storeId is not written. roleName is
    // left out as well, since it belongs to the role.
    row["store_id"] = s(store);
    row["store_role_id"] = nonEmptyOrNull(t.storeRoleId);
    row["title"] = s(t.title);
    row["description"] = rows::textOrNull(t.description);
    row["target_time"] = rows::textOrNull(t.targetTime);
    row["sort_order"] = t.sortOrder;
    // Saving a template that had been hidden therefore shows it again.
    row["is_active"] = true;
    row["shift_config_id"] = nonEmptyOrNull(t.shiftConfigId);
    row["assigned_staff_ids"] = assigned;
    row["priority"] = s(t.priority);
    row["active_days"] = days;
    row["requires_photo"] = t.requiresPhoto;
    return row;
}

Json ensureArgs(const QString &store, const QDate &day, const QList<OpsTaskTemplateModel> &templates) {
    Json ids = Json::array();
    for (const OpsTaskTemplateModel &t : templates) ids.push_back(s(t.id));
    Json args = Json::object();
    args["p_store_id"] = s(store);
    args["p_log_date"] = s(OpsClock::dateText(day));
    args["p_template_ids"] = ids;
    return args;
}

Json completeArgs(const QString &logId, const std::optional<QString> &notes, const std::optional<QString> &photo) {
    Json args = Json::object();
    args["p_log_id"] = s(logId);
    args["p_notes"] = nonEmptyOrNull(notes);  // empty texts count as not given
    args["p_proof_photo_url"] = nonEmptyOrNull(photo);
    return args;
}

// Removing a template means hiding it: the row stays, and activeTemplates leaves it out.
Json hiddenChange() {
    Json change = Json::object();
    change["is_active"] = false;
    return change;
}

// Both lookups are keyed by id, with a later row replacing an earlier one. A row that cannot be
// read throws, so no report is made from part of the data.
OpsReportData reportFrom(const QList<Json> &logRows, const QList<Json> &templateRows, const QList<OpsRoleModel> &roles) {
    QList<OpsDailyLogModel> logs;
    for (const Json &row : logRows) logs << OpsDailyLogModel::fromMap(row);
    QHash<QString, OpsReportTemplate> templates;
    for (const Json &row : templateRows) {
        OpsReportTemplate t = OpsReportTemplate::fromMap(row);
        templates.insert(t.id, t);
    }
    QHash<QString, QString> roleNames;
    for (const OpsRoleModel &role : roles) roleNames.insert(role.id, role.name);
    return OpsReportData::fromLogs(logs, templates, roleNames);
}

Templates activeTemplates(const QList<Json> &rowsRead, const QHash<QString, OpsRoleModel> &roles) {
    Templates out;
    for (const Json &row : rowsRead) {
        const auto active = row.find("is_active");
        // Only a real true counts as active; a missing or non-boolean value hides the row. The
        // test comes before fromMap so that a malformed hidden row cannot fail the whole list.
        if (active == row.end() || !active->is_boolean() || !active->get<bool>()) continue;
        out << OpsTaskTemplateModel::fromMap(row, roles);
    }
    sortTemplates(out);
    return out;
}

Logs logsOf(const QList<Json> &rowsRead, const std::optional<QString> &staffId) {
    Logs out;
    for (const Json &row : rowsRead) {
        OpsDailyLogModel log = OpsDailyLogModel::fromMap(row);
        // A log without a staff id never equals a given one, so it appears in the day's view but
        // in no member's list.
        if (staffId && log.staffId != staffId) continue;
        out << std::move(log);
    }
    // Comparing texts gives time order because ISO-8601 UTC runs from year to second:
    // "2025-03-01T08:00:00Z" sorts before "2025-03-01T09:00:00Z". An empty created_at comes first.
    // Without a staff id the rows keep the order they arrived in.
    if (staffId)
        std::stable_sort(out.begin(), out.end(),
                         [](const OpsDailyLogModel &a, const OpsDailyLogModel &b) { return a.createdAt < b.createdAt; });
    return out;
}

// The robust streams' options: the process's defaults, reading through `client` when there is one.
platform::backend::RobustStreamOptions streamOptionsFor(BackendClient *client) {
    platform::backend::RobustStreamOptions options = platform::backend::RobustStreamOptions::defaults();
    if (client) options.source = platform::backend::backendRowSource(client);
    return options;
}

// Feeds the templates stream: it finds the store, reads the roles once, then forwards the live
// rows. watchTemplates starts it without awaiting it, so a failure of the store or role read has
// to go to the sink, as no caller would receive the exception. The listener may leave during a
// wait, hence the cancel check after each one.
QCoro::Task<> runTemplates(StreamSink<Templates> sink, BackendClient *ownClient) {
    std::optional<QString> store;
    QList<OpsRoleModel> roles;
    try {
        BackendClient *client = ownClient ? ownClient : &platform::backend::sb();
        store = co_await currentStore();
        if (sink.isCancelled()) co_return;
        // Delivering an empty list before closing gives the watcher a value, where closing alone
        // would leave it without one.
        if (!store) {
            sink.add({});
            sink.close();
            co_return;
        }
        roles = co_await readRoles(client, *store);
    } catch (...) {
        if (!sink.isCancelled()) {
            sink.addError(std::current_exception());
            sink.close();
        }
        co_return;
    }
    if (sink.isCancelled()) co_return;
    // The index is copied into the row callback, so all deliveries of this stream use the role
    // names read at its start.
    const QHash<QString, OpsRoleModel> index = rolesById(roles);
    // The subscription is shared with the cancel handler because this coroutine's locals are gone
    // once it returns, while the row stream goes on.
    auto inner = std::make_shared<platform::Subscription>();
    *inner = platform::backend::robustStream<Templates>(
                 OpsRepository::templatesTable(), *store,
                 [index](const QList<Json> &rowsRead) { return activeTemplates(rowsRead, index); }, streamOptionsFor(ownClient))
                 .listen([sink](Templates list) { sink.add(std::move(list)); },
                         [sink](std::exception_ptr e) { sink.addError(e); }, [sink] { sink.close(); });
    // Ties the two lifetimes together: cancelling the outer stream also stops the row stream
    // beneath it.
    sink.onCancel([inner] { inner->cancel(); });
}

Logs logsFromRows(const Json &rowsRead) {
    Logs out;
    // An answer that is not an array, such as null, counts as no logs.
    if (!rowsRead.is_array()) return out;
    for (const Json &row : rowsRead) out << OpsDailyLogModel::fromMap(row);
    return out;
}

} // namespace

QString OpsRepository::_todayStr() { return OpsClock::dateText(OpsClock::today()); }

// The key is compared as text with the store_day column, so case matters: store "AB12" gives
// "ab12/" followed by the date. Both log streams filter with it, so its form has to stay equal to
// what that column holds.
QString OpsRepository::storeDayKey(const QString &storeId, const QDate &day) {
    return storeId.toLower() + QLatin1Char('/') + OpsClock::dateText(day);
}

QCoro::Task<QList<OpsRoleModel>> OpsRepository::getStoreRoles() {
    BackendClient *client = this->client();
    const std::optional<QString> store = co_await currentStore();
    if (!store) co_return {};
    co_return co_await readRoles(client, *store);
}

platform::Stream<Templates> OpsRepository::watchTemplates() {
    // The client pointer is captured instead of this, so the stream does not depend on the
    // repository staying alive. A null pointer is allowed and makes runTemplates use the shared
    // client.
    return platform::Stream<Templates>([client = m_client](StreamSink<Templates> sink) { runTemplates(sink, client); });
}

QCoro::Task<> OpsRepository::upsertTemplate(OpsTaskTemplateModel t) {
    BackendClient *client = this->client();
    const QString store = co_await requireStore();
    // Trimming serves the check only; the title is sent as it was given.
    if (t.title.trimmed().isEmpty()) throw platform::AppError(QStringLiteral("Tên công việc không được để trống"));
    const Json row = templateRow(t, store);
    platform::backend::UpsertOptions options;
    // A row whose id already exists is overwritten and a new id is inserted, so adding and editing
    // share this one path.
    options.onConflict = QStringLiteral("id");
    auto query = client->from(templatesTable());
    query.upsert(row, options);
    co_await writeTemplates(query);
}

QCoro::Task<> OpsRepository::deleteTemplate(QString id) {
    BackendClient *client = this->client();
    const QString store = co_await requireStore();
    const platform::AppError notFound(QStringLiteral("Không tìm thấy công việc hoặc bạn không có quyền xoá"));
    // A malformed id cannot name a row, so it gets the same answer as an unknown one without a
    // request.
    if (!rows::isRowId(id)) throw notFound;
    const Json change = hiddenChange();
    auto query = client->from(templatesTable());
    // The store filter keeps the change inside the current store. Selecting the id makes the
    // update return the rows it changed; an update that matches nothing is no error in itself, so
    // the empty answer is what reveals it.
    query.update(change).eq(QStringLiteral("id"), s(id)).eq(QStringLiteral("store_id"), s(store)).select(QStringLiteral("id"));
    const Json changed = co_await writeTemplates(query);
    if (!changed.is_array() || changed.empty()) throw notFound;
}

QCoro::Task<int> OpsRepository::deleteAllTemplates() {
    BackendClient *client = this->client();
    const QString store = co_await requireStore();
    const Json change = hiddenChange();
    auto query = client->from(templatesTable());
    // Filtering on active rows makes the result the number of templates hidden by this call: with
    // 5 shown and 3 already hidden it is 5, and a second call gives 0.
    query.update(change).eq(QStringLiteral("store_id"), s(store)).eq(QStringLiteral("is_active"), true).select(QStringLiteral("id"));
    const Json changed = co_await writeTemplates(query);
    co_return changed.is_array() ? int(changed.size()) : 0;
}

platform::Stream<Logs> OpsRepository::watchMyLogs(QString staffId, QDate day) {
    // One filter on store_day selects store and day together. The member is picked out of the
    // delivered rows by logsOf, so the stream carries the whole store's day.
    return platform::backend::storeRowStream<Logs>(
        logsTable(), [day](const QString &store) { return RowFilter{QStringLiteral("store_day"), storeDayKey(store, day)}; },
        [staffId](const QList<Json> &rowsRead) { return logsOf(rowsRead, staffId); }, streamOptionsFor(m_client));
}

platform::Stream<Logs> OpsRepository::watchMyLogsToday(QString staffId) {
    // The day is fixed at the call. A watcher that has to follow midnight passes its own day to
    // watchMyLogs, as opsMyLogsProvider does.
    return watchMyLogs(std::move(staffId), OpsClock::today());
}

platform::Stream<Logs> OpsRepository::watchDayLogs(QDate day) {
    return platform::backend::storeRowStream<Logs>(
        logsTable(), [day](const QString &store) { return RowFilter{QStringLiteral("store_day"), storeDayKey(store, day)}; },
        [](const QList<Json> &rowsRead) { return logsOf(rowsRead, std::nullopt); }, streamOptionsFor(m_client));
}

platform::Stream<Logs> OpsRepository::watchTodayAllLogs() { return watchDayLogs(OpsClock::today()); }

QCoro::Task<Logs> OpsRepository::ensureMyLogs(QList<OpsTaskTemplateModel> templates, QDate day) {
    BackendClient *client = this->client();
    const QString store = co_await requireStore();
    // The store is required first, so even an empty list throws without one; with a store, an
    // empty list makes no call.
    if (templates.isEmpty()) co_return {};
    const Json args = ensureArgs(store, day, templates);
    const Json made = co_await callFunction(client, QStringLiteral("ensure_ops_logs"), args);
    co_return logsFromRows(made);
}

QCoro::Task<Logs> OpsRepository::ensureMyLogsToday(QList<OpsTaskTemplateModel> templates) {
    co_return co_await ensureMyLogs(std::move(templates), OpsClock::today());
}

QCoro::Task<OpsDailyLogModel> OpsRepository::completeTask(QString logId, std::optional<QString> notes,
                                                          std::optional<QString> proofPhotoUrl) {
    BackendClient *client = this->client();
    // The id is not sent, as the function is given only the log; the call is here to refuse
    // completion when no store is chosen.
    co_await requireStore();
    if (!rows::isRowId(logId)) throw platform::AppError(QStringLiteral("Không tìm thấy công việc"));
    const Json args = completeArgs(logId, notes, proofPhotoUrl);
    const Json stored = co_await callFunction(client, QStringLiteral("complete_ops_task"), args);
    // The result is read from the server's answer and not put together from the arguments, so the
    // caller sees the log as stored.
    co_return OpsDailyLogModel::fromMap(stored);
}

QCoro::Task<OpsProofUpload> OpsRepository::uploadProofPhoto(QString filePath, QString logId, QString storeId) {
    co_return co_await OpsProofPhotos::upload(std::move(filePath), std::move(logId), std::move(storeId));
}

QCoro::Task<> OpsRepository::cleanupOldProofPhotos() {
    std::optional<QString> store;
    // A failed store lookup is logged and ends the cleanup quietly, so it does not reach the
    // caller as an error.
    try {
        store = co_await currentStore();
    } catch (...) {
        qInfo().noquote() << "[OpsRepository] cleanupOldProofPhotos error: " +
                                 platform::errorText(std::current_exception());
        co_return;
    }
    if (!store) co_return;
    co_await OpsProofPhotos::cleanupOldBucketPhotos(*store);
}

QCoro::Task<rows::SaveOutcome> OpsRepository::createHandover(OpsShiftHandoverModel handover) {
    // The handover's own store is used and not the current one, so switching stores after the
    // draft does not move it.
    if (handover.storeId.isEmpty()) throw noStore();
    // The same id sent again: an earlier try was written; it is compared with this one.
    const QList<const char *> compared{"handover_date", "issues", "notes"};
    // pending_tasks is left out of the compared columns because their order may differ; it is
    // compared below once the outcome is StoredSame. Any other outcome is already final.
    rows::InsertedRow inserted = co_await rows::insertOnce(handoversTable(), handover.toMap(), handover.storeId,
                                                           compared, QStringLiteral("Không đọc được bàn giao đã lưu"),
                                                           m_client);
    if (inserted.outcome != rows::SaveOutcome::StoredSame) co_return inserted.outcome;
    // Pending tasks are a set.
    Json sent = handover.toMap();
    // Sorting both sides makes order irrelevant: ["b", "a"] sent and ["a", "b"] stored count as
    // the same, while a missing or extra id gives StoredDifferent. A value that is not an array is
    // left as it is, since sorting applies to arrays.
    for (Json *tasks : {&sent["pending_tasks"], &inserted.row["pending_tasks"]})
        if (tasks->is_array()) std::sort(tasks->begin(), tasks->end());
    const QList<const char *> tasks{"pending_tasks"};
    co_return rows::sameColumns(sent, inserted.row, tasks) ? rows::SaveOutcome::StoredSame
                                                           : rows::SaveOutcome::StoredDifferent;
}

QCoro::Task<OpsReportData> OpsRepository::getReport(std::optional<QString> date) {
    BackendClient *client = this->client();
    const std::optional<QString> store = co_await currentStore();
    if (!store) {
        const OpsReportData empty;
        co_return empty;
    }
    QString day = _todayStr();
    if (date) day = *date;
    const QStringList byId{QStringLiteral("id")};  // named: a braced default argument in co_await breaks g++ 12

    auto logQuery = client->from(logsTable());
    logQuery.select().eq(QStringLiteral("store_id"), s(*store)).eq(QStringLiteral("log_date"), s(day));
    const QList<Json> logRows = co_await logQuery.executeAll(byId);

    // Hidden templates are not read, so in fromLogs a log of one finds no template and is counted
    // under allRolesLabel().
    auto templateQuery = client->from(templatesTable());
    templateQuery.select(QStringLiteral("id,title,store_role_id"))
        .eq(QStringLiteral("store_id"), s(*store))
        .eq(QStringLiteral("is_active"), true);
    const QList<Json> templateRows = co_await templateQuery.executeAll(byId);

    const QList<OpsRoleModel> roles = co_await readRoles(client, *store);

    co_return reportFrom(logRows, templateRows, roles);
}

// Loads one preset pack into the store and returns how many templates were added. The rows get new
// ids and are inserted, not upserted, so loading the same pack again adds its tasks a second time.
QCoro::Task<int> OpsRepository::seedTarqByRole(QString roleName) {
    BackendClient *client = this->client();
    const QString store = co_await requireStore();
    // The roles are read afresh so that the tasks are tied to role ids that exist now.
    const QList<OpsRoleModel> roles = co_await readRoles(client, store);
    const QString createdAt = rows::isoUtc(QDateTime::currentDateTimeUtc());
    const QList<Json> rowsToWrite =
        presetTemplateRows(roleName, roles, store, createdAt, [] { return rows::newId(); });
    // A name that matches no pack yields no rows; returning here avoids sending an empty insert.
    if (rowsToWrite.isEmpty()) co_return 0;
    // All rows travel in a single insert, so a refusal is reported once for the pack and not task
    // by task.
    Json batch = Json::array();
    for (const Json &row : rowsToWrite) batch.push_back(row);
    auto query = client->from(templatesTable());
    query.insert(batch);
    co_await writeTemplates(query);
    co_return int(rowsToWrite.size());
}

} // namespace app::ops
