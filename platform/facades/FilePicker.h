#pragma once
// Open, save and folder dialogs, and photo picking.
//
// Channel velico/file_selector (a type group is {label, extensions: ["pdf"], mimeTypes: ["image/png"]}):
//   openFile         {acceptedTypeGroups?, initialDirectory?}               → path | null (cancelled)
//   openFiles        {acceptedTypeGroups?, initialDirectory?}               → [path, …]
//   getSaveLocation  {acceptedTypeGroups?, initialDirectory?, suggestedName?} → path | null
//   getDirectoryPath {initialDirectory?}                                     → path | null
//   pickImage        {source: "gallery" | "camera", maxWidth?, maxHeight?, imageQuality?: 0–100}
//                    → path of a new file in the temp folder | null. With limits the photo is scaled
//                    down to fit them (never up) and saved as JPEG; without, it is copied unchanged.
//                    "camera" is ChannelError("camera_unavailable") on a computer without one.
#include <QString>
#include <QStringList>
#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

namespace platform {

struct FileTypeGroup {
    QString label;
    QStringList extensions;  // without the dot
    QStringList mimeTypes;
};

enum class ImageSource { Gallery, Camera };

struct ImagePickOptions {
    std::optional<int> maxWidth;
    std::optional<int> maxHeight;
    std::optional<int> imageQuality;
};

class FilePicker {
public:
    static QCoro::Task<std::optional<QString>> openFile(QList<FileTypeGroup> groups = {}, QString initialDirectory = {});
    static QCoro::Task<QStringList> openFiles(QList<FileTypeGroup> groups = {}, QString initialDirectory = {});
    static QCoro::Task<std::optional<QString>> getSaveLocation(QString suggestedName = {},
                                                               QList<FileTypeGroup> groups = {},
                                                               QString initialDirectory = {});
    static QCoro::Task<std::optional<QString>> getDirectoryPath(QString initialDirectory = {});
    static QCoro::Task<std::optional<QString>> pickImage(ImageSource source, ImagePickOptions options = {});
};

} // namespace platform
