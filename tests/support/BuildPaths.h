#pragma once
// Folders of the build the test program runs from (programs lie in <build>/bin), found at run time so that no
// compile command carries the build folder (a second build folder then hits the compiler cache).
#include <QCoreApplication>
#include <QDir>
#include <QString>

namespace testsupport {

inline QString binDir() { return QCoreApplication::applicationDirPath(); }
inline QString buildDir() { return QDir(binDir() + QStringLiteral("/..")).absolutePath(); }

} // namespace testsupport
