/*
 * Reads the Prefer header into a Preferences value and writes back the part that took effect.
 * parse() goes through all lines and values first and decides about strict handling at the end;
 * applied() works from the resulting fields alone and keeps no trace of unknown values.
 */
#include "rest/Preferences.h"

#include "http/ApiError.h"

namespace backend::rest {

Preferences Preferences::parse(const QList<QByteArray> &headerValues) {
    Preferences p;
    // These flags are needed because some values equal the default: in "handling=lenient,
    // handling=strict" the first must hold, yet `strict` looks untouched after it. The optional
    // `ret` records this by itself.
    bool seenCount = false, seenResolution = false, seenMissing = false, seenHandling = false;
    for (const QByteArray &line : headerValues) {
        for (QByteArray v : line.split(',')) {
            v = v.trimmed();
            if (v.isEmpty()) continue;
            if (v == "return=minimal" || v == "return=representation" || v == "return=headers-only") {
                if (!p.ret)
                    p.ret = v == "return=minimal" ? Return::Minimal
                          : v == "return=representation" ? Return::Representation
                                                          : Return::HeadersOnly;
            } else if (v == "count=exact" || v == "count=planned" || v == "count=estimated") {
                if (!seenCount)
                    p.count = v == "count=exact" ? Count::Exact : v == "count=planned" ? Count::Planned : Count::Estimated;
                seenCount = true;
            } else if (v == "resolution=merge-duplicates" || v == "resolution=ignore-duplicates") {
                if (!seenResolution)
                    p.resolution = v == "resolution=merge-duplicates" ? Resolution::MergeDuplicates
                                                                      : Resolution::IgnoreDuplicates;
                seenResolution = true;
            } else if (v == "missing=default" || v == "missing=null") {
                if (!seenMissing) p.missing = v == "missing=default" ? Missing::Default : Missing::Null;
                seenMissing = true;
            } else if (v == "handling=strict" || v == "handling=lenient") {
                if (!seenHandling) p.strict = v == "handling=strict";
                seenHandling = true;
            } else if (v.startsWith("tx=") || v.startsWith("timezone=") || v.startsWith("max-affected=")) {
                // Known to the hosted service but not applied here.
            } else {
                // Matching is exact and case-sensitive, so "count=all" or "Return=minimal" lands
                // here too. Under lenient handling these values are just ignored.
                p.invalid.push_back(v.toStdString());
            }
        }
    }
    // Decided after the loop, so handling=strict also covers values that came before it, and the
    // error can name them all.
    if (p.strict && !p.invalid.empty()) {
        std::string list;
        for (const auto &s : p.invalid) list += (list.empty() ? "" : ", ") + s;
        throw http::ApiError::rest(400, "PGRST122", "Invalid preferences given with handling=strict",
                                   "Invalid preferences: " + list);
    }
    return p;
}

// includeReturn lets the caller leave the return preference out. Defaults such as missing=null and
// handling=lenient are not reported even if sent, and the result is empty when nothing applies.
QByteArray Preferences::applied(bool includeReturn) const {
    QList<QByteArray> out;
    if (includeReturn && ret)
        out << (*ret == Return::Minimal ? "return=minimal"
                : *ret == Return::Representation ? "return=representation" : "return=headers-only");
    if (count == Count::Exact) out << "count=exact";
    if (count == Count::Planned) out << "count=planned";
    if (count == Count::Estimated) out << "count=estimated";
    if (resolution == Resolution::MergeDuplicates) out << "resolution=merge-duplicates";
    if (resolution == Resolution::IgnoreDuplicates) out << "resolution=ignore-duplicates";
    if (missing == Missing::Default) out << "missing=default";
    if (strict) out << "handling=strict";
    return out.join(", ");
}

} // namespace backend::rest
