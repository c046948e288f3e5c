#pragma once
// Hands a finished PDF file to a queue of the printing system (CUPS) and reads its answer: a job counts as sent only
// once the scheduler took it and gave it a number. A queue that holds its jobs (stopped) still takes them; one that
// refuses them (not accepting), or a scheduler that cannot be reached, is an error naming the printer and the
// printing system's own reason.
//
//   const int job = submitPdfFile(QStringLiteral("Quay"), path, QStringLiteral("hoa_don_HD-1"), {{"media", "A5"}});
#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

namespace hostplugins {

using QueueOptions = QList<std::pair<QByteArray, QByteArray>>;

// `printer` may name an instance ("queue/instance"): the job goes to its queue. Returns the job's number; throws
// engine::ChannelError(kFailed) when the job was not taken.
int submitPdfFile(const QString &printer, const QString &path, const QString &title, const QueueOptions &options);

} // namespace hostplugins
