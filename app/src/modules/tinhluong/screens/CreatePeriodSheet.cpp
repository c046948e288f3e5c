/*
 * Builds the form for a new payroll period and carries its two asynchronous steps, picking a day
 * and creating the period. Picked days pass through setFromDate and setToDate into m_from and
 * m_to, and render copies them to the tiles, so the members and not the tile texts are what gets
 * saved. Submitting marks the sheet busy and starts a coroutine that works on copies of the
 * entries. The sheet may be destroyed while a coroutine waits, so each one holds it by QPointer
 * and checks that after its await.
 */
#include "modules/tinhluong/screens/CreatePeriodSheet.h"

#include "core/repositories/RepositoryHelpers.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/widgets/SaveNotice.h"
#include "modules/tinhluong/providers/TinhLuongProviders.h"
#include "modules/tinhluong/rules/PayrollClock.h"
#include "modules/tinhluong/rules/PayrollScreenText.h"
#include "modules/tinhluong/widgets/PayrollWidgets.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Pickers.h"
#include "platform/ui/Snack.h"
#include "shared/widgets/BusyRing.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace app::tinhluong {

using platform::state::ProviderContainer;

const QDate CreatePeriodSheet::firstAllowed(2024, 1, 1);
const QDate CreatePeriodSheet::lastAllowed(2030, 1, 1);

CreatePeriodSheet *CreatePeriodSheet::open(QWidget *context) {
    auto *sheet = new CreatePeriodSheet;
    platform::ui::SheetOptions options;
    options.scrollControlled = true;
    platform::ui::showBottomSheet(context, sheet, options);
    return sheet;
}

namespace {

// The visible text is left empty here, since render fills in the date; the caption travels along
// as a dynamic property because the tile's own text never contains it.
QPushButton *dateTile(const QString &caption, const QString &name, QWidget *parent) {
    auto *tile = new QPushButton(parent);
    tile->setObjectName(name);
    tile->setCursor(Qt::PointingHandCursor);
    tile->setProperty("caption", caption);
    tile->setIcon(AppIcons::icon(QStringLiteral("calendar"), AppColors::color(AppColors::deepNavy), 18));
    tile->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                       " border-radius: 10px; padding: 8px 10px; text-align: left; font-size: 14px; }")
            .arg(AppColors::css(AppColors::white), AppColors::css(AppColors::ink), AppColors::css(AppColors::line)));
    return tile;
}

} // namespace

CreatePeriodSheet::CreatePeriodSheet(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("createPeriodSheet"));
    const NewPeriodDefaults defaults = newPeriodDefaults(payrollToday());
    m_from = defaults.from;
    m_to = defaults.to;

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(20, 0, 20, 24);
    root->setSpacing(12);
    root->addWidget(platform::ui::makeDragHandle(this));
    root->addWidget(payrollHeading(QStringLiteral("Tạo kỳ lương mới"), 18, this));

    // Must equal the text put into the field: setFromDate compares the two to decide whether the
    // name is still the sheet's own.
    m_autoName = defaults.name;
    m_name = new QLineEdit(defaults.name, this);
    m_name->setObjectName(QStringLiteral("periodName"));
    m_name->setPlaceholderText(QStringLiteral("Tên kỳ lương"));
    m_name->setMaxLength(200);
    auto *nameLabel = payrollMuted(QStringLiteral("Tên kỳ lương"), 13, this);
    root->addWidget(nameLabel);
    root->addWidget(m_name);

    auto *dates = new QHBoxLayout;
    dates->setSpacing(10);
    for (const bool from : {true, false}) {
        auto *col = new QVBoxLayout;
        col->setSpacing(4);
        const QString caption = from ? QStringLiteral("Từ ngày") : QStringLiteral("Đến ngày");
        col->addWidget(payrollMuted(caption, 13, this));
        QPushButton *tile = dateTile(caption, from ? QStringLiteral("periodFrom") : QStringLiteral("periodTo"), this);
        // from is captured by value, so each tile keeps its own flag after the loop has moved on.
        connect(tile, &QPushButton::clicked, this, [this, from] { from ? pickFrom() : pickTo(); });
        col->addWidget(tile);
        (from ? m_fromTile : m_toTile) = tile;
        dates->addLayout(col, 1);
    }
    root->addLayout(dates);
    m_notice = widgets::makeSaveNotice(this);
    root->addWidget(m_notice);

    m_create = new QPushButton(QStringLiteral("Tạo kỳ lương"), this);
    m_create->setObjectName(QStringLiteral("createPeriod"));
    m_create->setCursor(Qt::PointingHandCursor);
    // A layout inside the button keeps the ring centred between two stretches; setBusy clears the
    // caption while the ring shows, so the two don't overlap.
    auto *inside = new QHBoxLayout(m_create);
    inside->setContentsMargins(12, 0, 12, 0);
    m_ring = new BusyRing(AppColors::color(AppColors::white), 18, m_create);
    m_ring->hide();
    inside->addStretch(1);
    inside->addWidget(m_ring);
    inside->addStretch(1);
    connect(m_create, &QPushButton::clicked, this, &CreatePeriodSheet::submit);
    root->addSpacing(6);
    root->addWidget(m_create);
    // Has to come after the loop above, as render writes to both tiles through their pointers.
    render();
}

