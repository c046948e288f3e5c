/*
 * Ties one station's template cell to a settings panel and a sample view. The constructor reads
 * the cell once to build both widgets, and a listener then hands them each later template, so an
 * edit reaches the sample through the cell and not by a call between the two. Saving is a
 * coroutine that asks the cell's notifier to store what it holds, and the page may be destroyed
 * while it waits.
 */
#include "modules/bill_printer/screens/kitchen/KitchenTicketDesigner.h"

#include "modules/bill_printer/preview/KitchenSampleTicket.h"
#include "modules/bill_printer/providers/KitchenTemplateProviders.h"
#include "modules/bill_printer/screens/common/SaveFeedback.h"
#include "modules/bill_printer/screens/kitchen/KitchenConfigPanel.h"

#include "core/theme/AppColors.h"
#include "platform/errors/AppError.h"
#include "platform/state/ProviderContainer.h"

namespace app::bill_printer {

using platform::state::ProviderContainer;

namespace {
// Folds every word but the exact "bepBar" into "bepNong", so "bar" or "BEPBAR" also gives the hot
// kitchen. Title, m_station and cell lookup all go through it and can't disagree.
QString stationOf(const QString &word) {
    return word == QLatin1String("bepBar") ? QStringLiteral("bepBar") : QStringLiteral("bepNong");
}
} // namespace

KitchenTicketDesigner::KitchenTicketDesigner(const QString &station, QWidget *parent)
    : DesignerPage(stationOf(station) == QLatin1String("bepBar") ? QStringLiteral("Thiết Kế Phiếu Bếp Bar")
                                                                 : QStringLiteral("Thiết Kế Phiếu Bếp Nóng"),
                   AppColors::printing::violet, parent),
      m_station(stationOf(station)) {
    setObjectName(QStringLiteral("kitchenDesigner"));
    const auto &cell = kitchenTemplateProviderFor(m_station);
    const KitchenTicketTemplate templ = ProviderContainer::instance().read(cell);
    // The open flag lives in this page; the panel only asks for a flip and is told the result. The
    // lambda reads m_panel when it runs, after this assignment.
    m_panel = new KitchenConfigPanel(m_station, templ, m_tips, [this] {
        m_tips = !m_tips;
        m_panel->setTipsOpen(m_tips);
    });
    m_preview = new KitchenSampleView(KitchenSample::Designer, templ);
    setPanels(m_panel, m_preview);
    onSave = [this] { save(this); };
    // Registered after both widgets are built, because the callback uses them without a null
    // check.
    ProviderContainer::instance().listen(this, cell, [this](const KitchenTicketTemplate &t) {
        m_panel->setTemplate(t);
        m_preview->setTemplate(t);
    });
    // "Lưu" once the station's stored template (or the user's own change) is in the cell, never its default
    // shown meanwhile.
    KitchenTicketTemplateNotifier &notifier = ProviderContainer::instance().notifier(cell);
    setReady(notifier.isRead());
    notifier.onReadChanged(this, [this] {
        setReady(ProviderContainer::instance().notifier(kitchenTemplateProviderFor(m_station)).isRead());
    });
}

QCoro::Task<> KitchenTicketDesigner::save(QPointer<KitchenTicketDesigner> self) {
    self->setSaving(true);
    const QString station = self->m_station;
    SaveOutcome outcome;
    QString error;
    try {
        outcome = co_await ProviderContainer::instance().notifier(kitchenTemplateProviderFor(station)).save();
    } catch (...) {
        error = platform::errorText(std::current_exception());
    }
    // The page can be closed during the wait, which turns the QPointer null; everything below
    // touches the page, so this test must come first.
    if (!self) co_return;
    self->setSaving(false);
    if (!error.isEmpty())
        showSaveError(self, error);
    else
        showSaveOutcome(self, outcome, QStringLiteral("✅ Đã lưu thiết kế phiếu bếp"), AppColors::navy);
}

} // namespace app::bill_printer

#include "moc_KitchenTicketDesigner.cpp"
