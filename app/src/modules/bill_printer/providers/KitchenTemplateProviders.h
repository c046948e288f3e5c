#pragma once
// The kitchen ticket templates the designers edit, one cell per station ("bepNong", "bepBar"). A cell shows the
// station default at once and then the stored template; a change the user made before that load ended is kept.
// The cells follow the current store: after a switch they load that store's templates.
//
//   auto &bar = container.notifier(kitchenTicketTemplateBepBarProvider);
//   bar.setTemplate(bar.state().copyWith({.qtyFontSize = 28}));
//   SaveOutcome out = co_await bar.save();
#include "modules/bill_printer/data/SaveOutcome.h"
#include "modules/bill_printer/models/KitchenTicketTemplate.h"

#include "platform/state/State.h"

#include <memory>
#include <optional>

namespace app::bill_printer {

class KitchenTicketTemplateNotifier : public platform::state::Notifier<KitchenTicketTemplate>,
                                      public std::enable_shared_from_this<KitchenTicketTemplateNotifier> {
public:
    explicit KitchenTicketTemplateNotifier(QString station) : m_station(std::move(station)) {}

    KitchenTicketTemplate build() override;

    const QString &station() const { return m_station; }
    std::optional<QString> storeId() const { return m_store; }

    // A change from a designer or the gallery (nothing is stored).
    void setTemplate(KitchenTicketTemplate templ);
    // Stores the current template for the station.
    QCoro::Task<SaveOutcome> save();
    // The station default becomes the template and is stored.
    QCoro::Task<SaveOutcome> reset();

private:
    static QCoro::Task<> runLoad(std::weak_ptr<KitchenTicketTemplateNotifier> self, quint64 run,
                                 std::optional<QString> sessionStore, quint64 edits, KitchenTicketTemplate initial);

    QString m_station;
    std::optional<QString> m_store;
    quint64 m_run = 0;
    quint64 m_edits = 0;
};

extern const platform::state::NotifierProvider<KitchenTicketTemplateNotifier> kitchenTicketTemplateBepNongProvider;
extern const platform::state::NotifierProvider<KitchenTicketTemplateNotifier> kitchenTicketTemplateBepBarProvider;

// "bepBar" → the bar's cell, any other key → the hot kitchen's.
const platform::state::NotifierProvider<KitchenTicketTemplateNotifier> &
kitchenTemplateProviderFor(const QString &station);

} // namespace app::bill_printer
