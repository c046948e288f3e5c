/*
 * Serves the file selection channel by turning JSON arguments into dialog titles, start paths and
 * name filters, awaiting the dialog, and turning the answer back into JSON. Arguments are checked
 * before a dialog is shown, so a bad call fails without disturbing the user. Picking a photo adds
 * one step: the chosen file goes through prepareImage, and the caller gets the path of the new
 * file rather than the original. The coroutines take their parameters by value, which keeps them
 * alive in the coroutine while a dialog is open.
 */
#include "FileSelectorPlugin.h"

#include "ImageScaler.h"
#include "PluginArgs.h"

#include <velico/Channels.h>
#include <velico/Paths.h>

#include <QMimeDatabase>
#include <QRegularExpression>

namespace hostplugins {
namespace {

using engine::ChannelError;

// acceptedTypeGroups: [{label, extensions: ["pdf"], mimeTypes: ["image/png"]}] → dialog name filters.
QStringList nameFilters(const Json &args) {
    const Json *groups = argFind(args, "acceptedTypeGroups");
    if (!groups) return {};
    if (!groups->is_array()) badArgument("acceptedTypeGroups");
    // Parentheses, spaces and wildcards have a meaning in a filter string, so an extension
    // containing them is refused. So is one with an inner dot, such as "tar.gz".
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_+-]+$"));
    QMimeDatabase mimes;
    QStringList filters;
    for (const auto &group : *groups) {
        QStringList patterns;
        for (QString ext : argStringList(group, "extensions")) {
            // Accepts ".pdf" as well as "pdf"; only one dot is dropped, so "..pdf" still fails the
            // check below.
            if (ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
            if (!safe.match(ext).hasMatch()) badArgument("extensions");
            patterns << QStringLiteral("*.") + ext;
        }
        for (const QString &name : argStringList(group, "mimeTypes")) {
            const QMimeType type = mimes.mimeTypeForName(name);
            // An unknown MIME type is skipped, whereas a malformed extension fails the whole call.
            if (type.isValid()) patterns << type.globPatterns();
        }
        patterns.removeDuplicates();
        // A group without patterns adds no filter. If no group adds one, the list stays empty and
        // the system dialogs set no filter at all.
        if (patterns.isEmpty()) continue;
        const QString label = engine::argStringOr(group, "label", QStringLiteral("Tệp"));
        // Label "PDF" with extensions "pdf" and ".doc" gives "PDF (*.pdf *.doc)". Both values go
        // into one arg() call, so a "%2" inside the label is not replaced.
        filters << QStringLiteral("%1 (%2)").arg(label, patterns.join(QLatin1Char(' ')));
    }
    return filters;
}

std::optional<int> positiveSize(const Json &args, const char *key) {
    const auto v = argOptDouble(args, key);
    if (!v) return std::nullopt;
    // The first test is negated so that NaN is refused too. The upper bound keeps the conversion
    // to int in range; a fraction is cut off, so 800.9 becomes 800.
    if (!(*v >= 1.0) || *v > 1e6) badArgument(key);
    return int(*v);
}

ImageLimits imageLimits(const Json &args) {
    ImageLimits limits;
    limits.maxWidth = positiveSize(args, "maxWidth");
    limits.maxHeight = positiveSize(args, "maxHeight");
    // Without a quality the field stays unset, which lets prepareImage copy the file unchanged
    // when no size is given either.
    if (const auto q = argOptInt(args, "imageQuality")) {
        if (*q < 0 || *q > 100) badArgument("imageQuality");
        limits.quality = int(*q);
    }
    return limits;
}

QCoro::Task<Json> openFile(FileDialogs dialogs, Json args, bool multiple) {
    // Arguments of a co_await are named first: g++ 12 may destroy temporaries there twice.
    const QString title = multiple ? QStringLiteral("Chọn tệp") : QStringLiteral("Chọn một tệp");
    const QString start = engine::argStringOr(args, "initialDirectory", {});
    const QStringList filters = nameFilters(args);
    const QStringList files = co_await dialogs.open(title, start, filters, multiple);
    if (multiple) {
        Json out = Json::array();
        for (const QString &f : files) out.push_back(f.toStdString());
        co_return out;
    }
    co_return stringOrNull(files.value(0));
}

QCoro::Task<Json> saveLocation(FileDialogs dialogs, Json args) {
    QString start = engine::argStringOr(args, "initialDirectory", velico::paths::documentsDir());
    const QString name = engine::argStringOr(args, "suggestedName", {});
    // The dialog takes folder and file name as one path: "/home/docs" and "a.pdf" become
    // "/home/docs/a.pdf". Without a name the folder alone is passed.
    if (!name.isEmpty()) start += QLatin1Char('/') + name;
    const QString title = QStringLiteral("Lưu tệp");
    const QStringList filters = nameFilters(args);
    const QString chosen = co_await dialogs.save(title, start, filters);
    co_return stringOrNull(chosen);
}

QCoro::Task<Json> directoryPath(FileDialogs dialogs, Json args) {
    const QString title = QStringLiteral("Chọn thư mục");
    const QString start = engine::argStringOr(args, "initialDirectory", {});
    const QString chosen = co_await dialogs.directory(title, start);
    co_return stringOrNull(chosen);
}

QStringList imageFilters() { return {QStringLiteral("Ảnh (*.jpg *.jpeg *.png *.webp *.bmp *.gif)")}; }

QCoro::Task<Json> pickImage(FileDialogs dialogs, Json args, QString tempFolder) {
    const QString source = engine::argStringOr(args, "source", QStringLiteral("gallery"));
    if (source == QLatin1String("camera")) {
        throw ChannelError(QStringLiteral("camera_unavailable"), QStringLiteral("Thiết bị này không có máy ảnh"));
    }
    if (source != QLatin1String("gallery")) badArgument("source");
    // Read before the dialog opens, so a bad limit is reported before the user has picked
    // anything.
    const ImageLimits limits = imageLimits(args);
    const QString title = QStringLiteral("Chọn ảnh");
    const QStringList filters = imageFilters();
    const QStringList files = co_await dialogs.open(title, QString(), filters, false);
    // Cancelling is answered with null and leaves nothing in the temp folder.
    if (files.isEmpty()) co_return Json(nullptr);
    const QString folder = tempFolder.isEmpty() ? velico::paths::tempDir() : tempFolder;
    co_return prepareImage(files.first(), limits, folder).toStdString();
}

} // namespace

FileSelectorPlugin::FileSelectorPlugin(FileDialogs dialogs, QString tempFolder)
    : m_dialogs(std::move(dialogs)), m_temp(std::move(tempFolder)) {}

void FileSelectorPlugin::registerWith(engine::PluginRegistrar &registrar) {
    const QString channel = QString::fromLatin1(velico::channels::kFileSelector.channel);
    // Each call works on copies, so a call in progress never touches a replaced plugin.
    const FileDialogs d = m_dialogs;
    const QString temp = m_temp;
    engine::MethodTable table;
    table.on(QStringLiteral("openFile"), [d](Json a) { return openFile(d, std::move(a), false); })
        .on(QStringLiteral("openFiles"), [d](Json a) { return openFile(d, std::move(a), true); })
        .on(QStringLiteral("getSaveLocation"), [d](Json a) { return saveLocation(d, std::move(a)); })
        .on(QStringLiteral("getDirectoryPath"), [d](Json a) { return directoryPath(d, std::move(a)); })
        .on(QStringLiteral("pickImage"), [d, temp](Json a) { return pickImage(d, std::move(a), temp); });
    registrar.setMethodCallHandler(channel, table.handler(channel));
}

} // namespace hostplugins
