#pragma once
// The Prefer header: several lines and comma-separated values; the first recognised value of each kind wins.
#include <QByteArray>
#include <QList>
#include <optional>
#include <string>

namespace backend::rest {

struct Preferences {
    enum class Return { Minimal, Representation, HeadersOnly };
    enum class Count { None, Exact, Planned, Estimated };
    enum class Resolution { None, MergeDuplicates, IgnoreDuplicates };
    enum class Missing { Null, Default };

    std::optional<Return> ret;
    Count count = Count::None;
    Resolution resolution = Resolution::None;
    Missing missing = Missing::Null;
    bool strict = false;
    std::vector<std::string> invalid; // values not understood (an error under handling=strict)

    // Throws ApiError 400 PGRST122 when handling=strict meets a value it does not know.
    static Preferences parse(const QList<QByteArray> &headerValues);
    // The values applied, for the Preference-Applied header.
    QByteArray applied(bool includeReturn) const;
};

} // namespace backend::rest
