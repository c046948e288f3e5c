// A receipt on a system cashier printed for real: CUPS with a cups-pdf queue, the host's printing plugin, and the
// PDF that lands named after "hoa_don_<code>", rendered to a picture. Skipped only when CUPS cannot run here.
#include "modules/bill_printer/dispatch/StationPrinterDispatcher.h"

#include "plugins/PrintingPlugin.h"

#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/Screenshot.h"

#include <engine/PluginRegistry.h>
#include <velico/Channels.h>

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPdfDocument>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace app::bill_printer;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// A queue of this process: test programs of other build folders may print at the same time.
const QString kQueue = QStringLiteral("VelicoCupsPdf_%1").arg(QCoreApplication::applicationPid());

QString run(const QString &program, const QStringList &args, int *code = nullptr) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(15000)) {
        p.kill();
        if (code) *code = -1;
        return QStringLiteral("time-out");
    }
    if (code) *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAll());
}

bool schedulerRunning() {
    int code = 0;
    return run(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &code).contains(QLatin1String("is running"));
}

// cupsd (started here when it is not running, and then left running like the system's own: another process may be
// printing through it) with a cups-pdf queue of this process; the reason when that cannot be had.
class Cups {
public:
    static Cups &get() {
        static Cups cups;
        return cups;
    }
    ~Cups() {
        if (problem.isEmpty()) run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), kQueue});
    }
    QString problem;

private:
    Cups() {
        const QString ppd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
        if (QStandardPaths::findExecutable(QStringLiteral("lpadmin")).isEmpty() ||
            (QStandardPaths::findExecutable(QStringLiteral("cupsd")).isEmpty() &&
             !QFile::exists(QStringLiteral("/usr/sbin/cupsd"))) ||
            !QFile::exists(ppd)) {
            problem = QStringLiteral("cups or printer-driver-cups-pdf is not installed (scripts/setup installs them)");
            return;
        }
        if (!schedulerRunning()) {
            // Without -f cupsd goes to the background itself; a second start beside another process's is refused.
            const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"));
            run(cupsd.isEmpty() ? QStringLiteral("/usr/sbin/cupsd") : cupsd, {});
            if (!waitUntil(schedulerRunning, 10000)) {
                problem = QStringLiteral("cupsd does not start here");
                return;
            }
        }
        int code = 0;
        const QString out = run(QStringLiteral("lpadmin"),
                                {QStringLiteral("-p"), kQueue, QStringLiteral("-v"), QStringLiteral("cups-pdf:/"),
                                 QStringLiteral("-E"), QStringLiteral("-P"), ppd},
                                &code);
        if (code != 0) problem = QStringLiteral("lpadmin refused the cups-pdf queue: ") + out;
    }
};

// Where cups-pdf writes the jobs of this user.
QString outputDir() { return QDir::homePath() + QStringLiteral("/PDF"); }

QStringList printedFiles(const QString &code) {
    return QDir(outputDir()).entryList({QStringLiteral("hoa_don_") + code + QStringLiteral("*.pdf")}, QDir::Files);
}

} // namespace

TEST(CupsPrinting, AReceiptOnASystemCashierLandsAsAPdf) {
    Cups &cups = Cups::get();
    if (!cups.problem.isEmpty()) GTEST_SKIP() << "CUPS cannot run: " << cups.problem.toStdString();

    testsupport::AppEnvironment env;
    engine::PluginRegistry::instance().clear();
    engine::PluginRegistry::instance().registerPlugin(QString::fromLatin1(velico::channels::kPrinting.key),
                                                      std::make_unique<hostplugins::PrintingPlugin>());

    const QString code = QStringLiteral("CUPS%1").arg(QDateTime::currentMSecsSinceEpoch() % 100000000);
    BillData job;
    job.shopName = QStringLiteral("Quán In Thật");
    job.code = code;
    job.time = QDateTime::currentDateTime();
    job.tableLabel = QStringLiteral("Bàn 7");
    BillItem item;
    item.name = QStringLiteral("Bún chả");
    item.qty = 2;
    item.unitPrice = 45000;
    job.items << item;
    job.subtotal = job.total = 90000;
    job.paymentMethod = QStringLiteral("cash");
    StationPrintersState state = StationPrintersState::initial();
    state.cashier = PrinterConfig{kQueue, QStringLiteral("system"), true};
    PrintOptions options{.onlyReceipt = true, .allowDialog = false};

    const PrintOutcome out = runSync(StationPrinterDispatcher::printBill(job, state, options), 30000);
    engine::PluginRegistry::instance().clear();
    ASSERT_TRUE(out.ok()) << out.failureText().toStdString();
    ASSERT_TRUE(waitUntil([&] { return !printedFiles(code).isEmpty(); }, 30000))
        << "no hoa_don_" << code.toStdString() << " in " << outputDir().toStdString();

    const QString path = outputDir() + QLatin1Char('/') + printedFiles(code).first();
    QPdfDocument pdf;
    ASSERT_TRUE(waitUntil([&] { return pdf.load(path) == QPdfDocument::Error::None && pdf.pageCount() > 0; }));
    const QSizeF size = pdf.pagePointSize(0);
    const QImage page = pdf.render(0, (size * 2).toSize());
    ASSERT_FALSE(page.isNull());
    QLabel view;
    view.setPixmap(QPixmap::fromImage(page));
    view.resize(page.size());
    testsupport::saveScreenshot(&view, QStringLiteral("cups_receipt"));
    QFile::remove(path);
}
