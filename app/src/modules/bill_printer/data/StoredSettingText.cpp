/*
 * Keeps one setting's text in step between a store's back-end row and this device's preferences.
 * load prefers the row and refreshes the copy from it, save writes the row before the copy, and
 * update repeats a read, change and conditional replace until no other writer came in between or
 * its attempts run out. What is special to a setting sits in the Accept and Change callbacks, so
 * nothing here looks inside the text. The methods meet on the same copy only because they all form
 * its key through localKey.
 */
#include "modules/bill_printer/data/StoredSettingText.h"

#include "core/repositories/AppSettingsRepository.h"
#include "core/repositories/RepositoryHelpers.h"
#include "core/services/StoreAuthService.h"
#include "platform/errors/AppError.h"
#include "platform/facades/Prefs.h"

#include <velico/ComposedText.h>

namespace app::bill_printer {

namespace {

// A preference failure reads the same as a missing key, so callers handle both as having no copy.
QCoro::Task<std::optional<QString>> readLocal(QString key) {
    try {
        platform::Prefs *prefs = co_await platform::Prefs::instance();
        co_return prefs->getString(key);
    } catch (...) {
    }
    co_return std::nullopt;
}

// Best effort: the caller goes on with the text whether or not it could be cached.
QCoro::Task<> writeLocalQuietly(QString key, QString text) {
    try {
        platform::Prefs *prefs = co_await platform::Prefs::instance();
        co_await prefs->setString(key, text);
    } catch (...) {
    }
}

} // namespace

// Key "k" with store "s1" gives "k@s1", so stores used on one device keep separate copies; without
// a store it stays "k".
QString StoredSettingText::localKey(const QString &key, const std::optional<QString> &store) {
    return store ? key + QLatin1Char('@') + *store : key;
}

QCoro::Task<StoredSettingText::Loaded> StoredSettingText::load(Keys keys, std::optional<QString> store, Accept accept) {
    // Done before the key is formed, so that the copy's key and the row branch below agree on
    // whether there is a store.
    store = rows::usableStore(store);
    const QString prefKey = localKey(keys.local, store);
    const std::optional<QString> local = co_await readLocal(prefKey);
    Loaded out;

    if (store) {
        std::optional<QString> remote;
        try {
            const AppSettingsRepository repo;
            remote = co_await repo.getIn(*store, keys.row);
        } catch (...) {
            // Kept for the caller instead of thrown: remote stays empty and the local copy below
            // is tried.
            out.backendError = platform::errorText(std::current_exception());
        }
        if (remote) {
            const std::optional<QString> accepted = accept(*remote);
            if (accepted) {
                // accept rewrote the text, so the row gets the new form. If this write fails, the
                // accepted text is still cached and returned, with the reason in backendError; the
                // row keeps its old text, so a later load tries again.
                if (*accepted != *remote) {
                    try {
                        const AppSettingsRepository repo;
                        co_await repo.setIn(*store, keys.row, *accepted);
                    } catch (...) {
                        out.backendError = platform::errorText(std::current_exception());
                    }
                }
                // The copy is kept composed (Prefs): a row written with combining marks is the same text.
                if (!local || *local != velico::composedText(*accepted)) co_await writeLocalQuietly(prefKey, *accepted);
                out.text = accepted;
                co_return out;
            }
        }
    }

    if (local) {
        // Reached without a store, without a row, after a failed read, or when accept refused the
        // row. The copy has to pass accept as well, and is rewritten only when accept changed it.
        out.text = accept(*local);
        if (out.text && *out.text != *local) co_await writeLocalQuietly(prefKey, *out.text);
    }
    co_return out;
}

QCoro::Task<std::optional<QString>> StoredSettingText::loadLocal(Keys keys, std::optional<QString> store,
                                                                 Accept accept) {
    const std::optional<QString> local = co_await readLocal(localKey(keys.local, rows::usableStore(store)));
    if (!local) co_return std::nullopt;
    co_return accept(*local);
}

QCoro::Task<> StoredSettingText::writeLocal(Keys keys, std::optional<QString> store, QString text) {
    return writeLocalQuietly(localKey(keys.local, rows::usableStore(store)), std::move(text));
}

QCoro::Task<SaveOutcome> StoredSettingText::save(Keys keys, std::optional<QString> store, QString text) {
    store = rows::usableStore(store);
    // Awaited before the row is written: if the preferences cannot be opened, this throws while
    // nothing has been stored yet.
    platform::Prefs *prefs = co_await platform::Prefs::instance();
    const SaveOutcome outcome = SaveOutcome::localOnly(noStoreReason());
    if (store) {
        // The store's row first: this device's copy follows only what the store took, so a restart shows what
        // the message said.
        try {
            const AppSettingsRepository repo;
            co_await repo.setIn(*store, keys.row, text);
        } catch (...) {
            co_return SaveOutcome::notSaved(platform::errorText(std::current_exception()));
        }
        // Stored: this device's copy is a cache of the row, which the next load reads anyway.
        co_await writeLocalQuietly(localKey(keys.local, store), text);
        co_return SaveOutcome::written();
    }
    // Here the copy is the only place the text lives, so a refused write is thrown, whereas the
    // cache write above may fail unnoticed.
    const bool kept = co_await prefs->setString(localKey(keys.local, store), text);
    if (!kept) throw platform::AppError(QStringLiteral("Không lưu được trên máy này"));
    co_return outcome;
}

QCoro::Task<StoredSettingText::Updated> StoredSettingText::update(Keys keys, QString store, Change change) {
    // The store is used as passed, without the usableStore step of load and save, so the caller
    // must name a real one.
    const QString prefKey = localKey(keys.local, store);
    constexpr int kAttempts = 6;
    Updated out;
    try {
        const AppSettingsRepository repo;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            // The row is read afresh on each attempt. change can therefore run up to six times for
            // one update and must build its result from the text it is given, not from what an
            // earlier run produced.
            const std::optional<AppSettingsRepository::StoredRow> row = co_await repo.rowIn(store, keys.row);
            std::optional<QString> stored;
            if (row) stored = row->value;
            const QString text = change(stored);
            // Passing the row that was read ties the write to it. No id means nothing was written,
            // and the loop starts over from the newer row; an exception leaves the loop at once,
            // so only conflicts are retried.
            const std::optional<QString> id = co_await repo.replaceIn(store, keys.row, row, text);
            if (id) {
                co_await writeLocalQuietly(prefKey, text);
                out.text = text;
                out.rowId = *id;
                out.outcome = SaveOutcome::written();
                co_return out;
            }
        }
        out.outcome =
            SaveOutcome::notSaved(QStringLiteral("Cài đặt vừa được đổi trên thiết bị khác, vui lòng thử lại"));
    } catch (...) {
        out.outcome = SaveOutcome::notSaved(platform::errorText(std::current_exception()));
    }
    co_return out;
}

QCoro::Task<std::optional<QString>> resolveStore(std::optional<QString> sessionStore) {
    // A usable session store is answered without any lookup. If the lookup below fails, the result
    // is no store, and a save with it keeps the text on this device only.
    if (rows::usableStore(sessionStore)) co_return sessionStore;
    try {
        const StoreInfo info = co_await StoreAuthService::getStoreInfo();
        co_return rows::usableStore(info.storeId);
    } catch (...) {
    }
    co_return std::nullopt;
}

} // namespace app::bill_printer
