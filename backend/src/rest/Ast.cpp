/*
 * An alias wins over the field's output name or the relation.
 */
#include "rest/Ast.h"

namespace backend::rest {

std::string SelectItem::key() const {
    if (!alias.empty()) return alias;
    if (kind == Kind::Column) return field.outputName();
    return relation;
}

} // namespace backend::rest
