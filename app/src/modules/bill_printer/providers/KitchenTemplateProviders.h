#pragma once
// The kitchen ticket templates the designers edit, one cell per station ("bepNong", "bepBar"). A cell shows the
// station default at once and then the stored template; a change the user made before that load ended is kept.
// The cells follow the current store: after a switch they load that store's templates. Until the cell holds the
// stored template or the user's own change (`isRead`), a save stores nothing and says why: the default shown
// meanwhile never replaces the store's template.
//
//   auto &bar = container.notifier(kitchenTicketTemplateBepBarProvider);
//   bar.setTemplate(bar.state().copyWith({.qtyFontSize = 28}));
//   SaveOutcome out = co_await bar.save();
#include "modules/bill_printer/data/SaveOutcome.h"
#include "modules/bill_printer/models/KitchenTicketTemplate.h"

#include "platform/state/State.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace app::bill_printer {

class KitchenTicketTemplateNotifier : public platform::state::Notifier<KitchenTicketTemplate>,
                                      public std::enable_shared_from_this<KitchenTicketTemplateNotifier> {
public:
    explicit KitchenTicketTemplateNotifier(QString station) : m_station(std::move(station)) {}

    KitchenTicketTemplate build() override;

    const QString &station() const { return m_station; }
    std::optional<QString> storeId() const { return m_store; }

    // Whether the cell holds what a save may store: the template read for the current store (its load ended),
    // or a change the user made since that load began.
    bool isRead() const { return m_readRun == m_run || m_edits != m_editsAtRun; }
    // Runs `fn` each time isRead() may have changed, while `context` lives.
    void onReadChanged(QObject *context, std::function<void()> fn);

    // A change from a designer or the gallery (nothing is stored).
    void setTemplate(KitchenTicketTemplate templ);
    // Stores the current template for the station; nothing while the cell is not read (the reason is returned).
    QCoro::Task<SaveOutcome> save();
    // The station default becomes the template and is stored.
    QCoro::Task<SaveOutcome> reset();

private:
    static QCoro::Task<> runLoad(std::weak_ptr<KitchenTicketTemplateNotifier> self, quint64 run,
                                 std::optional<QString> sessionStore, quint64 edits, KitchenTicketTemplate initial);
    void readChanged();

    QString m_station;
    std::optional<QString> m_store;
    quint64 m_run = 0;
    quint64 m_readRun = 0; // the last run whose load ended
    quint64 m_edits = 0;
    quint64 m_editsAtRun = 0;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_readListeners;
};

extern const platform::state::NotifierProvider<KitchenTicketTemplateNotifier> kitchenTicketTemplateBepNongProvider;
extern const platform::state::NotifierProvider<KitchenTicketTemplateNotifier> kitchenTicketTemplateBepBarProvider;

// "bepBar" → the bar's cell, any other key → the hot kitchen's.
const platform::state::NotifierProvider<KitchenTicketTemplateNotifier> &
kitchenTemplateProviderFor(const QString &station);

} // namespace app::bill_printer
