#pragma once
// JSON from clients, parsed only after a pass that builds nothing has checked it against the input limits:
// nesting at most InputLimits::maxDepth, objects of at most maxObjectMembers members. Nothing deeper is ever
// built, copied or serialised, so no recursion depth is in the client's hands.
#include <QByteArray>
#include <stdexcept>
#include <velico/Json.h>

namespace backend::http {

// A limit was passed; what() names it ("nested deeper than 64 levels", …).
class JsonLimitError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws JsonLimitError for JSON beyond the limits and std::runtime_error for text that is not JSON.
Json parseBoundedJson(const QByteArray &bytes);

} // namespace backend::http
