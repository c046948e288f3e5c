/*
 * Builds the page of one payroll period and runs the steps that can be taken from it. Data comes
 * in through two watched providers: the period's records redraw the body through render(), and the
 * period list passes through followPeriod(), which copies a changed status into m_period before
 * drawing again. User actions go the other way, through static coroutines that await the
 * repository and then invalidate those providers, so the new state arrives by the same watches.
 * The coroutines that come back to the page hold it by QPointer, because it can be closed while a
 * request runs. m_paying and m_correctedTotal carry state from one render to the next, as the
 * cards themselves are rebuilt.
 */
#include "modules/tinhluong/screens/PeriodDetailScreen.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppTheme.h"
#include "modules/tinhluong/providers/TinhLuongProviders.h"
#include "modules/tinhluong/rules/PayrollMoney.h"
#include "modules/tinhluong/rules/PayrollScreenText.h"
#include "modules/tinhluong/rules/SalaryModes.h"
#include "modules/tinhluong/screens/GenerationSheet.h"
#include "modules/tinhluong/screens/PaySheet.h"
#include "modules/tinhluong/screens/RecordDetailScreen.h"
#include "modules/tinhluong/widgets/PayrollPageParts.h"
#include "modules/tinhluong/widgets/PayrollWidgets.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Snack.h"
#include "shared/widgets/BusyRing.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdlib>

namespace app::tinhluong {

using platform::state::AsyncValue;
using platform::state::ProviderContainer;

namespace {

// A record's card: the open-dispute badge and chip follow the record's dispute count.
class PeriodRecordCard : public TapCard {
public:
    // Lays out avatar, texts and net pay from a record that does not change during the card's
    // life; a changed record gets a new card from render(). Just the dispute badge and chip update
    // in place, through the watch at the end.
    PeriodRecordCard(const PayrollRecordModel &record, QWidget *parent) : TapCard(parent), m_recordId(record.id) {
        setObjectName(QStringLiteral("recordCard"));
        setProperty("recordId", record.id);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(12);

        // No layout manages this box, hence the fixed size and geometries. The avatar covers x 0
        // to 42 and y 2 to 44, and the badge covers x 28 to 46 at the top, so it overlaps the
        // avatar's upper right corner. The badge is created second and is therefore painted on
        // top.
        auto *avatarBox = new QWidget(this);
        avatarBox->setFixedSize(46, 46);
        // A record without a staff name gets "?", since left(1) of an empty string would leave the
        // circle blank.
        auto *avatar = new QLabel(record.staffName.isEmpty() ? QStringLiteral("?") : record.staffName.left(1).toUpper(),
                                  avatarBox);
        avatar->setGeometry(0, 2, 42, 42);
        avatar->setAlignment(Qt::AlignCenter);
        avatar->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 21px;"
                                             " font-size: 18px; font-weight: 800; }")
                                  .arg(AppColors::css(AppColors::deepNavy), AppColors::css(AppColors::white)));
        m_badge = new QLabel(avatarBox);
        m_badge->setObjectName(QStringLiteral("recordDisputeBadge"));
        m_badge->setGeometry(28, 0, 18, 18);
        m_badge->setAlignment(Qt::AlignCenter);
        m_badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 9px;"
                                              " font-size: 11px; font-weight: 800; }")
                                   .arg(AppColors::css(AppColors::payroll::open), AppColors::css(AppColors::white)));
        m_badge->hide();
        row->addWidget(avatarBox, 0, Qt::AlignTop);

        auto *texts = new QVBoxLayout;
        texts->setSpacing(3);
        auto *nameRow = new QHBoxLayout;
        nameRow->setSpacing(6);
        auto *name = payrollHeading(record.staffName, 15, this);
        name->setObjectName(QStringLiteral("recordName"));
        nameRow->addWidget(name);
        // Created without text and hidden: the count arrives later through the watch, which sets
        // the text and the visibility together.
        m_chip = payrollChip(QString(), AppColors::color(AppColors::payroll::open), this);
        m_chip->setObjectName(QStringLiteral("recordDisputeChip"));
        m_chip->hide();
        nameRow->addWidget(m_chip);
        nameRow->addStretch(1);
        texts->addLayout(nameRow);
        auto *line =
            payrollMuted(salaryModeLabel(record.salaryMode) + QStringLiteral(" · ") + hoursText(record.totalHours) +
                             QStringLiteral(" · Trễ ") + QString::number(record.lateCount) + QStringLiteral(" lần"),
                         13, this);
        line->setObjectName(QStringLiteral("recordLine"));
        texts->addWidget(line);
        row->addLayout(texts, 1);

        auto *right = new QVBoxLayout;
        right->setSpacing(4);
        auto *net = new QLabel(_fmtMoney(record.netPay), this);
        net->setObjectName(QStringLiteral("recordNet"));
        net->setStyleSheet(QStringLiteral("color: %1; font-size: 15px; font-weight: 800;")
                               .arg(AppColors::css(AppColors::payroll::net)));
        right->addWidget(net, 0, Qt::AlignRight);
        m_trailing = new QHBoxLayout;
        right->addLayout(m_trailing);
        row->addLayout(right);

        ProviderContainer::instance().watch(this, _disputeCountProvider(m_recordId), [this](const AsyncValue<int> &v) {
            // A count that is still loading or has failed is treated as 0, which hides badge and
            // chip, so a failed count shows no message on the card. With 2 open disputes the badge
            // reads "2" and the chip "🚨 2 khiếu nại".
            const int n = v.hasValue() && !v.hasError() ? v.value() : 0;
            m_badge->setText(QString::number(n));
            m_badge->setVisible(n > 0);
            m_chip->setText(QStringLiteral("🚨 %1 khiếu nại").arg(n));
            m_chip->setVisible(n > 0);
        });
    }
    // Puts a widget under the net pay. recordCard() passes in the "Đã trả" chip or the "Trả"
    // button, or does not call this, which leaves the row empty.
    void addTrailing(QWidget *w) { m_trailing->addWidget(w, 0, Qt::AlignRight); }

