/*
 * Exports the cash book as a CSV ledger in two steps. capture takes the records, filters and store
 * from the providers into a request; run then fetches the opening balance, builds the ledger,
 * writes it to the temp folder and shares it. Since run takes these choices from the request
 * alone, switching fund or period while it is suspended does not change the file.
 */
#include "modules/finance/screens/FundLedgerExport.h"

#include "core/providers/CurrentStoreProvider.h"
#include "modules/finance/export/FundLedger.h"
#include "modules/finance/providers/FinanceClock.h"
#include "modules/finance/providers/FinanceProviders.h"
#include "platform/errors/AppError.h"
#include "platform/facades/Share.h"
#include "platform/ui/Snack.h"

#include <QSaveFile>
#include <velico/Paths.h>

namespace app {

using platform::state::AsyncValue;
using platform::state::ProviderContainer;

std::optional<FundLedgerRequest> FundLedgerExport::capture(QWidget *context) {
    auto &c = ProviderContainer::instance();
    const AsyncValue<QList<FinanceRecordModel>> listed = c.read(filteredRecordsProvider);
    const AsyncValue<QList<FinanceRecordModel>> all = c.read(financeRecordsProvider);
    // The filtered list only decides whether to go on: with ten records loaded and none passing
    // the filter, the export stops here. The request itself carries the financeRecordsProvider
    // list, with the type filter beside it.
    if (!listed.hasValue() || listed.value().isEmpty() || !all.hasValue()) {
        platform::ui::Snack::error(context, QStringLiteral("Không có dữ liệu để xuất file!"));
        return std::nullopt;
    }
    return FundLedgerRequest{all.value(), c.read(financeFilterProvider), c.read(periodProvider),
                             c.read(selectedFundProvider), c.read(currentStoreIdProvider)};
}

namespace {

QString writeLedger(const QString &name, const QByteArray &bytes) {
    const QString path = velico::paths::tempDir() + QLatin1Char('/') + name;
    // QSaveFile replaces the target only on commit, so a short or failed write leaves an earlier
    // file of that name intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw platform::AppError(QStringLiteral("Không ghi được tệp ") + name + QStringLiteral(": ") +
                                 file.errorString());
    return path;
}

} // namespace

QCoro::Task<QString> FundLedgerExport::run(QPointer<QWidget> context, FundLedgerRequest request) {
    try {
        const std::shared_ptr<FinanceRepository> repo = ProviderContainer::instance().read(financeRepositoryProvider);
        const std::optional<QString> fund = fundFilter(request.fund);
        const double opening = co_await repo->openingBalance(request.store, request.period.from, fund);
        // Read once, so the file's name and contents share one time.
        const QDateTime now = financeNow();
        FundLedgerInput input{request.records, request.typeFilter, opening, request.fund, request.period.label, now};
        const QString path = writeLedger(fundLedgerFileName(request.fund, now), buildFundLedger(input));
        const QStringList files{path};
        const QString text = QStringLiteral("Báo cáo Sổ chi tiết quỹ ") + fundTitle(request.fund);
        const QStringList types{QStringLiteral("text/csv")};
        co_await platform::Share::shareFiles(files, text, QString(), types);
        co_return path;
    } catch (...) {
        const QString message = QStringLiteral("Lỗi xuất file: ") + platform::errorText(std::current_exception());
        // The widget may be destroyed while run is suspended, hence the QPointer check. A failed
        // share also ends here, with the written file still on disk.
        if (context) platform::ui::Snack::error(context, message);
    }
    co_return QString();
}

} // namespace app
