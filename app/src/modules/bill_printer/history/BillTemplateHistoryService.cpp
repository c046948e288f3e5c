/*
 * Keeps template snapshots as one JSON array in the device's preferences. push and recordBefore
 * decide whether a template gets an entry and hand it to insertFirst, while delete_ filters the
 * list; each of them loads the whole list, changes it and has write store it whole again. load
 * sorts by time, and the checks against the newest snapshot rely on that order. insertFirst and
 * write let failures out as exceptions, which their public callers catch and log.
 */
#include "modules/bill_printer/history/BillTemplateHistoryService.h"

#include "modules/bill_printer/data/StoredSettingText.h"

#include "core/repositories/RepositoryHelpers.h"
#include "platform/errors/AppError.h"
#include "platform/facades/Prefs.h"

#include <QDebug>
#include <algorithm>

namespace app::bill_printer {

namespace {

// An empty function means no test clock is set, which now() checks before calling it.
std::function<QDateTime()> &clock() {
    static std::function<QDateTime()> c;
    return c;
}

void print(const QString &line) { qInfo().noquote() << QStringLiteral("[BillHistory] ") + line; }

} // namespace

QString BillTemplateHistoryService::keyFor(const std::optional<QString> &store) {
    return StoredSettingText::localKey(storageKey(), rows::usableStore(store));
}

void BillTemplateHistoryService::setClockForTests(std::function<QDateTime()> c) { clock() = std::move(c); }

QDateTime BillTemplateHistoryService::now() { return clock() ? clock()() : QDateTime::currentDateTime(); }

QString BillTemplateHistoryService::stamp(const QDateTime &at) {
    return at.toLocalTime().toString(QStringLiteral("dd/MM HH:mm"));
}

QCoro::Task<QList<BillTemplateSnapshot>> BillTemplateHistoryService::load(std::optional<QString> store) {
    QList<BillTemplateSnapshot> list;
    try {
        platform::Prefs *prefs = co_await platform::Prefs::instance();
        const std::optional<QString> text = prefs->getString(keyFor(store));
        if (!text) co_return list;
        const Json entries = velico::parseJson(text->toUtf8());
        if (!entries.is_array()) throw platform::AppError(QStringLiteral("lịch sử không phải là một danh sách"));
        for (const Json &entry : entries) {
            // The inner try limits a bad entry to itself; without it one unreadable snapshot would
            // empty the whole list through the outer catch.
            try {
                list << BillTemplateSnapshot::fromJson(entry);
            } catch (const std::exception &e) {
                print(QStringLiteral("skipped entry: ") + platform::errorText(e));
            }
        }
        // Stable, so snapshots with equal savedAt keep their stored order and the one inserted
        // last stays in front.
        std::stable_sort(list.begin(), list.end(), [](const BillTemplateSnapshot &a, const BillTemplateSnapshot &b) {
            return a.savedAt > b.savedAt;
        });
    } catch (...) {
        print(QStringLiteral("load error: ") + platform::errorText(std::current_exception()));
        list.clear();
    }
    co_return list;
}

QCoro::Task<> BillTemplateHistoryService::push(BillBlockTemplate templ, std::optional<QString> customLabel,
                                               std::optional<QString> store) {
    try {
        const QDateTime at = now();
        const QString label = customLabel.value_or(QStringLiteral("Bản lưu ") + stamp(at));
        QList<BillTemplateSnapshot> list = co_await load(store);
        if (!list.isEmpty()) {
            // With the newest at 10:00:00, a push at 10:00:09 is 9000 ms later and is dropped,
            // while one at 10:00:10 reaches 10000 and is kept. A negative gap means the newest is
            // dated in the future, and it must not block saving.
            const qint64 sinceNewest = list.first().savedAt.msecsTo(at);
            if (sinceNewest >= 0 && sinceNewest < kMinGapMs) co_return;
        }
        co_await insertFirst(BillTemplateSnapshot::take(templ, label, at), std::move(list), store);
    } catch (...) {
        print(QStringLiteral("push error: ") + platform::errorText(std::current_exception()));
    }
}

QCoro::Task<> BillTemplateHistoryService::recordBefore(BillBlockTemplate templ, QString labelPrefix,
                                                       std::optional<QString> store) {
    try {
        const QDateTime at = now();
        QList<BillTemplateSnapshot> list = co_await load(store);
        // No time gap applies here, since `templ` is about to be overwritten. Only the newest
        // entry is compared: with B newest and A below it, A is recorded again.
        if (!list.isEmpty() && list.first().templ == templ) co_return;
        co_await insertFirst(BillTemplateSnapshot::take(templ, labelPrefix + stamp(at), at), std::move(list), store);
    } catch (...) {
        print(QStringLiteral("push error: ") + platform::errorText(std::current_exception()));
    }
}

QCoro::Task<> BillTemplateHistoryService::insertFirst(BillTemplateSnapshot snapshot, QList<BillTemplateSnapshot> list,
                                                      std::optional<QString> store) {
    const QString label = snapshot.label;
    // Ten loaded snapshots become eleven here, and the trim then drops the last, which is the
    // oldest because load sorted them.
    list.prepend(std::move(snapshot));
    while (list.size() > kMaxSnapshots) list.removeLast();
    co_await write(std::move(list), store);
    print(QStringLiteral("saved snapshot \"%1\"").arg(label));
}

QCoro::Task<> BillTemplateHistoryService::write(QList<BillTemplateSnapshot> list, std::optional<QString> store) {
    Json entries = Json::array();
    for (const BillTemplateSnapshot &s : list) entries.push_back(s.toJson());
    platform::Prefs *prefs = co_await platform::Prefs::instance();
    const bool stored = co_await prefs->setString(keyFor(store), QString::fromUtf8(velico::dumpJson(entries)));
    // A false result becomes an exception so that insertFirst does not go on to log the snapshot
    // as saved.
    if (!stored) throw platform::AppError(QStringLiteral("Không lưu được lịch sử trên máy này"));
}

QCoro::Task<> BillTemplateHistoryService::delete_(QString id, std::optional<QString> store) {
    try {
        QList<BillTemplateSnapshot> list = co_await load(store);
        // An unknown id removes nothing, and the unchanged list is still written back.
        list.removeIf([&id](const BillTemplateSnapshot &s) { return s.id == id; });
        co_await write(std::move(list), store);
    } catch (...) {
        print(QStringLiteral("delete error: ") + platform::errorText(std::current_exception()));
    }
}

} // namespace app::bill_printer