private:
    QString m_recordId;
    QLabel *m_badge = nullptr;
    QLabel *m_chip = nullptr;
    QHBoxLayout *m_trailing = nullptr;
};

} // namespace

// The page works on its own copy of the period. Its id picks the records for the page's whole
// life, while status, lockedAt and paidAt are later overwritten by followPeriod().
PeriodDetailScreen::PeriodDetailScreen(PayrollPeriodModel period, QWidget *parent)
    : QWidget(parent), m_period(std::move(period)) {
    setObjectName(QStringLiteral("periodDetailScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("#periodDetailScreen { background: %1; }").arg(AppColors::css(AppColors::payroll::page)));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *bar = new PayrollPageBar(QStringLiteral("periodBack"), this);
    bar->setTitles(m_period.name, m_period.fromDate + QStringLiteral(" - ") + m_period.toDate);
    // Created without a label; renderStep() below chooses the label from the status, or hides the
    // button.
    m_step = pillButton(QString(), AppColors::color(AppColors::orange), bar, QStringLiteral("periodStep"));
    connect(m_step, &QPushButton::clicked, this, &PeriodDetailScreen::advanceStatus);
    bar->addWidget(m_step);
    renderStep();
    root->addWidget(bar);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(16, 14, 16, 16);
    m_body->setSpacing(10);
    scroll->setWidget(content);
    root->addWidget(scroll, 1);

    // The records and the period's status are read afresh when the page opens (the records cell is kept for the
    // run, the list may be older than the period given).
    reload();
    // The watches come last because their callbacks write to m_step and m_body, which must exist
    // by then.
    auto &c = ProviderContainer::instance();
    // The value handed in is ignored: render() reads the provider itself, so that it can also be
    // called from followPeriod() and payFlow(), which have no records at hand.
    c.watch(this, payrollRecordsProvider(m_period.id),
            [this](const AsyncValue<QList<PayrollRecordModel>> &) { render(); });
    c.watch(this, payrollPeriodsProvider,
            [this](const AsyncValue<QList<PayrollPeriodModel>> &periods) { followPeriod(periods); });
}

// Draws nothing itself. It invalidates the two providers the constructor watches, and those
// watches bring the page up to date.
void PeriodDetailScreen::reload() {
    auto &c = ProviderContainer::instance();
    c.invalidate(payrollRecordsProvider(m_period.id));
    c.invalidate(payrollPeriodsProvider);
}

void PeriodDetailScreen::followPeriod(const AsyncValue<QList<PayrollPeriodModel>> &periods) {
    // Null means there is no list to read yet; the page then keeps the status it has.
    const QList<PayrollPeriodModel> *list = periods.valueOrNull();
    if (!list) return;
    for (const PayrollPeriodModel &p : *list) {
        // An unchanged status is skipped, so a fresh list alone causes no redraw. This also keeps
        // correctTotal() from looping: it invalidates the periods, but the page does not render
        // again while the status stays the same.
        if (p.id != m_period.id || p.status == m_period.status) continue;
        // Name, dates and totalAmount are not copied and stay as they were when the page opened.
        m_period.status = p.status;
        m_period.lockedAt = p.lockedAt;
        m_period.paidAt = p.paidAt;
        // Both parts depend on the status: the bar's step, and in the body the status chip and the
        // "Trả" buttons. When "approved" becomes "paid", for example, the buttons of unpaid
        // records are no longer built.
        renderStep();
        render();
    }
}

// Maps the status to the one step offered here: a draft gives "Gửi duyệt", pending_review gives
// "Duyệt". Other statuses leave the text empty and hide the button, which advanceStatus() relies
// on to refuse them.
void PeriodDetailScreen::renderStep() {
    QString step;
    if (m_period.isDraft()) step = QStringLiteral("Gửi duyệt");
    if (m_period.status == QLatin1String("pending_review")) step = QStringLiteral("Duyệt");
    m_step->setText(step);
    m_step->setVisible(!step.isEmpty());
}

// Rebuilds the whole body from the current records and m_period. The checks run in a fixed order
// (loading, error, data), since value() is wanted only once the first two are ruled out.
void PeriodDetailScreen::render() {
    const AsyncValue<QList<PayrollRecordModel>> value =
        ProviderContainer::instance().read(payrollRecordsProvider(m_period.id));
    clearLayout(m_body);
    // The ring is for a first load. While known records are being read again they stay on screen,
    // so a refresh does not blank the page.
    if (value.isLoading() && !value.hasValue()) {
        auto *ring = new BusyRing(AppColors::color(AppColors::orange), 32, this);
        ring->setObjectName(QStringLiteral("recordsLoading"));
        m_body->addStretch(1);
        m_body->addWidget(ring, 0, Qt::AlignCenter);
        m_body->addStretch(1);
        return;
    }
    // An error replaces the cards even if older records are still held; "Thử lại" goes through
    // reload().
    if (value.hasError()) {
        auto *error = new QLabel(QStringLiteral("Lỗi: ") + value.errorText(), this);
        error->setObjectName(QStringLiteral("recordsError"));
        error->setWordWrap(true);
        error->setAlignment(Qt::AlignCenter);
        auto *retry = new QPushButton(QStringLiteral("Thử lại"), this);
        retry->setObjectName(QStringLiteral("recordsRetry"));
        connect(retry, &QPushButton::clicked, this, &PeriodDetailScreen::reload);
        m_body->addStretch(1);
        m_body->addWidget(error);
        m_body->addWidget(retry, 0, Qt::AlignCenter);
        m_body->addStretch(1);
        return;
    }
    const QList<PayrollRecordModel> &records = value.value();
    qint64 total = 0;
    for (const PayrollRecordModel &r : records) total += r.netPay;
    // Compares the sum of the records with the total stored on the period and lets a difference of
    // 1 pass. With 5,000,000 stored and records adding up to 5,200,000, one correction is sent and
    // 5,200,000 is remembered. Since m_period.totalAmount is not refreshed, the difference remains
    // at the next render, and m_correctedTotal is what stops a second write for the same sum.
    if (std::llabs(total - m_period.totalAmount) > 1 && total != m_correctedTotal) {
        m_correctedTotal = total;
        const QString periodId = m_period.id;
        // Deferred to the event loop, so the write and the invalidation after it do not start in
        // the middle of this render. With the page as context, the timer does not fire once the
        // page is destroyed. The id is copied, as the call outlives this scope.
        QTimer::singleShot(0, this, [periodId] { correctTotal(periodId); });
    }

    QVBoxLayout *summary = nullptr;
    QFrame *card = payrollCard(this, &summary, QStringLiteral("periodSummary"));
    auto *summaryRow = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(payrollMuted(QStringLiteral("Tổng chi lương"), 13, card));
    // Shows the sum just computed, not the stored m_period.totalAmount, so the figure agrees with
    // the cards below even before a correction has gone through.
    auto *totalText = new QLabel(_fmtMoney(total), card);
    totalText->setObjectName(QStringLiteral("periodSummaryTotal"));
    totalText->setStyleSheet(
        QStringLiteral("color: %1; font-size: 24px; font-weight: 800;").arg(AppColors::css(AppColors::payroll::net)));
    left->addWidget(totalText);
    summaryRow->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    auto *count = payrollMuted(QString::number(records.size()) + QStringLiteral(" nhân viên"), 13, card);
    count->setObjectName(QStringLiteral("periodSummaryCount"));
    count->setAlignment(Qt::AlignRight);
    right->addWidget(count);
    const Badge badge = periodBadge(m_period.status);
    auto *status = payrollChip(badge.label, badge.color, card);
    status->setObjectName(QStringLiteral("periodSummaryStatus"));
    right->addWidget(status, 0, Qt::AlignRight);
    summaryRow->addLayout(right);
    summary->addLayout(summaryRow);
    m_body->addWidget(card);

    if (records.isEmpty()) {
        auto *empty = payrollHeading(QStringLiteral("Chưa có dữ liệu lương"), 16, this);
        empty->setObjectName(QStringLiteral("recordsEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        auto *hint = payrollMuted(QStringLiteral("Bấm \"Tạo bảng lương\" để tổng hợp từ dữ liệu chấm công"), 13, this);
        hint->setAlignment(Qt::AlignCenter);
        m_body->addSpacing(20);
        m_body->addWidget(empty);
        m_body->addWidget(hint);
        // Generation is offered for drafts; an empty period in another status shows the two texts
        // without the button.
        if (m_period.isDraft()) {
            auto *generate = new QPushButton(QStringLiteral("Tạo bảng lương"), this);
            generate->setObjectName(QStringLiteral("openGeneration"));
            connect(generate, &QPushButton::clicked, this, &PeriodDetailScreen::openGeneration);
            m_body->addWidget(generate, 0, Qt::AlignCenter);
        }
        m_body->addStretch(1);
        return;
    }
    for (const PayrollRecordModel &r : records) m_body->addWidget(recordCard(r));
    m_body->addStretch(1);
}

// Builds a card and decides what stands under its net pay. The handlers copy the record, because
// the reference points into the list held by render(), which is gone by the time of a tap.
QWidget *PeriodDetailScreen::recordCard(const PayrollRecordModel &record) {
    auto *card = new PeriodRecordCard(record, this);
    QPointer<PeriodDetailScreen> self(this);
    card->onTap = [self, record] {
        if (self) self->openRecord(record);
    };
    // The paid check comes first, so a paid record in an approved period shows the chip and not
    // the button. An unpaid record in a period that is not approved gets neither.
    if (record.isPaid()) {
        auto *paid = payrollChip(QStringLiteral("Đã trả"), AppColors::color(AppColors::payroll::paid), card);
        paid->setObjectName(QStringLiteral("recordPaid"));
        card->addTrailing(paid);
    } else if (m_period.isApproved()) {
        auto *pay = pillButton(QStringLiteral("Trả"), AppColors::color(AppColors::payroll::paid), card,
                               QStringLiteral("recordPay"));
        // The render that follows a chosen payment method builds this button disabled, which
        // blocks a second payment while the first one runs.
        pay->setEnabled(!m_paying.contains(record.id));
        connect(pay, &QPushButton::clicked, this, [self, record] {
            if (self) self->pay(record);
        });
        card->addTrailing(pay);
    }
    return card;
}

// Takes no page pointer because it touches nothing on the page, so it can finish after the page
// has closed. Just the period's id is sent; the sum computed in render() is not passed on.
QCoro::Task<> PeriodDetailScreen::correctTotal(QString periodId) {
    auto &c = ProviderContainer::instance();
    const std::shared_ptr<TinhLuongRepository> repo = c.read(tinhLuongRepositoryProvider);
    try {
        co_await repo->updatePeriodTotal(periodId);
    } catch (...) {
        co_return; // tried again at the next reading of the periods
    }
    ProviderContainer::instance().invalidate(payrollPeriodsProvider);
}

void PeriodDetailScreen::advanceStatus() {
    // The method is public, so the button's state is checked here as well: hidden means the status
    // has no step, disabled means a request is already running.
    if (m_step->isHidden() || !m_step->isEnabled()) return;
    // The second branch stands for pending_review alone, since renderStep() hides the button for
    // the remaining statuses and the check above has returned.
    const QString next = m_period.isDraft() ? QStringLiteral("pending_review") : QStringLiteral("approved");
    m_step->setEnabled(false);
    // A QCoro task starts at once and keeps running when the returned object is dropped, so
    // nothing has to be stored.
    advanceFlow(this, m_period.id, next);
}

// Parameters are taken by value so that they live in the coroutine frame; references to the
// caller's strings could dangle after the first suspension.
QCoro::Task<> PeriodDetailScreen::advanceFlow(QPointer<PeriodDetailScreen> self, QString periodId, QString status) {
    const std::shared_ptr<TinhLuongRepository> repo = ProviderContainer::instance().read(tinhLuongRepositoryProvider);
    try {
        co_await repo->updatePeriodStatus(periodId, status);
    } catch (...) {
        const QString text = QStringLiteral("Lỗi: ") + platform::errorText(std::current_exception());
        if (self) {
            // advanceStatus() disabled the step before the call; without this the user could not
            // try again after a refusal.
            self->m_step->setEnabled(true);
            platform::ui::Snack::error(self, text);
            self->reload(); // refused as the period moved elsewhere: show where it is
        }
        co_return;
    }
    // Comes before the check of self, so the period list is refreshed even if the page was closed
    // while the request ran.
    ProviderContainer::instance().invalidate(payrollPeriodsProvider);
    if (!self) co_return;
    platform::ui::Snack::success(self, status == QLatin1String("approved") ? QStringLiteral("Đã duyệt ✅")
                                                                           : QStringLiteral("Đã gửi duyệt ✅"));
    if (auto *nav = platform::ui::Navigator::of(self)) nav->closeRoute(self);
}

void PeriodDetailScreen::openGeneration() { GenerationSheet::open(this, m_period); }

void PeriodDetailScreen::openRecord(const PayrollRecordModel &record) { pushRecord(this, record, m_period); }

// Opens the record and resumes when its page closes. What follows uses the copied ids and not
// self, so this page may be gone by then.
QCoro::Task<> PeriodDetailScreen::pushRecord(QPointer<PeriodDetailScreen> self, PayrollRecordModel record,
                                             PayrollPeriodModel period) {
    auto *nav = platform::ui::Navigator::of(self);
    if (!nav) co_return;
    const platform::ui::RouteSettings settings;
    co_await nav->push(new RecordDetailScreen(record, period), settings);
    auto &c = ProviderContainer::instance();
    // The record page can change amounts, items and disputes, so both the cards and this record's
    // dispute count are read again.
    c.invalidate(payrollRecordsProvider(period.id));
    c.invalidate(_disputeCountProvider(record.id));
}

void PeriodDetailScreen::pay(const PayrollRecordModel &record) {
    if (m_paying.contains(record.id)) return;
    payFlow(this, record);
}

QCoro::Task<> PeriodDetailScreen::payFlow(QPointer<PeriodDetailScreen> self, PayrollRecordModel record) {
    const std::optional<QString> method = co_await PaySheet::choose(self, record.staffName);
    // No method means the sheet was left without a choice. Nothing has been marked at that point,
    // so there is nothing to undo.
    if (!self || !method) co_return;
    // Insert first, then render: recordCard() looks into m_paying when it decides whether the new
    // button is enabled.
    self->m_paying.insert(record.id);
    self->render();
    const std::shared_ptr<TinhLuongRepository> repo = ProviderContainer::instance().read(tinhLuongRepositoryProvider);
    const QString periodId = record.periodId;
    try {
        co_await repo->markRecordPaid(record.id, *method);
    } catch (...) {
        const QString text = QStringLiteral("Lỗi: ") + platform::errorText(std::current_exception());
        if (self) {
            // Removed before the render, otherwise the rebuilt button would stay disabled after
            // the failure.
            self->m_paying.remove(record.id);
            self->render();
            platform::ui::Snack::error(self, text);
            self->reload(); // refused as the period or the record moved elsewhere: show where they are
        }
        co_return;
    }
    // The records, and the period (paid with its last record) the page follows.
    auto &c = ProviderContainer::instance();
    c.invalidate(payrollRecordsProvider(periodId));
    c.invalidate(payrollPeriodsProvider);
    if (!self) co_return;
    // No render is called here; the invalidated records come back through the constructor's watch,
    // which rebuilds the cards.
    self->m_paying.remove(record.id);
    platform::ui::Snack::success(self, QStringLiteral("Đã trả lương ") + record.staffName + QStringLiteral(" ✅"));
}

} // namespace app::tinhluong

#include "moc_PeriodDetailScreen.cpp"
