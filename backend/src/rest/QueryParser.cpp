/*
 * Parses the text of query parameters into select lists, filters, logic trees, order terms and
 * column lists by recursive descent. Each public function puts a Cursor over its text and runs the
 * shared helpers, which advance it and throw a 400 ApiError at the first character that does not
 * fit. Only syntax is judged here; whether a name exists in the schema is not.
 */
#include "rest/QueryParser.h"

#include <algorithm>
#include <cctype>
#include "http/ApiError.h"
#include "http/InputLimits.h"

namespace backend::rest {

using http::ApiError;

namespace {

const std::vector<std::string> kOperators = {"eq",  "neq", "gt",  "gte",  "lt",   "lte",        "like",  "ilike",
                                             "match", "imatch", "in", "is", "isdistinct", "cs", "cd", "ov",
                                             "sl",  "sr",  "nxr", "nxl",  "adj",  "fts",        "plfts", "phfts",
                                             "wfts"};

bool isOperator(const std::string &s) { return std::find(kOperators.begin(), kOperators.end(), s) != kOperators.end(); }
// Operators that may carry (any) or (all). The text search operators use the same parentheses for
// a language instead.
bool quantifiable(const std::string &op) {
    return op == "eq" || op == "neq" || op == "gt" || op == "gte" || op == "lt" || op == "lte" || op == "like" ||
           op == "ilike" || op == "match" || op == "imatch";
}
bool isFts(const std::string &op) { return op == "fts" || op == "plfts" || op == "phfts" || op == "wfts"; }

// A small cursor over the text with PostgREST-like error messages.
class Cursor {
public:
    // Keeps a reference to the text, not a copy, so the text must outlive the cursor; `what` names
    // the parameter in error messages.
    Cursor(const std::string &text, std::string what) : m_s(text), m_what(std::move(what)) {}

    bool atEnd() const { return m_i >= m_s.size(); }
    // Gives '\0' past the end, so comparisons need no bounds test. A real NUL byte looks the same,
    // which is why atEnd() is the test for the end.
    char peek(size_t ahead = 0) const { return m_i + ahead < m_s.size() ? m_s[m_i + ahead] : '\0'; }
    // Has no bounds test: call it after atEnd() is known to be false or peek() has matched a
    // character.
    char take() { return m_s[m_i++]; }
    size_t pos() const { return m_i; }
    void setPos(size_t p) { m_i = p; }
    bool startsWith(const char *lit) const { return m_s.compare(m_i, std::char_traits<char>::length(lit), lit) == 0; }
    // All or nothing: the cursor does not move unless the whole literal matches.
    bool accept(const char *lit) {
        if (!startsWith(lit)) return false;
        m_i += std::char_traits<char>::length(lit);
        return true;
    }
    void expect(char c, const char *expecting) {
        if (peek() != c || atEnd()) fail(expecting);
        ++m_i;
    }
    // Embeds and groups nest by recursion: their depth is bounded like JSON's.
    void enter() {
        // Each enter() needs its leave() on the normal path. After a throw the count no longer
        // matters, as the parse is abandoned.
        if (++m_depth <= http::inputLimits().maxDepth) return;
        throw ApiError::rest(400, "PGRST100", "\"failed to parse " + m_what + "\"",
                             "nested deeper than " + std::to_string(http::inputLimits().maxDepth) + " levels");
    }
    void leave() { --m_depth; }
    void skipSpaces() {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++m_i;
    }
    // Returns the remaining text without consuming it, so atEnd() stays false afterwards.
    std::string rest() const { return m_s.substr(std::min(m_i, m_s.size())); }

