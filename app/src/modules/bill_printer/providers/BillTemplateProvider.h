#pragma once
// The cashier receipt template that the designers edit: loading, then the store's template (or the default).
// It follows the current store: after a switch it loads that store's template, and its saves go to the store
// the template was loaded for. Edits change the cell only; applyPreset, save and reset also store it.
//
//   auto &bill = container.notifier(billTemplateProvider);
//   bill.updateBlock(id, {{"fontSize", 12}});
//   SaveOutcome out = co_await bill.save();   // out.storeWritten: the store's row was written
#include "modules/bill_printer/data/SaveOutcome.h"
#include "modules/bill_printer/models/BillBlockTemplate.h"

#include "platform/state/State.h"

#include <optional>

namespace app::bill_printer {

class BillTemplateNotifier : public platform::state::AsyncNotifier<BillBlockTemplate> {
public:
    QCoro::Task<BillBlockTemplate> build() override;

    // The template while the cell holds one, else nullptr.
    const BillBlockTemplate *current() const;
    // The store the cell's template belongs to (none before it is known, or without any store).
    std::optional<QString> storeId() const { return m_store; }

    // Writes `settings` over the block's settings (no key removed); another id changes nothing. A service key
    // ("sepayApiKey") goes to the store's SecretStore: the cell never holds it.
    void updateBlock(const QString &blockId, const Json &settings);
    // Moves a block: `newIndex` is the gap it was dropped into, counted before the block is taken out.
    void reorder(int oldIndex, int newIndex);
    void setPaperSize(const QString &paperSize);
    // Appends a new block, unless the type is single (neither repeatable nor locked) and already present.
    void addBlock(BillBlockType type);
    // Removes the unlocked block with that id.
    void removeBlock(const QString &blockId);

    // The template becomes `templ` (also while loading) and is stored.
    QCoro::Task<SaveOutcome> applyPreset(BillBlockTemplate templ);
    // The same for a replacement the user chose (a preset, a history entry, the default): the template the cell
    // held is first recorded in the store's history as `labelPrefix` + "dd/MM HH:mm" (not when it equals the
    // newest entry), then `templ` is stored.
    QCoro::Task<SaveOutcome> replaceRecording(BillBlockTemplate templ, QString labelPrefix);
    // Stores the current template; nothing is stored while the cell holds none.
    QCoro::Task<SaveOutcome> save();
    // The template becomes a new default template and is stored; the replaced one goes to the history as
    // "Trước khi đặt lại …".
    QCoro::Task<SaveOutcome> reset();

private:
    void replace(BillBlockTemplate templ);
    BillBlockTemplate withoutSecrets(BillBlockTemplate templ) const;

    std::optional<QString> m_store;
    std::optional<BillBlockTemplate> m_replacement; // set by applyPreset / reset while a load runs
    quint64 m_run = 0;
};

extern const platform::state::AsyncNotifierProvider<BillTemplateNotifier> billTemplateProvider;

// The run's receipt template notifier.
BillTemplateNotifier &bill();

} // namespace app::bill_printer
