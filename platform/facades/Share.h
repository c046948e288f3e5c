#pragma once
// Shares exported files or text. On this desktop a save-as dialog (a folder dialog for several files)
// stands in for the share sheet.
//
// Channel velico/share:
//   shareFiles {paths: [string], mimeTypes?: [string], text?, subject?} → {status: "success" | "dismissed"}
//   shareText  {text, subject?}                                         → {status: …}
// A missing file is a ChannelError.
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

namespace platform {

enum class ShareResult { Success, Dismissed };

class Share {
public:
    static QCoro::Task<ShareResult> shareFiles(QStringList paths, QString text = {}, QString subject = {},
                                               QStringList mimeTypes = {});
    static QCoro::Task<ShareResult> shareText(QString text, QString subject = {});
};

} // namespace platform
