/*
 * Shows the bill template cell as one of three bodies: a busy ring, an error text, or the block
 * panel with its preview. Each change of the cell runs render(), which compares the cell with
 * m_state to decide whether to keep, update or replace the body. Saving first pushes a copy of the
 * current template to the history and then has the notifier store it, in that order. The save
 * coroutine holds the page through a QPointer because the page may go away while it waits.
 */
#include "modules/bill_printer/screens/receipt/BillDesignerV2.h"

#include "modules/bill_printer/history/BillTemplateHistoryService.h"
#include "modules/bill_printer/preview/BillPreviewWidget.h"
#include "modules/bill_printer/providers/BillTemplateProvider.h"
#include "modules/bill_printer/screens/common/SaveFeedback.h"
#include "modules/bill_printer/screens/receipt/BillHistorySheet.h"
#include "modules/bill_printer/screens/receipt/BlocksPanel.h"

#include "core/theme/AppColors.h"
#include "platform/errors/AppError.h"
#include "platform/state/ProviderContainer.h"
#include "shared/widgets/BusyRing.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app::bill_printer {

using platform::state::ProviderContainer;

BillDesignerV2::BillDesignerV2(QWidget *parent)
    : DesignerPage(QStringLiteral("Thiết Kế Hoá Đơn"), AppColors::navy, parent) {
    setObjectName(QStringLiteral("billDesigner"));
    QPushButton *history =
        addBarButton(QStringLiteral("designerHistory"), QStringLiteral("history"), QStringLiteral("Lịch sử thiết kế"));
    connect(history, &QPushButton::clicked, this, [this] { showBillHistorySheet(this); });
    onSave = [this] { save(this); };
    // The one place that calls render(), so every body comes through this watch. The value passed
    // in is ignored because render() reads the cell itself.
    ProviderContainer::instance().watch(this, billTemplateProvider, [this](const auto &) { render(); });
}

// Tests for a value before an error, so a cell holding both would still show the template. Only
// when it has neither does the busy ring appear.
void BillDesignerV2::render() {
    const auto value = ProviderContainer::instance().read(billTemplateProvider);
    // "Lưu" stores the template shown, so it waits for one.
    setReady(value.valueOrNull() != nullptr);
    if (const BillBlockTemplate *t = value.valueOrNull()) {
        // With the panels already up, the new template goes into the existing widgets instead of
        // new ones. After an error m_state is 1, so the next template builds both again; the same
        // happens if either QPointer has become null.
        if (m_state == 2 && m_blocks && m_preview) {
            m_blocks->setTemplate(*t);
            m_preview->setTemplate(*t);
            return;
        }
        m_state = 2;
        m_blocks = new BlocksPanel(*t, this);
        m_preview = new BillPreviewWidget(*t, this);
        setPanels(m_blocks, m_preview);
        return;
    }
    // Unlike the loading body, this one is rebuilt on every pass, so a second error replaces the
    // first one's text.
    if (value.hasError()) {
        m_state = 1;
        auto *error = new QLabel(QStringLiteral("Lỗi: ") + platform::errorText(value.error()), this);
        error->setObjectName(QStringLiteral("designerError"));
        error->setAlignment(Qt::AlignCenter);
        error->setWordWrap(true);
        setContent(error);
        return;
    }
    // A repeated loading state leaves the ring that is already turning in place.
    if (m_state == 0) return;
    m_state = 0;
    auto *box = new QWidget(this);
    auto *l = new QVBoxLayout(box);
    l->addWidget(new BusyRing(AppColors::color(AppColors::navy), 28, box), 0, Qt::AlignCenter);
    setContent(box);
}

QCoro::Task<> BillDesignerV2::save(QPointer<BillDesignerV2> self) {
    self->setSaving(true);
    BillTemplateNotifier &bill = ProviderContainer::instance().notifier(billTemplateProvider);
    const std::optional<QString> store = bill.storeId();
    std::optional<BillBlockTemplate> current;
    // Copied because the pointer leads into the notifier's own state, which may change while the
    // history push is awaited.
    if (const BillBlockTemplate *t = bill.current()) current = *t;
    SaveOutcome outcome;
    QString error;
    try {
        // Shares the try with the save below: if the push throws, the save is skipped and the
        // error text is shown. Without a current template nothing is pushed.
        if (current) co_await BillTemplateHistoryService::push(*current, std::nullopt, store);
        outcome = co_await ProviderContainer::instance().notifier(billTemplateProvider).save();
    } catch (...) {
        error = platform::errorText(std::current_exception());
    }
    if (!self) co_return;
    self->setSaving(false);
    if (!error.isEmpty())
        showSaveError(self, error);
    else
        showSaveOutcome(self, outcome, QStringLiteral("✅ Đã lưu thiết kế hoá đơn"), AppColors::navy);
}

} // namespace app::bill_printer

#include "moc_BillDesignerV2.cpp"