    // The reported column comes from the current position, so callers that have already consumed
    // the offending text step back before failing.
    [[noreturn]] void fail(const std::string &expecting) const {
        std::string unexpected = atEnd() ? "end of input" : std::string("\"") + m_s[m_i] + "\"";
        throw ApiError::rest(400, "PGRST100",
                             "\"failed to parse " + m_what + " (" + m_s + ")\" (line 1, column " +
                                 std::to_string(m_i + 1) + ")",
                             "unexpected " + unexpected + " expecting " + expecting);
    }

private:
    const std::string &m_s;
    std::string m_what;
    size_t m_i = 0;
    int m_depth = 0;
};

// Bytes from 0x80 up are accepted so that UTF-8 names pass through byte by byte. The cast is
// needed because isalnum is undefined for negative char values.
bool identChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || c == '$' || c == ' ' || u >= 0x80;
}

// "..." with \" and \\ escapes.
std::string quoted(Cursor &c) {
    c.expect('"', "'\"'");
    std::string out;
    for (;;) {
        if (c.atEnd()) c.fail("closing '\"'");
        char ch = c.take();
        // A backslash before any other character is kept as an ordinary one.
        if (ch == '\\' && (c.peek() == '"' || c.peek() == '\\')) {
            out.push_back(c.take());
            continue;
        }
        if (ch == '"') return out;
        out.push_back(ch);
    }
}

// A field name: quoted, or letters/digits/_/$/space with '-' allowed unless it starts "->".
std::string fieldName(Cursor &c) {
    // A quoted name is returned as it stands, with no trimming, so it can hold dots, commas or
    // outer spaces.
    if (c.peek() == '"') return quoted(c);
    std::string out;
    while (!c.atEnd()) {
        const char ch = c.peek();
        // Looks one character ahead to tell a hyphen from an arrow: in created-at->x the name is
        // created-at.
        if (identChar(ch) || (ch == '-' && c.peek(1) != '>')) {
            out.push_back(c.take());
            continue;
        }
        break;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    size_t lead = 0;
    while (lead < out.size() && out[lead] == ' ') ++lead;
    out.erase(0, lead);
    if (out.empty()) c.fail("field name");
    return out;
}

// Reads steps such as ->items->0->>name: a key, an array index and a key fetched as text. It
// returns an empty path when no arrow follows.
std::vector<JsonStep> jsonPath(Cursor &c) {
    std::vector<JsonStep> steps;
    while (c.startsWith("->")) {
        JsonStep s;
        c.accept("->");
        s.asText = c.accept(">");
        if (c.peek() == '"') {
            s.key = quoted(c);
        } else {
            std::string key;
            if (c.peek() == '-') key.push_back(c.take());
            while (!c.atEnd() && identChar(c.peek()) && c.peek() != ' ') key.push_back(c.take());
            if (key.empty() || key == "-") c.fail("json key");
            s.key = key;
            const size_t digitsFrom = key[0] == '-' ? 1 : 0;
            // An unquoted run of digits, with or without a leading minus, is an array index. A
            // quoted "0" does not pass through here and stays a key.
            s.isIndex = digitsFrom < key.size() &&
                        std::all_of(key.begin() + long(digitsFrom), key.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
            // An unquoted key may start with '-' just for a negative index such as -1.
            if (key[0] == '-' && !s.isIndex) c.fail("json key");
        }
        steps.push_back(std::move(s));
    }
    return steps;
}

Field field(Cursor &c) {
    Field f;
    f.name = fieldName(c);
    f.path = jsonPath(c);
    return f;
}

// Spaces are allowed for names like "double precision", and one "[]" may follow. The text is not
// yet a known type; Planner::castType looks it up.
std::string castType(Cursor &c) {
    std::string t;
    while (!c.atEnd() && (std::isalnum(static_cast<unsigned char>(c.peek())) || c.peek() == '_' || c.peek() == ' '))
        t.push_back(c.take());
    if (c.accept("[]")) t += "[]";
    while (!t.empty() && t.back() == ' ') t.pop_back();
    if (t.empty()) c.fail("cast type");
    return t;
}

std::vector<SelectItem> selectList(Cursor &c, bool nested);

// Accepts up to two marks after a relation in either order: addresses!billing_id!inner sets the
// hint and the join. A second word that is neither inner nor left is an error.
void embedParams(Cursor &c, SelectItem &item) {
    int n = 0;
    while (c.peek() == '!') {
        c.take();
        if (++n > 2) c.fail("'('");
        std::string p;
        while (!c.atEnd() && (identChar(c.peek()) || c.peek() == '-') && c.peek() != ' ') p.push_back(c.take());
        if (p.empty()) c.fail("embed hint");
        if (p == "inner")
            item.join = JoinKind::Inner;
        else if (p == "left")
            item.join = JoinKind::Left;
        else if (item.hint.empty())
            item.hint = p;
        else
            c.fail("'inner' or 'left'");
    }
}

// Reads one item by looking at what follows the name: ':' makes it an alias, '!' or '(' an embed,
// '.' an aggregate, and anything else leaves a column with optional path and cast.
SelectItem selectItem(Cursor &c) {
    SelectItem item;
    c.skipSpaces();
    if (c.accept("*")) {
        item.kind = SelectItem::Kind::Star;
        return item;
    }
    if (c.accept("...")) {
        item.kind = SelectItem::Kind::Spread;
        item.relation = fieldName(c);
        embedParams(c, item);
        c.expect('(', "'('");
        c.enter();
        item.children = selectList(c, true);
        c.leave();
        c.expect(')', "')'");
        return item;
    }
    std::string name = fieldName(c);
    // A single ':' ends an alias while '::' starts a cast, so total:amount::text has alias total,
    // column amount and cast text.
    if (c.peek() == ':' && c.peek(1) != ':') {
        c.take();
        item.alias = name;
        c.skipSpaces();
        name = fieldName(c);
    }
    // Must come before the embed test, which would take count() for a relation with an empty
    // select list.
    if (c.peek() == '(' && name == "count" && c.peek(1) == ')') {
        c.accept("()");
        item.kind = SelectItem::Kind::Aggregate;
        return item;
    }
    if (c.peek() == '!' || c.peek() == '(') {
        item.kind = SelectItem::Kind::Embed;
        item.relation = name;
        embedParams(c, item);
        c.expect('(', "'('");
        c.enter();
        item.children = selectList(c, true);
        c.leave();
        c.expect(')', "')'");
        return item;
    }
    item.kind = SelectItem::Kind::Column;
    item.field.name = name;
    item.field.path = jsonPath(c);
    if (c.peek() == '.') {
        // col.sum() and the other aggregates
        item.kind = SelectItem::Kind::Aggregate;
        while (!c.atEnd() && c.peek() != ',' && c.peek() != ')') c.take();
        // Takes the aggregate's own ')', where the loop stopped, so that the one closing a
        // surrounding embed is left for its caller.
        c.accept(")");
        return item;
    }
    if (c.accept("::")) item.cast = castType(c);
    c.skipSpaces();
    return item;
}

// A nested list ends before its ')' and leaves that to the caller, while a top-level one must
// reach the end of the text. An empty list is allowed, but a trailing comma is not, as another
// item has to follow it.
std::vector<SelectItem> selectList(Cursor &c, bool nested) {
    std::vector<SelectItem> items;
    c.skipSpaces();
    if (c.atEnd() || (nested && c.peek() == ')')) return items;
    for (;;) {
        items.push_back(selectItem(c));
        c.skipSpaces();
        if (c.peek() == ',' && !c.atEnd()) {
            c.take();
            continue;
        }
        break;
    }
    if (!nested && !c.atEnd()) c.fail("\",\" or end of input");
    return items;
}

// The in-list "(a,\"b,c\")".
std::vector<std::string> inList(Cursor &c) {
    std::vector<std::string> out;
    c.expect('(', "'('");
    c.skipSpaces();
    if (c.peek() == ')' && !c.atEnd()) {
        c.take();
        return out;
    }
    for (;;) {
        std::string el;
        // Remembered so that an element like "a"b, where text follows the closing quote, can be
        // read again as raw text with its quotes.
        const size_t start = c.pos();
        bool done = false;
        if (c.peek() == '"') {
            el = quoted(c);
            if (c.peek() == ',' || c.peek() == ')') done = true;
            else c.setPos(start); // not a quoted element after all: read it raw
        }
        if (!done) {
            el.clear();
            while (!c.atEnd() && c.peek() != ',' && c.peek() != ')') el.push_back(c.take());
        }
        // Empty elements are kept, so (1,) gives "1" and an empty string, whereas () gives no
        // elements.
        out.push_back(el);
        if (c.atEnd()) c.fail("\",\" or \")\"");
        if (c.take() == ')') return out;
    }
}

// op[(any|all)|(lang)] after an optional "not."; then '.'.
void operatorPart(Cursor &c, OpExpr &e) {
    if (c.accept("not.")) e.negated = true;
    std::string op;
    while (!c.atEnd() && std::isalpha(static_cast<unsigned char>(c.peek()))) op.push_back(c.take());
    if (!isOperator(op)) {
        // Steps back to the start of the word so that the error column points at the unknown
        // operator.
        c.setPos(c.pos() - op.size());
        c.fail("operator (eq, gt, ...)");
    }
    e.op = op;
    if (c.peek() == '(') {
        c.take();
        std::string mod;
        while (!c.atEnd() && c.peek() != ')') mod.push_back(c.take());
        c.expect(')', "')'");
        // The operator decides the meaning: eq(any) sets a quantifier, fts(english) a language.
        // Empty parentheses are refused for both.
        if ((mod == "any" || mod == "all") && quantifiable(op))
            e.quantifier = mod;
        else if (isFts(op) && !mod.empty())
            e.language = mod;
        else
            c.fail("\"any\" or \"all\"");
    }
    c.expect('.', "'.'");
}

// Stores the lowercased word, which the planner relies on when it compares the value with "null"
// and "not_null".
void checkIs(Cursor &c, OpExpr &e) {
    std::string v = e.value;
    std::transform(v.begin(), v.end(), v.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
    if (v != "null" && v != "not_null" && v != "true" && v != "false" && v != "unknown")
        c.fail("null or true or false or unknown");
    e.value = v;
}

// A value inside an or/and group: quoted, {…} raw, or up to the next ',' or ')'.
std::string groupValue(Cursor &c) {
    if (c.peek() == '"') {
        const size_t start = c.pos();
        std::string v = quoted(c);
        if (c.peek() == ',' || c.peek() == ')') return v;
        c.setPos(start);
    }
    std::string v;
    if (c.peek() == '{') {
        // Counting braces keeps the commas of an array such as {{1,2},{3,4}} inside the value. If
        // they never balance, the text runs out and logicGroup reports the missing ')'.
        int depth = 0;
        while (!c.atEnd()) {
            const char ch = c.take();
            v.push_back(ch);
            if (ch == '{') ++depth;
            if (ch == '}' && --depth == 0) break;
        }
        return v;
    }
    while (!c.atEnd() && c.peek() != ',' && c.peek() != ')') v.push_back(c.take());
    return v;
}

// Declared ahead because condition() and logicGroup() call each other.
LogicTree logicGroup(Cursor &c, bool isAnd, bool negated);

LogicTree condition(Cursor &c) {
    const size_t start = c.pos();
    const bool neg = c.accept("not.");
    if (c.startsWith("and(") || c.startsWith("or(")) {
        const bool andGroup = c.startsWith("and(");
        c.accept(andGroup ? "and" : "or");
        return logicGroup(c, andGroup, neg);
    }
    // A leading "not." negates groups alone. A single filter carries it after the field, as in
    // a.not.eq.1, so the cursor returns to the start and not.eq.5 is read as a filter on a column
    // named not.
    c.setPos(start);
    LogicTree leaf;
    leaf.isLeaf = true;
    leaf.filter.field = field(c);
    c.expect('.', "'.'");
    operatorPart(c, leaf.filter.expr);
    if (leaf.filter.expr.op == "in") {
        leaf.filter.expr.list = inList(c);
    } else {
        leaf.filter.expr.value = groupValue(c);
        if (leaf.filter.expr.op == "is") checkIs(c, leaf.filter.expr);
    }
    return leaf;
}

// Reads a group such as (a.eq.1,or(b.eq.2,c.eq.3)), with the cursor on the '('. At least one
// condition is required, as an empty group fails on the missing field name.
LogicTree logicGroup(Cursor &c, bool isAnd, bool negated) {
    LogicTree t;
    t.isLeaf = false;
    t.isAnd = isAnd;
    t.negated = negated;
    c.expect('(', "'('");
    c.enter();
    for (;;) {
        t.children.push_back(condition(c));
        if (c.atEnd()) c.fail("\",\" or \")\"");
        const char ch = c.take();
        if (ch == ')') break;
        if (ch != ',') {
            // The character was already taken, so the cursor goes back one for the error to point
            // at it.
            c.setPos(c.pos() - 1);
            c.fail("\",\" or \")\"");
        }
    }
    c.leave();
    return t;
}

} // namespace

std::vector<SelectItem> parseSelect(const std::string &text) {
    Cursor c(text, "select parameter");
    return selectList(c, false);
}

// Parses the value of a plain filter parameter. Outside in-lists everything after the operator's
// dot is the value, so eq.a,b compares with "a,b"; inside a logic group the comma would end it.
OpExpr parseFilterValue(const std::string &text) {
    Cursor c(text, "filter (" + text + ")");
    OpExpr e;
    operatorPart(c, e);
    if (e.op == "in") {
        e.list = inList(c);
        if (!c.atEnd()) c.fail("end of input");
        return e;
    }
    e.value = c.rest();
    if (e.op == "is") checkIs(c, e);
    return e;
}

// The text starts at the '(' because the caller supplies the kind of group and its negation
// separately.
LogicTree parseLogic(const std::string &text, bool isAnd, bool negated) {
    Cursor c(text, "logic tree");
    LogicTree t = logicGroup(c, isAnd, negated);
    if (!c.atEnd()) c.fail("end of input");
    return t;
}

// Reads terms such as price.desc.nullslast,name. Modifiers may come in any order, and a later one
// replaces an earlier one of the same kind.
std::vector<OrderTerm> parseOrder(const std::string &text) {
    Cursor c(text, "order");
    std::vector<OrderTerm> out;
    for (;;) {
        c.skipSpaces();
        OrderTerm t;
        t.field = field(c);
        // Ordering by a column of a relation, written rel(col), is refused here with its own
        // message.
        if (c.peek() == '(') c.fail("'.' or ','");
        while (c.peek() == '.') {
            c.take();
            if (c.accept("asc")) t.descending = false;
            else if (c.accept("desc")) t.descending = true;
            else if (c.accept("nullsfirst")) t.nulls = OrderTerm::Nulls::First;
            else if (c.accept("nullslast")) t.nulls = OrderTerm::Nulls::Last;
            else c.fail("\"asc\", \"desc\", \"nullsfirst\" or \"nullslast\"");
        }
        out.push_back(std::move(t));
        c.skipSpaces();
        if (c.atEnd()) break;
        c.expect(',', "\",\" or end of input");
    }
    return out;
}

// The whole text must be one field with its JSON path; leftover characters are an error.
Field parseField(const std::string &text) {
    Cursor c(text, "field");
    Field f = field(c);
    if (!c.atEnd()) c.fail("end of input");
    return f;
}

// Needs at least one name, so empty text or a trailing comma fails in fieldName. Repeated names
// are kept.
std::vector<std::string> parseColumnList(const std::string &text, const char *paramName) {
    Cursor c(text, std::string(paramName) + " parameter");
    std::vector<std::string> out;
    for (;;) {
        c.skipSpaces();
        out.push_back(fieldName(c));
        c.skipSpaces();
        if (c.atEnd()) break;
        c.expect(',', "\",\" or end of input");
    }
    return out;
}

// Splits at dots outside double quotes and leaves the quotes in the parts, so "a.b".c gives "a.b"
// with its quotes and c. There is at least one part, even for an empty key.
std::vector<std::string> splitKey(const std::string &key) {
    std::vector<std::string> parts;
    std::string cur;
    bool inQuotes = false;
    for (char ch : key) {
        if (ch == '"') inQuotes = !inQuotes;
        if (ch == '.' && !inQuotes) {
            parts.push_back(cur);
            cur.clear();
            continue;
        }
        cur.push_back(ch);
    }
    parts.push_back(cur);
    return parts;
}

} // namespace backend::rest
