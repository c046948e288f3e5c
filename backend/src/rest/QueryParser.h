#pragma once
// Parsers for the REST query grammar: select lists, filter operators, and/or trees, order lists, column lists
// and dotted parameter keys. Each throws ApiError 400 PGRST100 naming what failed to parse.
#include <string>
#include <vector>
#include "rest/Ast.h"

namespace backend::rest {

std::vector<SelectItem> parseSelect(const std::string &text);
// A top-level filter value such as "eq.5", "not.in.(a,\"b,c\")", "like(any).{A*,B*}". The value after the
// operator is taken literally (commas, parentheses and quotes included).
OpExpr parseFilterValue(const std::string &text);
// The value of an or/and parameter: "(a.eq.1,b.is.null,and(c.gt.0,d.lt.9))".
LogicTree parseLogic(const std::string &text, bool isAnd, bool negated);
std::vector<OrderTerm> parseOrder(const std::string &text);
Field parseField(const std::string &text);
// "a,b" or "\"a\",\"b\"" (columns, on_conflict).
std::vector<std::string> parseColumnList(const std::string &text, const char *paramName);

// A parameter key split at the dots outside double quotes: "items.status" → {"items", "status"}.
std::vector<std::string> splitKey(const std::string &key);

} // namespace backend::rest
