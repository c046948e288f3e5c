/*
 * Keeps one editable receipt template in an async cell and writes it to the store it was loaded
 * for. build() resolves the store, remembers it in m_store and loads the template. The edit
 * methods copy the current template, change the copy and put it back with setData; they do nothing
 * while the cell holds none. Whole replacements go through replace(), which also notes them in
 * m_replacement when a load is running, so that build() can return them instead of the loaded
 * template.
 */
#include "modules/bill_printer/providers/BillTemplateProvider.h"

#include "core/providers/CurrentStoreProvider.h"
#include "platform/state/ProviderContainer.h"
#include "core/repositories/RepositoryHelpers.h"
#include "modules/bill_printer/data/StoredSettingText.h"
#include "modules/bill_printer/data/TemplateSecrets.h"
#include "modules/bill_printer/history/BillTemplateHistoryService.h"

#include <QDebug>

namespace app::bill_printer {

namespace {
// A coroutine, so that save(), a plain function, can return this outcome as a task.
QCoro::Task<SaveOutcome> nothingToSave() {
    co_return SaveOutcome::notSaved(QStringLiteral("Mẫu hoá đơn chưa tải xong"));
}

// The history is written before the store's copy, so the replaced template is kept even if the save fails.
QCoro::Task<SaveOutcome> recordThenSave(std::optional<BillBlockTemplate> previous, BillBlockTemplate templ,
                                        QString labelPrefix, std::optional<QString> store) {
    if (previous) co_await BillTemplateHistoryService::recordBefore(*previous, labelPrefix, store);
    co_return co_await BillBlockTemplate::save(std::move(templ), store);
}
} // namespace

// Each build takes a new run number. After an await, only the latest run may touch m_store or use
// m_replacement: if run 1 is still waiting when a store switch starts run 2, it finds m_run at 2
// and leaves both alone.
QCoro::Task<BillBlockTemplate> BillTemplateNotifier::build() {
    const std::optional<QString> session = rows::usableStore(ref().watch(currentStoreIdProvider));
    const quint64 run = ++m_run;
    // Set before the first await, so that a preset applied during the load does not go to the
    // previous build's store.
    m_store = session;
    m_replacement.reset();
    // The notifier stays alive until this build ends (the cell keeps it for its build task).
    const std::optional<QString> store = co_await resolveStore(session);
    if (run == m_run) m_store = store;
    BillBlockTemplate loaded = co_await BillBlockTemplate::load(store);
    if (run == m_run && m_replacement) co_return BillBlockTemplate(*m_replacement);
    co_return loaded;
}

const BillBlockTemplate *BillTemplateNotifier::current() const {
    try {
        return state().valueOrNull();
    } catch (const std::logic_error &) {
        return nullptr;
    }
}

void BillTemplateNotifier::replace(BillBlockTemplate templ) {
    templ = withoutSecrets(std::move(templ));
    // Tested before setData, which gives the cell a value.
    if (state().isLoading()) m_replacement = templ;
    setData(std::move(templ));
}

BillBlockTemplate BillTemplateNotifier::withoutSecrets(BillBlockTemplate templ) const {
    if (!TemplateSecrets::holdsSecret(templ)) return templ;
    try {
        // `templ` is passed without a move, so it is still whole for the fallback below when this
        // throws.
        return TemplateSecrets::moveToSecretStore(templ, m_store);
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("[BillTemplate] secret store error: ") + platform::errorText(e);
    }
    return TemplateSecrets::withoutSecrets(std::move(templ));
}

void BillTemplateNotifier::updateBlock(const QString &blockId, const Json &settings) {
    const BillBlockTemplate *t = current();
    if (!t) return;
    QList<BillBlock> blocks = t->blocks;
    for (BillBlock &b : blocks) {
        if (b.id != blockId) continue;
        // Settings merge one level deep: {"fontSize": 10, "bold": true} with {"fontSize": 12}
        // gives {"fontSize": 12, "bold": true}. A nested object is replaced as a whole, and a
        // config that is not an object starts empty.
        Json merged = b.config.is_object() ? b.config : Json::object();
        if (settings.is_object())
            for (auto it = settings.begin(); it != settings.end(); ++it) merged[it.key()] = it.value();
        b = b.copyWith(std::move(merged));
    }
    setData(withoutSecrets(t->copyWith({.blocks = blocks})));
}

void BillTemplateNotifier::reorder(int oldIndex, int newIndex) {
    const BillBlockTemplate *t = current();
    if (!t) return;
    QList<BillBlock> blocks = t->blocks;
    // `newIndex` may equal the size, which is the gap after the last block; `oldIndex` may not.
    if (oldIndex < 0 || oldIndex >= blocks.size() || newIndex < 0 || newIndex > blocks.size()) return;
    const BillBlock moved = blocks.takeAt(oldIndex);
    // Taking the block out shifts later gaps down by one. In [A, B, C], moving 0 to gap 3 inserts
    // A at 2 and gives [B, C, A]; moving 2 to gap 0 needs no shift.
    blocks.insert(newIndex > oldIndex ? newIndex - 1 : newIndex, moved);
    setData(t->copyWith({.blocks = blocks}));
}

void BillTemplateNotifier::setPaperSize(const QString &paperSize) {
    const BillBlockTemplate *t = current();
    if (!t) return;
    setData(t->copyWith({.paperSize = paperSize}));
}

void BillTemplateNotifier::addBlock(BillBlockType type) {
    const BillBlockTemplate *t = current();
    if (!t) return;
    const BillBlockTypeInfo &info = billBlockTypeInfo(type);
    if (!info.repeatable && !info.locked && t->hasType(type)) return;
    QList<BillBlock> blocks = t->blocks;
    blocks << BillBlock::create(type);
    setData(t->copyWith({.blocks = blocks}));
}

void BillTemplateNotifier::removeBlock(const QString &blockId) {
    const BillBlockTemplate *t = current();
    if (!t) return;
    QList<BillBlock> blocks;
    for (const BillBlock &b : t->blocks)
        if (b.id != blockId || b.locked()) blocks << b;
    setData(t->copyWith({.blocks = blocks}));
}

QCoro::Task<SaveOutcome> BillTemplateNotifier::applyPreset(BillBlockTemplate templ) {
    replace(std::move(templ));
    // Reads the cell back instead of using the argument, because replace() has taken service keys
    // out of it.
    return BillBlockTemplate::save(*current(), m_store);
}

QCoro::Task<SaveOutcome> BillTemplateNotifier::save() {
    const BillBlockTemplate *t = current();
    if (!t) return nothingToSave();
    return BillBlockTemplate::save(*t, m_store);
}

QCoro::Task<SaveOutcome> BillTemplateNotifier::replaceRecording(BillBlockTemplate templ, QString labelPrefix) {
    std::optional<BillBlockTemplate> previous;
    // Copied before replace() overwrites the cell. When the cell holds no template, `previous`
    // stays empty and no history entry is written.
    if (const BillBlockTemplate *t = current()) previous = *t;
    replace(std::move(templ));
    return recordThenSave(std::move(previous), *current(), std::move(labelPrefix), m_store);
}

QCoro::Task<SaveOutcome> BillTemplateNotifier::reset() {
    return replaceRecording(BillBlockTemplate::defaultTemplate(), QStringLiteral("Trước khi đặt lại "));
}

const platform::state::AsyncNotifierProvider<BillTemplateNotifier>
    billTemplateProvider({.name = "billTemplateProvider"});

BillTemplateNotifier &bill() { return platform::state::ProviderContainer::instance().notifier(billTemplateProvider); }

} // namespace app::bill_printer
