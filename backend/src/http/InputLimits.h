#pragma once
// Bounds on what a client may send, checked before any recursive or costly work: JSON nesting and object width
// (bodies, frames, fields, tokens), the nesting of select/or/and/not groups, the URL, the header block and the
// select list. Set once at start-up (before requests are served); read from any thread.
#include <QtGlobal>

namespace backend::http {

struct InputLimits {
    int maxDepth = 64;                 // JSON nesting, and nesting of select embeds and or/and/not groups
    int maxObjectMembers = 1000;       // members of one JSON object (ordered objects insert in linear time)
    qint64 maxUrlBytes = 64 * 1024;    // path and query as sent; longer: 414
    qint64 maxHeaderBytes = 64 * 1024; // the header block (names and values); larger: 431
    int maxSelectColumns = 1000;       // output columns of one level of a select list; more: 400
};

const InputLimits &inputLimits();
void setInputLimits(const InputLimits &limits);

} // namespace backend::http
