/*
 * Starts the creation of payroll records for one period and reports the result in the sheet. A
 * click goes through generate, which sets the busy state, to the run coroutine, which ends in one
 * of three ways: an error, no records, or a count. The first two leave the sheet open for another
 * try; the last shows the count, waits, reloads the affected lists and closes. run keeps its own
 * copy of the period and checks its QPointer before touching the sheet.
 */
#include "modules/tinhluong/screens/GenerationSheet.h"

#include "core/theme/AppColors.h"
#include "modules/tinhluong/providers/TinhLuongProviders.h"
#include "modules/tinhluong/widgets/PayrollPageParts.h"
#include "modules/tinhluong/widgets/PayrollWidgets.h"
#include "platform/async/Delay.h"
#include "platform/ui/BottomSheet.h"
#include "shared/widgets/BusyRing.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app::tinhluong {

using platform::state::ProviderContainer;

// Not const, so the pause can be changed at run time; run reads it each time it reaches the delay.
int GenerationSheet::closeDelayMs = 1000;

GenerationSheet *GenerationSheet::open(QWidget *context, PayrollPeriodModel period) {
    auto *sheet = new GenerationSheet(std::move(period));
    platform::ui::SheetOptions options;
    options.scrollControlled = true;
    platform::ui::showBottomSheet(context, sheet, options);
    return sheet;
}

GenerationSheet::GenerationSheet(PayrollPeriodModel period, QWidget *parent)
    : QWidget(parent), m_period(std::move(period)) {
    setObjectName(QStringLiteral("generationSheet"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(20, 0, 20, 24);
    root->setSpacing(12);
    root->addWidget(platform::ui::makeDragHandle(this));
    root->addWidget(payrollHeading(QStringLiteral("Tổng hợp bảng lương"), 18, this));
    // The dates are strings and are shown just as the period holds them, without the day
    // formatting used elsewhere.
    auto *intro = new QLabel(QStringLiteral("Tự động đọc dữ liệu chấm công kỳ\n") + m_period.fromDate +
                                 QStringLiteral(" → ") + m_period.toDate,
                             this);
    intro->setObjectName(QStringLiteral("generationIntro"));
    intro->setWordWrap(true);
    root->addWidget(intro);
    root->addWidget(noteBox(QStringLiteral("✅ Hệ thống sẽ đọc cấu hình lương đã thiết lập (Cài đặt → ⚙️) cho từng "
                                           "NV."
                                           "\n\nNV chưa có cấu hình sẽ mặc định M1 - 25,000đ/giờ."
                                           "\n\nSau khi tạo, vào từng phiếu để điều chỉnh bonus, khấu trừ."),
                            this));
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("generationMessage"));
    m_message->setWordWrap(true);
    m_message->hide();
    root->addWidget(m_message);

    m_button = new QPushButton(QStringLiteral("Tạo bảng lương"), this);
    m_button->setObjectName(QStringLiteral("generateRecords"));
    m_button->setCursor(Qt::PointingHandCursor);
    auto *inside = new QHBoxLayout(m_button);
    inside->setContentsMargins(12, 0, 12, 0);
    m_ring = new BusyRing(AppColors::color(AppColors::white), 18, m_button);
    m_ring->hide();
    inside->addStretch(1);
    inside->addWidget(m_ring);
    inside->addStretch(1);
    connect(m_button, &QPushButton::clicked, this, &GenerationSheet::generate);
    root->addWidget(m_button);
}

// Empty until the sheet is actually on screen, because isVisible also depends on the parents.
QString GenerationSheet::message() const { return m_message->isVisible() ? m_message->text() : QString(); }

void GenerationSheet::setBusy(bool busy) {
    m_busy = busy;
    m_button->setEnabled(!busy);
    m_button->setText(busy ? QString() : QStringLiteral("Tạo bảng lương"));
    m_ring->setVisible(busy);
}

// An empty text hides the label, which is how generate clears the previous result; the error flag
// then has no visible effect.
void GenerationSheet::setMessage(const QString &text, bool error) {
    m_message->setText(text);
    m_message->setVisible(!text.isEmpty());
    m_message->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; font-weight: 600;")
                                 .arg(AppColors::css(error ? AppColors::red : AppColors::green)));
}

void GenerationSheet::generate() {
    if (m_busy) return;
    setBusy(true);
    setMessage(QString(), false);
    run(this, m_period);
}

QCoro::Task<> GenerationSheet::run(QPointer<GenerationSheet> self, PayrollPeriodModel period) {
    auto &c = ProviderContainer::instance();
    const std::shared_ptr<TinhLuongRepository> repo = c.read(tinhLuongRepositoryProvider);
    int count = 0;
    try {
        count = co_await repo->generateForPeriod(period);
    } catch (...) {
        const QString text = QStringLiteral("Lỗi: ") + platform::errorText(std::current_exception());
        if (self) {
            self->setBusy(false);
            self->setMessage(text, true);
        }
        co_return;
    }
    // Zero is not an exception but is shown in red like one. Nothing was created, so no list is
    // reloaded and the button is usable again.
    if (count == 0) {
        if (self) {
            self->setBusy(false);
            self->setMessage(QStringLiteral("Không có dữ liệu chấm công trong kỳ này."), true);
        }
        co_return;
    }
    if (self) {
        self->setBusy(false);
        // Must follow setBusy(false), which enables the button and clears m_busy; in the other
        // order a click during the pause would start a second generation.
        self->m_button->setEnabled(false); // done: the sheet closes in a moment
        self->setMessage(QStringLiteral("Đã tạo %1 phiếu lương ✅").arg(count), false);
    }
    // Runs whether or not the sheet still exists, so the reloads below also happen after the user
    // has closed it. With 1000 ms the message stays readable for a second first.
    co_await platform::delay(closeDelayMs);
    auto &after = ProviderContainer::instance();
    // Both are reloaded: the records of this period, and the period list.
    after.invalidate(payrollRecordsProvider(period.id));
    after.invalidate(payrollPeriodsProvider);
    if (self) platform::ui::closeSheet(self);
}

} // namespace app::tinhluong

#include "moc_GenerationSheet.cpp"
