#pragma once
// Text in its composed form (NFC): a letter typed as a base letter followed by combining marks (some keyboards,
// pasted text) becomes the one precomposed letter, so a name is the same name however its accents were typed.
#include "velico/Json.h"

#include <QString>
#include <string>

namespace velico {

// The text composed; text that is composed already comes back as it is.
QString composedText(const QString &text);
// The same for UTF-8 text.
std::string composedUtf8(const std::string &text);
// Every string value inside `value` composed (object keys, numbers and binary values unchanged).
Json composedJson(Json value);

} // namespace velico
