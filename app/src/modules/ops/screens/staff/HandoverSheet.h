#pragma once
// `_HandoverSheet`: the shift handover. Shows how many of the member's tasks are still pending, takes the open
// problems and the notes for the next shift, and writes one handover row. On success it closes with `true`;
// a failed write shows "Lỗi: …" and keeps the texts. The handover id is kept while a write's outcome is unknown
// (the notice under the fields says so), whatever is edited, so a write that landed unseen is not doubled; when
// that id holds a handover with other content, the sheet stays open and says so, and confirming again writes a
// new handover.
//
//   bool saved = resultAs<bool>(co_await showBottomSheet(this, new HandoverSheet(logs), …)).value_or(false);
#include "core/repositories/KeptSave.h"
#include "modules/ops/models/OpsDailyLogModel.h"
#include "modules/ops/models/OpsShiftHandoverModel.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPlainTextEdit;

namespace app {
class BusyButton;
}

namespace app::ops {

class HandoverSheet : public QWidget {
    Q_OBJECT
public:
    // `logs`: all of the member's logs of the day; those exactly "pending" are handed over.
    explicit HandoverSheet(const QList<OpsDailyLogModel> &logs, QWidget *parent = nullptr);

    const QList<OpsDailyLogModel> &pendingLogs() const { return m_pending; }
    QPlainTextEdit *issuesField() const { return m_issues; }
    QPlainTextEdit *notesField() const { return m_notes; }
    BusyButton *submitButton() const { return m_submit; }
    QLabel *saveNotice() const { return m_notice; }

    void _submit();

private:
    static QCoro::Task<> submit(QPointer<HandoverSheet> self, OpsShiftHandoverModel handover);

    QList<OpsDailyLogModel> m_pending;
    QPlainTextEdit *m_issues = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QLabel *m_notice = nullptr;
    BusyButton *m_submit = nullptr;
    rows::KeptSaveId m_kept;
};

} // namespace app::ops
