#pragma once
// The checklists' back-end tables: templates, daily logs, handovers, the report and the preset packs. Holds no
// state; one instance serves the run (opsRepositoryProvider). Every operation reads the current store from the
// preferences; without one, reads give empty results and writes fail with "Chưa chọn quán".
//
//   auto repo = container.read(opsRepositoryProvider);
//   Subscription s = repo->watchTemplates().listen(…);            // active templates, sortTemplates order
//   co_await repo->upsertTemplate(t);                             // owner and managers only
//   QList<OpsDailyLogModel> made = co_await repo->ensureMyLogsToday(mine);   // the caller's missing logs
//   OpsProofUpload up = co_await repo->uploadProofPhoto(file, log.id, storeId);
//   OpsDailyLogModel done = co_await repo->completeTask(log.id, notes, up.url);
//   SaveOutcome o = co_await repo->createHandover(h);            // re-send the same id on a retry
//   OpsReportData r = co_await repo->getReport("2025-03-01");     // none: today
//   int n = co_await repo->seedTarqByRole("Bếp");
//
// Failures: reads and writes pass back-end failures on (BackendError, or AppError with a Vietnamese message for
// refusals the user can act on); the log streams and the template stream follow the robust row stream.
#include "core/repositories/KeptSave.h"
#include "modules/ops/models/OpsDailyLogModel.h"
#include "modules/ops/models/OpsReportData.h"
#include "modules/ops/models/OpsRoleModel.h"
#include "modules/ops/models/OpsShiftHandoverModel.h"
#include "modules/ops/models/OpsTaskTemplateModel.h"
#include "modules/ops/services/OpsProofPhotos.h"
#include "platform/backend/RepositoryBase.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace app::ops {

class OpsRepository : public platform::backend::RepositoryBase {
public:
    // Its calls and streams go through `client` (nullptr: the shared client, looked up at each call).
    explicit OpsRepository(platform::backend::BackendClient *client = nullptr) : m_client(client) {}

    static QString templatesTable() { return QStringLiteral("ops_task_templates"); }
    static QString logsTable() { return QStringLiteral("ops_daily_logs"); }
    static QString handoversTable() { return QStringLiteral("ops_shift_handovers"); }

    // The store's roles (id, name, color, icon), names in descending order; empty without a store.
    QCoro::Task<QList<OpsRoleModel>> getStoreRoles();

    // The store's active templates in sortTemplates order, each delivery complete; the role names are those
    // read when the stream starts (a failing role read ends the stream with its error). One empty list
    // without a store.
    platform::Stream<QList<OpsTaskTemplateModel>> watchTemplates();
    // Writes the template (conflict key id) into the current store, active. Owner and managers only.
    QCoro::Task<> upsertTemplate(OpsTaskTemplateModel t);
    // Hides the template (its logs stay); fails with "Không tìm thấy công việc…" when no row changed.
    QCoro::Task<> deleteTemplate(QString id);
    // Hides every active template of the store; answers how many.
    QCoro::Task<int> deleteAllTemplates();

    // One member's logs of one day, by created_at (text) ascending; and every log of the day in delivery
    // order. The streams read and follow only that store's day (never the older days).
    platform::Stream<QList<OpsDailyLogModel>> watchMyLogs(QString staffId, QDate day);
    platform::Stream<QList<OpsDailyLogModel>> watchMyLogsToday(QString staffId);
    platform::Stream<QList<OpsDailyLogModel>> watchDayLogs(QDate day);
    platform::Stream<QList<OpsDailyLogModel>> watchTodayAllLogs();

    // Makes the signed-in member's missing "pending" logs of the day for the templates (in their order; only
    // active templates of the store count), each once however many devices ask; answers the rows made.
    // Nothing is sent for an empty list. The member is the signed-in user (the back end names the row).
    QCoro::Task<QList<OpsDailyLogModel>> ensureMyLogs(QList<OpsTaskTemplateModel> templates, QDate day);
    QCoro::Task<QList<OpsDailyLogModel>> ensureMyLogsToday(QList<OpsTaskTemplateModel> templates);
    // Completes the member's own log and answers the stored row. The first completion sets the status and
    // completed_at; a later one (another device) keeps them and only fills an empty note or photo link.
    // Empty texts count as not given.
    QCoro::Task<OpsDailyLogModel> completeTask(QString logId, std::optional<QString> notes = std::nullopt,
                                               std::optional<QString> proofPhotoUrl = std::nullopt);

    // OpsProofPhotos::upload; never fails.
    QCoro::Task<OpsProofUpload> uploadProofPhoto(QString filePath, QString logId, QString storeId);
    // The current store's bucket proof photos older than 90 days; never fails. (The configuration screen also
    // starts DriveService::cleanupOldDrivePhotos(store), which removes the drive's old "ops_proofs" months.)
    QCoro::Task<> cleanupOldProofPhotos();

    // Inserts the handover with its own id. An answer that the id exists means an earlier try landed: the
    // stored row is read back and compared (day, issues, notes, pending tasks in any order): StoredSame or
    // StoredDifferent; a row that cannot be read back is OutcomeUnknown.
    QCoro::Task<rows::SaveOutcome> createHandover(OpsShiftHandoverModel handover);

    // The day's report ("yyyy-MM-dd"; none: today): the day's logs (all of them, page by page), then the
    // active templates, then the roles, one after another. The empty report without a store.
    QCoro::Task<OpsReportData> getReport(std::optional<QString> date = std::nullopt);

    // Inserts the pack's tasks as templates of the current store in one request (presetTemplateRows); answers
    // the number written, 0 for a name that is no pack. Loading a pack twice writes its tasks twice.
    QCoro::Task<int> seedTarqByRole(QString roleName);

    // Today's local date as `log_date` text.
    static QString _todayStr();
    // The value of ops_daily_logs.store_day for a store's day: "<store id>/<yyyy-MM-dd>".
    static QString storeDayKey(const QString &storeId, const QDate &day);

private:
    platform::backend::BackendClient *client() const { return m_client ? m_client : &sb(); }

    platform::backend::BackendClient *m_client;
};

} // namespace app::ops
