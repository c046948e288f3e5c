/*
 * Takes the handover note of a shift and stores it: the unfinished tasks go along by themselves
 * and the user adds two free texts. The constructor picks the pending logs once, and they feed
 * both the notice and the draft. A click runs _submit(), which locks the button, builds the model
 * and passes it to the coroutine submit(); that one closes the sheet, or unlocks the button and
 * shows a notice. m_kept carries the row id from one attempt to the next.
 */
#include "modules/ops/screens/staff/HandoverSheet.h"

#include "core/providers/SessionProvider.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppTheme.h"
#include "core/widgets/SaveNotice.h"
#include "modules/ops/providers/OpsProviders.h"
#include "modules/ops/rules/OpsClock.h"
#include "modules/ops/widgets/OpsWidgets.h"
#include "platform/errors/AppError.h"
#include "platform/state/State.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Snack.h"
#include "shared/widgets/BusyButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace app::ops {

using platform::state::ProviderContainer;

namespace {

// Tab moves on to the next field instead of being typed into the text. The height is two lines
// plus 18 px: a line spacing of 20 gives 58. It is fixed, so longer text scrolls.
QPlainTextEdit *twoLineField(const QString &name, const QString &hint, QWidget *parent) {
    auto *field = new QPlainTextEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    field->setTabChangesFocus(true);
    field->setFixedHeight(field->fontMetrics().lineSpacing() * 2 + 18);
    return field;
}

QLabel *fieldLabel(const QString &text, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    AppTheme::setRole(l, AppTheme::Role::InputLabel);
    return l;
}

} // namespace

HandoverSheet::HandoverSheet(const QList<OpsDailyLogModel> &logs, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("handoverSheet"));
    // The list is settled when the sheet opens; a task finished while it is open still counts as
    // pending here.
    for (const OpsDailyLogModel &log : logs)
        if (log.status == QLatin1String("pending")) m_pending << log;

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 8, 20, 20);
    col->setSpacing(10);
    col->addWidget(platform::ui::makeDragHandle(this), 0, Qt::AlignHCenter);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(glyph(QStringLiteral("🔄"), 22, this));
    auto *title = textLabel(QStringLiteral("Bàn Giao Ca"), 19, AppColors::color(AppColors::deepNavy), 800, this);
    title->setObjectName(QStringLiteral("handoverTitle"));
    titleRow->addWidget(title, 1);
    col->addLayout(titleRow);
    col->addWidget(
        textLabel(QStringLiteral("Ghi chú cho ca tiếp theo"), 13, AppColors::color(AppColors::ops::subtle), 400, this));

    // Without pending tasks the box is left out, but the handover can still be submitted.
    if (!m_pending.isEmpty()) {
        auto *notice = new QLabel(
            QString::number(m_pending.size()) + QStringLiteral(" công việc chưa xong sẽ được ghi nhận"), this);
        notice->setObjectName(QStringLiteral("handoverNotice"));
        notice->setWordWrap(true);
        notice->setStyleSheet(QStringLiteral("#handoverNotice { background: %1; color: %2; border: 1px solid %3;"
                                             " border-radius: 10px; padding: 10px 12px; font-weight: 600; }")
                                  .arg(AppColors::css(AppColors::translucent(AppColors::ops::high, 26)),
                                       AppColors::css(AppColors::ops::high),
                                       AppColors::css(AppColors::translucent(AppColors::ops::high, 90))));
        col->addWidget(notice);
    }

    col->addWidget(fieldLabel(QStringLiteral("⚠️ Vấn đề tồn đọng"), this));
    m_issues =
        twoLineField(QStringLiteral("handoverIssues"), QStringLiteral("VD: Máy pha cà phê hỏng nút steam..."), this);
    col->addWidget(m_issues);
    col->addWidget(fieldLabel(QStringLiteral("📝 Ghi chú cho ca sau"), this));
    m_notes =
        twoLineField(QStringLiteral("handoverNotes"), QStringLiteral("VD: Bàn 5 đặt lúc 3pm, hết đường phèn..."), this);
    col->addWidget(m_notes);
    m_notice = widgets::makeSaveNotice(this);
    col->addWidget(m_notice);

    m_submit = new BusyButton(QStringLiteral("✅"), QStringLiteral("Xác nhận bàn giao"), false, this);
    m_submit->setObjectName(QStringLiteral("handoverSubmit"));
    m_submit->setMinimumHeight(48);
    connect(m_submit, &QPushButton::clicked, this, &HandoverSheet::_submit);
    col->addWidget(m_submit);
}

void HandoverSheet::_submit() {
    // A second click while a save is running would send the handover twice. The flag is cleared in
    // submit() once the save has ended and the sheet stays open.
    if (m_submit->isBusy()) return;
    m_submit->setBusy(true);
    const std::optional<SessionData> session = ProviderContainer::instance().read(sessionProvider);
    // Without a session the draft is made from an empty SessionData rather than refused.
    OpsShiftHandoverModel handover = OpsShiftHandoverModel::draft(
        session.value_or(SessionData{}), m_pending, m_issues->toPlainText(), m_notes->toPlainText(), OpsClock::today());
    // Set after the draft so that the id held in m_kept is the one that is saved.
    handover.id = m_kept.take();
    // The task is not awaited: it runs on after this method returns, and submit() reports the
    // result itself.
    submit(QPointer<HandoverSheet>(this), handover);
}

// Takes its arguments by value because they must outlive the caller across the co_await. The sheet
// may be closed during the save, so it is reached through a QPointer that is tested after the
// wait, before any member is touched.
QCoro::Task<> HandoverSheet::submit(QPointer<HandoverSheet> self, OpsShiftHandoverModel handover) {
    rows::SaveOutcome outcome = rows::SaveOutcome::Written;
    try {
        // The shared pointer keeps the repository alive until the save has ended.
        const std::shared_ptr<OpsRepository> repo = ProviderContainer::instance().read(opsRepositoryProvider);
        outcome = co_await repo->createHandover(handover);
    } catch (...) {
        if (!self) co_return;
        self->m_submit->setBusy(false);
        // The sheet stays open with the typed texts, and m_kept goes along for the next attempt.
        widgets::showSaveFailure(self, self->m_notice, self->m_kept, std::current_exception());
        co_return;
    }
    if (!self) co_return;
    // Settled before the branch, so m_kept learns of the outcome whether the sheet closes or
    // stays.
    self->m_kept.settle(outcome);
    if (outcome != rows::SaveOutcome::StoredDifferent) {
        platform::ui::closeSheet(self, true);
        co_return;
    }
    // An earlier handover with other content is already stored. The sheet stays open with its
    // texts, and the user decides whether to confirm again, which writes a new one.
    self->m_submit->setBusy(false);
    widgets::showStoredNotice(self->m_notice, self,
                               rows::storedEarlierText(QStringLiteral("Bàn giao"), QStringLiteral("nội dung khác")) +
                                   QStringLiteral(" Xác nhận lần nữa sẽ ghi một bàn giao mới."));
}

} // namespace app::ops

#include "moc_HandoverSheet.cpp"