QString CreatePeriodSheet::name() const { return m_name->text(); }

void CreatePeriodSheet::render() {
    m_fromTile->setText(dayMonthYear(m_from));
    m_toTile->setText(dayMonthYear(m_to));
}

// A blank name counts as not typed. With "Tháng 3/2025" still in the field, picking 10 April 2025
// turns it into "Tháng 4/2025"; with "Lương Tết" in the field the text stays and only the date
// changes.
void CreatePeriodSheet::setFromDate(const QDate &day) {
    m_from = day;
    if (m_name->text().trimmed().isEmpty() || m_name->text() == m_autoName) m_name->setText(monthPeriodName(day));
    // Updated after the comparison above, which needs the previous automatic name, and also when a
    // typed name stays, so m_autoName follows the chosen first day.
    m_autoName = monthPeriodName(day);
    render();
}

void CreatePeriodSheet::setToDate(const QDate &day) {
    m_to = day;
    render();
}

// The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
// handle.
void CreatePeriodSheet::pickFrom() { pick(this, true, m_from); }
void CreatePeriodSheet::pickTo() { pick(this, false, m_to); }

QCoro::Task<> CreatePeriodSheet::pick(QPointer<CreatePeriodSheet> self, bool from, QDate initial) {
    platform::ui::DatePickerOptions options;
    options.initialDate = initial;
    options.firstDate = firstAllowed;
    options.lastDate = lastAllowed;
    const std::optional<QDate> day = co_await platform::ui::showDatePicker(self, options);
    // No day means the picker gave no choice, and the dates stay as they were.
    if (!self || !day) co_return;
    from ? self->setFromDate(*day) : self->setToDate(*day);
}

void CreatePeriodSheet::setBusy(bool busy) {
    m_busy = busy;
    m_create->setEnabled(!busy);
    m_create->setText(busy ? QString() : QStringLiteral("Tạo kỳ lương"));
    m_ring->setVisible(busy);
}

// The busy test also covers direct calls, which the disabled button can't stop. What is sent is
// the trimmed name, while the field keeps the text as typed.
void CreatePeriodSheet::submit() {
    const QString trimmed = m_name->text().trimmed();
    if (trimmed.isEmpty() || m_busy) return;
    setBusy(true);
    create(this, isoDay(m_from), trimmed, isoDay(m_to), m_kept.take());
}

// The parameters are taken by value because the coroutine outlives the call in submit, whose
// locals are gone once it suspends.
QCoro::Task<> CreatePeriodSheet::create(QPointer<CreatePeriodSheet> self, QString from, QString name, QString to,
                                        QString periodId) {
    auto &c = ProviderContainer::instance();
    const std::shared_ptr<TinhLuongRepository> repo = c.read(tinhLuongRepositoryProvider);
    CreatedPeriod saved;
    try {
        saved = co_await repo->savePeriod(from, name, to, periodId);
    } catch (...) {
        if (self) {
            self->setBusy(false);
            // The notice gets m_kept together with the error, since the text depends on whether
            // the id stays in use for the next try. The current exception has to be fetched inside
            // this handler.
            widgets::showSaveFailure(self, self->m_notice, self->m_kept, std::current_exception());
        }
        co_return;
    }
    // Comes before the check on self, so the period list reloads even when the sheet was closed
    // during the save.
    c.invalidate(payrollPeriodsProvider);
    if (!self) co_return;
    self->m_kept.settle(saved.outcome);
    self->setBusy(false);
    if (saved.outcome != rows::SaveOutcome::StoredDifferent) {
        platform::ui::closeSheet(self);
        co_return;
    }
    // Reached only for StoredDifferent, and the repository has to fill stored for that outcome
    // because it is dereferenced here. The notice quotes the stored name and dates, not the ones
    // in the form, which stay as entered.
    const PayrollPeriodModel &stored = *saved.stored;
    const QString values = QStringLiteral("tên \"") + stored.name + QStringLiteral("\" (") +
                           dayMonthYear(stored.fromDate) + QStringLiteral(" – ") +
                           dayMonthYear(stored.toDate) + QLatin1Char(')');
    widgets::showStoredNotice(self->m_notice, self, rows::storedEarlierText(QStringLiteral("Kỳ lương"), values) +
                                                   QStringLiteral(" Kỳ lương đó đã có trong danh sách; kỳ mới không được trùng ngày với nó."));
}

} // namespace app::tinhluong

#include "moc_CreatePeriodSheet.cpp"
