/*
 * Opens the system's file, folder and photo dialogs through one channel. Each method builds a JSON
 * argument object, awaits the plugin's answer and turns it into a path or a list of paths.
 * Optional arguments left unset are omitted from the object instead of being sent as null or
 * empty. A single-path method gives nullopt for any answer that is not a string, which covers a
 * cancelled dialog; channel errors pass through to the caller.
 */
#include "platform/facades/FilePicker.h"

#include "platform/facades/ChannelCall.h"

namespace platform {
namespace {

using facades::optionalString;
using facades::stringList;

// Shared by the file and folder dialogs. With no groups and no directory the result is still an
// object, {}, never null.
Json baseArgs(const QList<FileTypeGroup> &groups, const QString &initialDirectory) {
    Json args = Json::object();
    if (!groups.isEmpty()) {
        Json list = Json::array();
        // The nested pairs become one JSON object for each group, such as {"label": "PDF",
        // "extensions": ["pdf"], "mimeTypes": []}; empty lists are kept.
        for (const auto &g : groups)
            list.push_back({{"label", g.label.toStdString()},
                            {"extensions", stringList(g.extensions)},
                            {"mimeTypes", stringList(g.mimeTypes)}});
        args["acceptedTypeGroups"] = std::move(list);
    }
    if (!initialDirectory.isEmpty()) args["initialDirectory"] = initialDirectory.toStdString();
    return args;
}

QCoro::Task<Json> pickerCall(QString method, Json args) {
    co_return co_await facades::channelOf(velico::channels::kFileSelector).invoke(std::move(method), std::move(args));
}

} // namespace

QCoro::Task<std::optional<QString>> FilePicker::openFile(QList<FileTypeGroup> groups, QString initialDirectory) {
    co_return optionalString(co_await pickerCall(QStringLiteral("openFile"), baseArgs(groups, initialDirectory)));
}

QCoro::Task<QStringList> FilePicker::openFiles(QList<FileTypeGroup> groups, QString initialDirectory) {
    const Json r = co_await pickerCall(QStringLiteral("openFiles"), baseArgs(groups, initialDirectory));
    QStringList out;
    // Anything but an array gives an empty list, so callers cannot tell a cancelled dialog from an
    // empty choice. Entries that are not strings are skipped.
    if (r.is_array())
        for (const auto &p : r)
            if (p.is_string()) out << QString::fromStdString(p.get<std::string>());
    co_return out;
}

QCoro::Task<std::optional<QString>> FilePicker::getSaveLocation(QString suggestedName, QList<FileTypeGroup> groups,
                                                                QString initialDirectory) {
    Json args = baseArgs(groups, initialDirectory);
    if (!suggestedName.isEmpty()) args["suggestedName"] = suggestedName.toStdString();
    co_return optionalString(co_await pickerCall(QStringLiteral("getSaveLocation"), std::move(args)));
}

QCoro::Task<std::optional<QString>> FilePicker::getDirectoryPath(QString initialDirectory) {
    // The empty group list keeps acceptedTypeGroups out of the request.
    co_return optionalString(co_await pickerCall(QStringLiteral("getDirectoryPath"), baseArgs({}, initialDirectory)));
}

QCoro::Task<std::optional<QString>> FilePicker::pickImage(ImageSource source, ImagePickOptions options) {
    Json args{{"source", source == ImageSource::Camera ? "camera" : "gallery"}};
    // Tests whether a limit is present, not its value, so a limit of 0 is sent too.
    if (options.maxWidth) args["maxWidth"] = *options.maxWidth;
    if (options.maxHeight) args["maxHeight"] = *options.maxHeight;
    if (options.imageQuality) args["imageQuality"] = *options.imageQuality;
    co_return optionalString(co_await pickerCall(QStringLiteral("pickImage"), std::move(args)));
}

} // namespace platform
