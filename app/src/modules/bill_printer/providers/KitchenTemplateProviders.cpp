/*
 * Holds a kitchen ticket template for each of two stations. build() returns the station's default
 * at once and starts runLoad(), which later puts the stored template in the cell unless the user
 * has changed it meanwhile. Saving is refused until isRead() says so, and readChanged() tells the
 * registered listeners when that may have changed. The run number m_run makes a load from an
 * earlier build stop, and the counter m_edits shows whether an edit came during the load.
 */
#include "modules/bill_printer/providers/KitchenTemplateProviders.h"

#include "core/providers/CurrentStoreProvider.h"
#include "core/repositories/RepositoryHelpers.h"
#include "modules/bill_printer/data/StoredSettingText.h"

#include "platform/async/Delay.h"

#include <QCoreApplication>

namespace app::bill_printer {

namespace {
QCoro::Task<SaveOutcome> notReadYet() {
    co_return SaveOutcome::notSaved(QStringLiteral("Mẫu phiếu bếp chưa tải xong"));
}
} // namespace

KitchenTicketTemplate KitchenTicketTemplateNotifier::build() {
    const std::optional<QString> session = rows::usableStore(ref().watch(currentStoreIdProvider));
    const quint64 run = ++m_run;
    m_editsAtRun = m_edits;
    m_store = session;
    const KitchenTicketTemplate initial = KitchenTicketTemplate::stationDefault(m_station);
    // The coroutine gets a weak pointer and copies of the run, store and edit count, so it can
    // compare them later with what the notifier then holds.
    runLoad(weak_from_this(), run, session, m_edits, initial);
    // Told after the cell has its value (the listeners may read it).
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak = weak_from_this()] {
            if (auto self = weak.lock()) self->readChanged();
        },
        Qt::QueuedConnection);
    return initial;
}

void KitchenTicketTemplateNotifier::onReadChanged(QObject *context, std::function<void()> fn) {
    m_readListeners.emplace_back(context, std::move(fn));
}

void KitchenTicketTemplateNotifier::readChanged() {
    // Listeners whose context is null are dropped before the calls.
    std::erase_if(m_readListeners, [](const auto &l) { return !l.first; });
    const auto listeners = m_readListeners; // a listener may add another
    for (const auto &[context, fn] : listeners)
        if (context) fn();
}

QCoro::Task<> KitchenTicketTemplateNotifier::runLoad(std::weak_ptr<KitchenTicketTemplateNotifier> weak, quint64 run,
                                                     std::optional<QString> sessionStore, quint64 edits,
                                                     KitchenTicketTemplate initial) {
    try {
        co_await platform::delay(0); // after build() has given the cell its first value
        QString station;
        {
            // The strong pointer lives only inside this block, so the notifier is not kept alive
            // during the next await. After each await it is locked again and the run compared
            // again.
            auto self = weak.lock();
            if (!self || self->m_run != run) co_return;
            station = self->m_station;
        }
        const std::optional<QString> store = co_await resolveStore(sessionStore);
        {
            auto self = weak.lock();
            if (!self || self->m_run != run) co_return;
            self->m_store = store;
        }
        const KitchenTicketTemplate loaded = co_await KitchenTicketTemplate::load(station, store);
        auto self = weak.lock();
        if (!self || self->m_run != run) co_return;
        self->m_readRun = run;
        // A change made while loading wins over the stored template.
        if (self->m_edits == edits && self->state() == initial) self->setState(loaded);
        self->readChanged();
    } catch (...) {
        // The load gave up: what the cell shows is what a save stores.
        auto self = weak.lock();
        // A failed load from an earlier build must not mark the newer one as read.
        if (!self || self->m_run != run) co_return;
        self->m_readRun = run;
        self->readChanged();
    }
}

void KitchenTicketTemplateNotifier::setTemplate(KitchenTicketTemplate templ) {
    // Taken before the edit, so that listeners are told only when the template had not counted as
    // read until now.
    const bool wasRead = isRead();
    ++m_edits;
    setState(std::move(templ));
    if (!wasRead) readChanged();
}

QCoro::Task<SaveOutcome> KitchenTicketTemplateNotifier::save() {
    // Without this check, the default shown during a load could be written over the store's own
    // template.
    if (!isRead()) return notReadYet();
    return KitchenTicketTemplate::save(state(), m_station, m_store);
}

QCoro::Task<SaveOutcome> KitchenTicketTemplateNotifier::reset() {
    // Must come before save(), which stores whatever the cell holds.
    setTemplate(KitchenTicketTemplate::stationDefault(m_station));
    return save();
}

const platform::state::NotifierProvider<KitchenTicketTemplateNotifier> kitchenTicketTemplateBepNongProvider(
    [] { return std::make_shared<KitchenTicketTemplateNotifier>(QStringLiteral("bepNong")); },
    {.name = "kitchenTicketTemplateBepNongProvider"});

const platform::state::NotifierProvider<KitchenTicketTemplateNotifier> kitchenTicketTemplateBepBarProvider(
    [] { return std::make_shared<KitchenTicketTemplateNotifier>(QStringLiteral("bepBar")); },
    {.name = "kitchenTicketTemplateBepBarProvider"});

const platform::state::NotifierProvider<KitchenTicketTemplateNotifier> &
kitchenTemplateProviderFor(const QString &station) {
    // Any station other than "bepBar", an unknown or empty one included, gets the "bepNong"
    // provider.
    return station == QLatin1String("bepBar") ? kitchenTicketTemplateBepBarProvider
                                              : kitchenTicketTemplateBepNongProvider;
}

} // namespace app::bill_printer
