#pragma once
// Where the source tree is, for tests that read its files (migrations, golden files).
#include <QString>

namespace testsupport {

QString sourceDir();

} // namespace testsupport
