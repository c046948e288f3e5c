#pragma once
// Row filters of postgres_changes subscriptions: `column=op.value`, several joined by commas (all must hold).
// Operators eq, neq, lt, lte, gt, gte and in (`col=in.(a,b,c)`, at most 100 values). Values may be written in
// double quotes with backslash escapes; a bare value runs to the end or to a comma that starts the next filter.
#include <stdexcept>
#include <string>
#include <vector>

namespace backend::realtime {

struct FilterCondition {
    std::string column;
    std::string op;                  // eq, neq, lt, lte, gt, gte, in
    std::vector<std::string> values; // one value, or the list of `in`
    bool operator==(const FilterCondition &) const = default;
};

class FilterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr size_t kMaxInValues = 100;

// Parses a filter; an empty text is no condition. Throws FilterError.
std::vector<FilterCondition> parseFilter(const std::string &text);

// The SQL comparison operator of a filter operator ("=" for eq and in).
const char *sqlOperator(const std::string &op);

// A PostgreSQL array literal of the values ({"a","b\"c"}), for `= ANY ($n)`.
std::string arrayLiteral(const std::vector<std::string> &values);

} // namespace backend::realtime
