/*
 * Answers, for one level of a read plan, which columns it reads and whether its conditions test an
 * embed.
 */
#include "rest/Plan.h"

#include <algorithm>
#include <functional>

namespace backend::rest {

// Names keep first-seen order; a column both output and joined on appears once.
std::vector<std::string> ReadNode::referencedColumns() const {
    std::vector<std::string> out;
    auto add = [&out](const std::string &c) {
        if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    };
    for (const auto &o : outputs)
        if (o.kind == Output::Kind::Column) add(o.ref.column->name);
    for (const auto &e : embeds)
        for (const auto &c : e.rel.originColumns) add(c);
    return out;
}

// Descends into groups, so an embed test nested at any depth is found.
bool ReadNode::usesEmbedConditions() const {
    std::function<bool(const Condition &)> uses = [&](const Condition &c) {
        if (c.kind == Condition::Kind::EmbedNull) return true;
        return std::any_of(c.children.begin(), c.children.end(), uses);
    };
    return std::any_of(conditions.begin(), conditions.end(), uses);
}

} // namespace backend::rest
