/*
 * Carries a table's unsent lines from the sheet to the kitchen: edited notes are stored, the
 * repository writes the round, and the result is logged, printed and shown. Control passes from
 * sendToKitchen into sendToKitchenImpl, and the sheet may be destroyed at each co_await, so it
 * travels as a QPointer and is tested again before a message is shown on it. Errors up to the
 * writing of the round reach sendToKitchen as exceptions, while a print error comes back as text,
 * so a printer fault does not turn a sent round into a failed one.
 */
#include "modules/ban/kitchen_send/KitchenRoundSender.h"

#include "core/providers/SessionProvider.h"
#include "core/repositories/RepositoryHelpers.h"
#include "core/services/StoreAuthService.h"
#include "core/theme/AppColors.h"
#include "core/utils/AppLogger.h"
#include "modules/ban/kitchen_send/KitchenRoundPrinter.h"
#include "modules/ban/providers/BanProviders.h"
#include "modules/bill_printer/PrintFailure.h"
#include "platform/errors/AppError.h"
#include "platform/state/ProviderContainer.h"
#include "platform/ui/Snack.h"

#include <QDebug>
#include <QStringList>
#include <cmath>

namespace app::ban {

using platform::state::ProviderContainer;
using platform::ui::Snack;
using platform::ui::SnackKind;

namespace {

// Borrows the model's own rounding through a throwaway line, so the ticket and the audit text
// count portions the same way as unsentCount.
int portions(double quantity) {
    BanSessionItemModel line;
    line.quantity = quantity;
    return line.wholePortions();
}

// Needs a round whose number is set, since it is dereferenced untested; round 3 gives the code
// "Bep-3". The time is this device's clock at the moment the ticket is built, not a value from the
// back end.
KitchenRoundPrint printOf(const KitchenRoundResult &round, const QString &tableName,
                          const std::optional<QString> &staffName) {
    KitchenRoundPrint print;
    print.round = *round.round;
    print.code = QStringLiteral("Bep-") + QString::number(*round.round);
    print.tableLabel = tableName;
    print.time = QDateTime::currentDateTime();
    print.staffName = staffName;
    for (const KitchenRoundLine &l : round.lines)
        print.lines << KitchenRoundPrintLine{l.productName, portions(l.quantity), l.note, l.stationCode};
    return print;
}

// Prints the round; answers what did not print (empty when all did). The round stays sent either way.
QCoro::Task<QString> printRound(KitchenRoundPrint print) {
    QString error;
    try {
        co_await KitchenRoundPrinter::instance()->print(std::move(print));
    } catch (...) {
        // The error leaves as text because the caller still has the sent message to show before it
        // reports the print.
        error = platform::errorText(std::current_exception());
        qInfo().noquote() << "[Kitchen] ❌ Lỗi in bếp qua StationPrinterDispatcher: " + error;
    }
    co_return error;
}

} // namespace

int &KitchenRoundSender::sentMs() {
    static int ms = 3000;
    return ms;
}

// Counts portions, not lines: unsent lines of 2 and 3 give 5, whereas the sent message counts the
// round's lines and would say 2.
int KitchenRoundSender::unsentCount(const QList<BanSessionItemModel> &items) {
    int count = 0;
    for (const BanSessionItemModel &item : items)
        if (item.kitchenStatus == ItemStatus::kUnsent) count += item.wholePortions();
    return count;
}

QCoro::Task<std::optional<KitchenRoundResult>> KitchenRoundSender::sendToKitchenImpl(QPointer<QWidget> sheet,
                                                                                     KitchenSendContext context,
                                                                                     QList<BanSessionItemModel> items) {
    QStringList kept;
    for (const BanSessionItemModel &item : items)
        if (item.kitchenStatus == ItemStatus::kUnsent) kept << item.id;
    if (kept.isEmpty()) co_return std::nullopt;
    // A print that fails is told on this device's window, also when the sheet has closed meanwhile.
    const QPointer<QWidget> window = sheet ? sheet->window() : nullptr;

    const QString ticketId = rows::newId();
    const StoreInfo info = co_await StoreAuthService::getStoreInfo();
    // Stops before the round is written, but note edits saved by sendToKitchen stay saved.
    if (!rows::usableStore(info.storeId)) throw platform::AppError(QStringLiteral("storeId null — chưa đăng nhập ?"));

    ProviderContainer &container = ProviderContainer::instance();
    const std::shared_ptr<BanRepository> repo = container.read(banRepositoryProvider);
    // Copied before the send is awaited, so the ticket names whoever was signed in when the send
    // began, even if the session changes meanwhile.
    const std::optional<SessionData> session = container.read(sessionProvider);
    const KitchenRoundResult round =
        co_await repo->sendKitchenRound(ticketId, context.sessionId, kept, context.tableName, context.zoneName);
    // Comes before the test for an empty round, so a sheet whose lines were already sent elsewhere
    // also reloads, and before printing, so the reload does not wait for the printer.
    ProviderContainer::instance().invalidate(sessionItemsProvider(context.sessionId));
    // Past this point the round number is set, which printOf and the sent message rely on.
    if (!round.round) co_return std::nullopt;

    QStringList lines;
    for (const KitchenRoundLine &l : round.lines)
        lines << l.productName + QStringLiteral(" (x") + QString::number(portions(l.quantity)) + QLatin1Char(')');
    AppLogger::info(QStringLiteral("order"), QStringLiteral("Gui bep thanh cong tai ") + context.zoneName +
                                                 QStringLiteral(" - ") + context.tableName + QStringLiteral(": ") +
                                                 lines.join(QStringLiteral(", ")));

    const std::optional<QString> staffName = session ? std::optional<QString>(session->userName) : std::nullopt;
    KitchenRoundPrint print = printOf(round, context.tableName, staffName);
    // Built before the print is moved away on the next line; its code could not be relied on
    // afterwards.
    const QString job = print.code + QStringLiteral(" (") + context.tableName + QLatin1Char(')');
    const QString printError = co_await printRound(std::move(print));

    // Reached only once printing has ended, by which time the sheet may have closed; the round is
    // still returned.
    if (sheet) {
        Snack::show(sheet,
                    QStringLiteral("🔥") + QStringLiteral("Đã gửi bếp Đợt ") + QString::number(*round.round) +
                        QStringLiteral(" — ") + QString::number(round.lines.size()) + QStringLiteral(" món"),
                    {.durationMs = sentMs(), .background = AppColors::color(AppColors::warmOrange)});
    }
    if (!printError.isEmpty())
        bill_printer::showPrintFailure(window, bill_printer::kitchenPrintFailure(job, printError));
    co_return round;
}

QCoro::Task<> KitchenRoundSender::sendToKitchen(QPointer<QWidget> sheet, KitchenSendContext context,
                                                QList<BanSessionItemModel> items, QHash<QString, QString> noteTexts) {
    try {
        const std::shared_ptr<BanRepository> repo = ProviderContainer::instance().read(banRepositoryProvider);
        // The list is this coroutine's own copy, so the reference to an item stays valid while its
        // note is being saved.
        for (BanSessionItemModel &item : items) {
            if (item.kitchenStatus != ItemStatus::kUnsent || !noteTexts.contains(item.id)) continue;
            const QString edited = noteTexts.value(item.id).trimmed();
            // Both sides are trimmed and a missing note counts as blank, so added spaces alone
            // cause no write, while clearing an existing note does.
            if (edited == item.note.value_or(QString()).trimmed()) continue;
            const std::optional<QString> note = edited.isEmpty() ? std::nullopt : std::optional<QString>(edited);
            // The round is requested by line ids alone, so new notes must be stored first. Notes
            // are saved one by one: if the second fails, the first stays saved and the round is
            // not sent.
            co_await repo->updateItemNote(item.id, note);
            item = item.withNote(note);
        }
        const std::optional<KitchenRoundResult> round = co_await sendToKitchenImpl(sheet, context, items);
        Q_UNUSED(round);
    } catch (...) {
        const QString error = platform::errorText(std::current_exception());
        qInfo().noquote() << "[Kitchen] ❌ _sendToKitchen crash: " + error;
        if (sheet) {
            Snack::show(sheet, QStringLiteral("⚠️ Gửi bếp thất bại: ") + error,
                        {.kind = SnackKind::Error,
                         .durationMs = kFailureMs,
                         .background = AppColors::color(AppColors::alertRed)});
        }
    }
}

} // namespace app::ban
