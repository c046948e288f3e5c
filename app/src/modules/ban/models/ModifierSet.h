#pragma once
// Whether two `modifiers_json` texts (options and toppings of one item line) describe the same choice.
#include <QString>
#include <optional>

namespace app::ban {

// Two blank texts (null, or empty after trimming) are equal, a blank and a non-blank one are not. Two JSON lists
// are equal when they hold the same keys "type:id:qty" in any order (type "modifier" and qty 1 when missing;
// the qty as written, so 2 and 2.0 differ; an element that is not an object gives the empty key); names and
// prices do not count. Otherwise the trimmed texts are compared.
bool _areModifiersEqual(const std::optional<QString> &a, const std::optional<QString> &b);

} // namespace app::ban
