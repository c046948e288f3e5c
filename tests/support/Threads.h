#pragma once
// The threads of this process, by the names the system lists them under.
#include <QString>

namespace testsupport {

// The toolkit's name of an HTTP stack's thread (one per QNetworkAccessManager, as the system shortens it).
inline const QString kHttpThreadName = QStringLiteral("QNetworkAccessM");

// How many threads run under names starting with `prefix`.
int threadsNamed(const QString &prefix);
// The same once those ending have ended (a thread told to stop is listed for a moment after it said so): waits
// until none is left, at most ten seconds.
int threadsNamedLeft(const QString &prefix);

} // namespace testsupport
