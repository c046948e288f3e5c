/*
 * Shares files or text by saving copies where the user picks. Both handlers check their arguments
 * first, then wait for a dialog, and write only once a path has come back; an empty path means the
 * user cancelled and yields "dismissed". The writes go through writeFile, which the printing
 * plugin uses as well, and freeName picks the target when several files go into one folder.
 */
#include "SharePlugin.h"

#include "PluginArgs.h"

#include <velico/Channels.h>
#include <velico/Paths.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace hostplugins {
namespace {

using engine::ChannelError;

Json status(bool done) { return Json{{"status", done ? "success" : "dismissed"}}; }

// Reads the whole file into memory; the error shows only the file name, not its folder.
QByteArray readSource(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw ChannelError(ChannelError::kFailed,
                           QStringLiteral("Không đọc được tệp cần chia sẻ: %1").arg(QFileInfo(path).fileName()));
    }
    return file.readAll();
}

// One file: a save-as dialog. Several: a folder dialog, each file copied under a free name.
QCoro::Task<Json> shareFiles(FileDialogs dialogs, Json args) {
    const QStringList paths = argStringList(args, "paths");
    if (paths.isEmpty()) badArgument("paths");
    // The sources are checked before the dialog opens, so a missing file fails before anything is
    // written.
    for (const QString &p : paths) {
        if (!QFileInfo(p).isFile()) {
            throw ChannelError(ChannelError::kFailed,
                               QStringLiteral("Không tìm thấy tệp cần chia sẻ: %1").arg(QFileInfo(p).fileName()));
        }
    }
    const QString title = engine::argStringOr(args, "subject", QStringLiteral("Chia sẻ"));
    if (paths.size() == 1) {
        const QString suggested = velico::paths::documentsDir() + QLatin1Char('/') + QFileInfo(paths[0]).fileName();
        const QString target = co_await dialogs.save(title, suggested, QStringList());
        if (target.isEmpty()) co_return status(false);
        // Saving a file onto itself is skipped and still counts as success.
        if (QFileInfo(target).absoluteFilePath() != QFileInfo(paths[0]).absoluteFilePath())
            SharePlugin::writeFile(target, readSource(paths[0]));
        co_return status(true);
    }
    const QString documents = velico::paths::documentsDir();
    const QString folder = co_await dialogs.directory(title, documents);
    if (folder.isEmpty()) co_return status(false);
    // Each copy is written before the next name is chosen, so two sources named x.pdf end up in an
    // empty folder as x.pdf and x (2).pdf. A failure midway throws and leaves the earlier copies
    // in place.
    for (const QString &p : paths)
        SharePlugin::writeFile(SharePlugin::freeName(folder, QFileInfo(p).fileName()), readSource(p));
    co_return status(true);
}

QCoro::Task<Json> shareText(FileDialogs dialogs, Json args) {
    const QString text = engine::argString(args, "text");
    const QString subject = engine::argStringOr(args, "subject", {});
    const QString suggested = velico::paths::documentsDir() + QStringLiteral("/chia_se.txt");
    // Arguments of a co_await are named first: g++ 12 may destroy temporaries there twice.
    const QString title = subject.isEmpty() ? QStringLiteral("Chia sẻ") : subject;
    const QStringList filters{QStringLiteral("Văn bản (*.txt)")};
    const QString target = co_await dialogs.save(title, suggested, filters);
    if (target.isEmpty()) co_return status(false);
    SharePlugin::writeFile(target, text.toUtf8());
    co_return status(true);
}

} // namespace

SharePlugin::SharePlugin(FileDialogs dialogs) : m_dialogs(std::move(dialogs)) {}

// QSaveFile puts the bytes into a temporary file and replaces the target at commit; when opening
// or writing fails before that, a file already at `path` keeps its content.
void SharePlugin::writeFile(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw ChannelError(ChannelError::kFailed, QStringLiteral("Không lưu được tệp: %1").arg(file.errorString()));
    }
}

QString SharePlugin::freeName(const QString &folder, const QString &name) {
    const QDir dir(folder);
    if (!dir.exists(name)) return dir.filePath(name);
    const QFileInfo info(name);
    const QString base = info.completeBaseName();
    // Only the last suffix is split off: a taken "a.tar.gz" becomes "a.tar (2).gz", and a name
    // without a suffix gets no dot.
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int i = 2;; ++i) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(base, QString::number(i), suffix);
        if (!dir.exists(candidate)) return dir.filePath(candidate);
    }
}

void SharePlugin::registerWith(engine::PluginRegistrar &registrar) {
    const QString channel = QString::fromLatin1(velico::channels::kShare.channel);
    // Captured by value so that a dialog still open does not depend on the plugin object.
    const FileDialogs d = m_dialogs;
    engine::MethodTable table;
    table.on(QStringLiteral("shareFiles"), [d](Json a) { return shareFiles(d, std::move(a)); })
        .on(QStringLiteral("shareText"), [d](Json a) { return shareText(d, std::move(a)); });
    registrar.setMethodCallHandler(channel, table.handler(channel));
}

} // namespace hostplugins
