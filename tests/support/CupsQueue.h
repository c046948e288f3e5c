#pragma once
// A real queue of the printing system for this test program: cupsd (started here when it is not running, and then
// left running like the system's own: another process may be printing through it) with a cups-pdf queue named
// after this process, so programs of other build folders printing at the same time never meet. cups-pdf writes
// each job it prints as a PDF named after the job under outputDir(). Header-only: a program that includes it links
// libcups (through velico_host_plugins).
//
//   testsupport::CupsQueue &queue = testsupport::CupsQueue::get();
//   if (!queue.problem.isEmpty()) GTEST_SKIP() << queue.problem.toStdString();
//   queue.refuse();                                      // cupsreject: new jobs are refused
//   EXPECT_TRUE(queue.jobs("hoa_don_X").isEmpty());       // none was taken
//   queue.reset();                                       // accepting and printing again, nothing waiting
#include "support/Async.h"

#include <cups/cups.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace testsupport {

class CupsQueue {
public:
    struct Job {
        QString title;
        ipp_jstate_t state;
        bool held() const { return state == IPP_JSTATE_PENDING || state == IPP_JSTATE_HELD; }
        bool done() const { return state == IPP_JSTATE_COMPLETED; }
    };

    static CupsQueue &get() {
        static CupsQueue queue;
        return queue;
    }
    ~CupsQueue() {
        if (!problem.isEmpty()) return;
        run(QStringLiteral("cancel"), {QStringLiteral("-a"), name});
        run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), name});
    }

    QString name;    // the queue, "VelicoCupsPdf_<pid>"
    QString problem; // why there is no queue here (no cups, no cups-pdf, cupsd does not start); empty when there is

    void refuse() { done(QStringLiteral("cupsreject"), {name}); }
    void stop() { done(QStringLiteral("cupsdisable"), {name}); } // jobs are taken and held
    void start() { done(QStringLiteral("cupsenable"), {name}); } // held jobs print
    // Accepting and printing, no job waiting.
    void reset() {
        run(QStringLiteral("cancel"), {QStringLiteral("-a"), name});
        done(QStringLiteral("cupsaccept"), {name});
        start();
    }

    // Every job the queue took (waiting, printing or done) whose name holds `part`.
    QList<Job> jobs(const QString &part) const {
        cups_job_t *list = nullptr;
        const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &list, name.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
        QList<Job> out;
        for (int i = 0; i < n; ++i) {
            const QString title = QString::fromUtf8(list[i].title);
            if (title.contains(part)) out << Job{title, list[i].state};
        }
        cupsFreeJobs(n, list);
        return out;
    }
    int count(const QString &part, bool (Job::*is)() const) const {
        int n = 0;
        for (const Job &job : jobs(part)) n += (job.*is)() ? 1 : 0;
        return n;
    }

    // PDFs cups-pdf wrote for jobs whose names start with `prefix`.
    static QStringList printed(const QString &prefix) {
        return QDir(outputDir()).entryList({prefix + QStringLiteral("*.pdf")}, QDir::Files);
    }
    static QString outputDir() { return QDir::homePath() + QStringLiteral("/PDF"); }

private:
    CupsQueue() : name(QStringLiteral("VelicoCupsPdf_%1").arg(QCoreApplication::applicationPid())) {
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
                                {QStringLiteral("-p"), name, QStringLiteral("-v"), QStringLiteral("cups-pdf:/"),
                                 QStringLiteral("-E"), QStringLiteral("-P"), ppd},
                                &code);
        if (code != 0) problem = QStringLiteral("lpadmin refused the cups-pdf queue: ") + out;
    }

    static QString run(const QString &program, const QStringList &args, int *code = nullptr) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        if (!p.waitForFinished(15000)) {
            p.kill();
            p.waitForFinished(1000);
            if (code) *code = -1;
            return QStringLiteral("time-out");
        }
        if (code) *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        return QString::fromUtf8(p.readAll());
    }
    static bool schedulerRunning() {
        return run(QStringLiteral("lpstat"), {QStringLiteral("-r")}).contains(QLatin1String("is running"));
    }
    // Runs an administration command that must succeed.
    static void done(const QString &program, const QStringList &args) {
        int code = 0;
        const QString out = run(program, args, &code);
        if (code != 0)
            ADD_FAILURE() << program.toStdString() << ' ' << args.join(u' ').toStdString() << ": " << out.toStdString();
    }
};

} // namespace testsupport
