#pragma once
// The member's checklist of today (the staff view of the operations page): the progress header, the overdue
// banner, the tasks grouped by target time, and "Bàn Giao Ca". Today's logs are made after the first frame, on a
// pull past the top or F5, and whenever the day or the current shift changes. A task is completed by its button
// (with a proof photo when the task asks for one), or by a long press with an incident note. Failed writes show
// "Lỗi: …" in red; a card whose completion runs ignores taps.
#include "core/models/SessionData.h"
#include "modules/ops/models/OpsDailyLogModel.h"
#include "modules/ops/models/OpsTaskTemplateModel.h"
#include "modules/ops/screens/staff/StaffListParts.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QScrollArea;
class QShortcut;
class QVBoxLayout;

namespace platform::ui {
class PullToRefresh;
}

namespace app {
class KeyedRows;
}

namespace app::ops {

class TaskCard;

// What the list shows; drawn again only when it changes.
struct StaffListView {
    QString state; // "loading", "error" or "list"
    QString error;
    QList<OpsDailyLogModel> logs;
    QHash<QString, OpsTaskTemplateModel> templates;
    ProgressFigures figures;
    QSet<QString> overdue;
    QSet<QString> busy;
    QSet<QString> expanded;
    QSet<QString> lateRoom; // completed, shown overdue before: the card keeps the room of "Quá giờ!"
    bool bannerRoom = false; // no task overdue now, the banner shown before: its room stays

    bool operator==(const StaffListView &) const = default;
};

class OpsStaffScreen : public QWidget {
    Q_OBJECT
public:
    // How long the "Đang lưu ảnh bằng chứng..." message stays, and the result messages after it.
    static constexpr int kSavingPhotoMs = 10000;
    static constexpr int kPhotoResultMs = 2000;
    static constexpr int kPhotoMaxWidth = 800;
    static constexpr int kPhotoQuality = 50;

    explicit OpsStaffScreen(QWidget *parent = nullptr);

    // "loading", "error" or "list".
    QString bodyState() const { return m_state; }
    QList<TaskCard *> cards() const;
    TaskCard *cardFor(const QString &title) const;
    QScrollArea *scrollArea() const { return m_scroll; }
    platform::ui::PullToRefresh *pull() const { return m_pull; }
    // How many times today's logs were made (tests).
    int ensureRuns() const { return m_ensureRuns; }

    // The three ways of completing, and the handover.
    void _complete(const OpsDailyLogModel &log, const OpsTaskTemplateModel &tmpl);
    void _completeWithNote(const OpsDailyLogModel &log);
    void _completeWithPhoto(const OpsDailyLogModel &log);
    void _showHandoverSheet(const QList<OpsDailyLogModel> &logs);
    // Makes today's logs of the member's current templates, then reads the logs again.
    QCoro::Task<> _ensureLogs();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // A failure shows "Lỗi: …" unless `quiet` (the read made when the screen is shown again).
    static QCoro::Task<> ensureLogs(QPointer<OpsStaffScreen> self, bool quiet = false);
    // Shown again (the tab or page left and come back) or its window active again: the period, templates, roles
    // and shifts are read again and the tasks set meanwhile get their logs.
    void readAgain();
    static QCoro::Task<> completeNoted(QPointer<OpsStaffScreen> self, QString logId);
    static QCoro::Task<> completePhoto(QPointer<OpsStaffScreen> self, QString logId);
    static QCoro::Task<> handover(QPointer<OpsStaffScreen> self, QList<OpsDailyLogModel> logs);
    // Writes the completion and reads the logs again; a failure shows "Lỗi: …". The card is busy meanwhile.
    // Answers whether it was written.
    static QCoro::Task<bool> writeCompletion(QPointer<OpsStaffScreen> self, QString logId, std::optional<QString> notes,
                                             std::optional<QString> photoUrl);

    void render();
    StaffListView listView(const QList<OpsDailyLogModel> &logs) const;
    // The list's rows for `view`; a row whose data is the same as in `before` (the list drawn last) keeps its
    // widget, so a card a person is pressing goes on being pressed while a feed redraws the rest.
    void draw(const StaffListView &view, const StaffListView *before);
    void setBusy(const QString &logId, bool busy);
    void showError(const std::exception_ptr &error);
    QString sessionKey() const;

    QString m_state;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_column = nullptr;
    platform::ui::PullToRefresh *m_pull = nullptr;
    QShortcut *m_refreshKey = nullptr;
    QSet<QString> m_expanded;
    QSet<QString> m_busy;
    QSet<QString> m_shownLate; // the logs shown overdue while open
    int m_ensureRuns = 0;
    // What was last shown, kept while a re-read of the same member's logs or templates runs.
    QString m_shownKey;
    std::optional<QList<OpsDailyLogModel>> m_lastLogs;
    std::optional<QList<OpsTaskTemplateModel>> m_lastTemplates;
    std::optional<StaffListView> m_drawn;
    std::unique_ptr<KeyedRows> m_rows; // the list's rows while the list is shown
};

} // namespace app::ops
