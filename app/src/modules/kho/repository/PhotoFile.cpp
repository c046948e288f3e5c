/*
 * Loads a photo completely into memory in one call; a failed open becomes an AppError holding the
 * path and Qt's reason.
 */
#include "modules/kho/repository/PhotoFile.h"

#include "platform/errors/AppError.h"

#include <QFile>

namespace app::kho {

QByteArray readPhotoFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::AppError(QStringLiteral("Không đọc được ảnh ") + path + QStringLiteral(": ") +
                                 file.errorString());
    return file.readAll();
}

} // namespace app::kho
