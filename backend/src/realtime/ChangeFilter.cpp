/*
 * Reads the text of a row filter into conditions and supplies the SQL operator and array literal
 * that statements are built from. parseFilter runs one Parser over the text, which moves a single
 * position forward through a column, an operator and then a value or an `in` list until the text
 * is used up. The first mistake throws FilterError, so a caller gets the whole list or nothing.
 * Column names are only cut out here, not checked against a table.
 */
#include "realtime/ChangeFilter.h"

#include <cctype>

namespace backend::realtime {

namespace {

bool isOperator(const std::string &op) {
    return op == "eq" || op == "neq" || op == "lt" || op == "lte" || op == "gt" || op == "gte" || op == "in";
}

bool identStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool identChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Does `text` at `pos` start another condition ("name=op.")?
bool startsCondition(const std::string &text, size_t pos) {
    // In `a=eq.1,2,b=eq.3` the first comma is followed by `2`, so it stays in the value `1,2`; the
    // second is followed by `b=eq.` and ends it.
    if (pos >= text.size() || !identStart(text[pos])) return false;
    size_t i = pos;
    while (i < text.size() && identChar(text[i])) ++i;
    if (i >= text.size() || text[i] != '=') return false;
    const size_t dot = text.find('.', i + 1);
    return dot != std::string::npos && isOperator(text.substr(i + 1, dot - i - 1));
}

class Parser {
public:
    explicit Parser(const std::string &text) : m_text(text) {}

    std::vector<FilterCondition> parse() {
        std::vector<FilterCondition> out;
        if (m_text.empty()) return out;
        while (true) {
            out.push_back(condition());
            if (m_pos == m_text.size()) break;
            expect(',');
        }
        return out;
    }

private:
    FilterCondition condition() {
        FilterCondition c;
        const size_t eq = m_text.find('=', m_pos);
        if (eq == std::string::npos || eq == m_pos) fail("expected `column=operator.value`");
        c.column = m_text.substr(m_pos, eq - m_pos);
        // The first dot ends the operator, so later ones belong to the value: `price=gte.1.5`
        // gives `gte` and `1.5`.
        const size_t dot = m_text.find('.', eq + 1);
        if (dot == std::string::npos) fail("expected `operator.value` after `" + c.column + "=`");
        c.op = m_text.substr(eq + 1, dot - eq - 1);
        if (!isOperator(c.op)) fail("unsupported operator `" + c.op + "`");
        m_pos = dot + 1;
        if (c.op == "in")
            c.values = list();
        else
            c.values.push_back(scalar());
        return c;
    }

    // A quoted value counts only when the text ends or a new condition starts right after it; `"a"
    // b` is rewound and read as a bare value, quotes included. A leading quote that is never
    // closed still fails.
    std::string scalar() {
        if (peek() == '"') {
            const size_t start = m_pos;
            std::string v = quoted();
            if (m_pos == m_text.size() || (m_text[m_pos] == ',' && startsCondition(m_text, m_pos + 1))) return v;
            m_pos = start; // a quote inside a bare value
        }
        size_t end = m_pos;
        while (end < m_text.size() && !(m_text[end] == ',' && startsCondition(m_text, end + 1))) ++end;
        std::string v = m_text.substr(m_pos, end - m_pos);
        m_pos = end;
        return v;
    }

    // `()` gives no values, and `(1,)` gives `1` and an empty string. A bare value stops at the
    // first comma or closing parenthesis, so one that contains either must be quoted.
    std::vector<std::string> list() {
        std::vector<std::string> values;
        expect('(');
        if (peek() == ')') {
            ++m_pos;
            return values;
        }
        while (true) {
            if (peek() == '"') {
                values.push_back(quoted());
            } else {
                size_t end = m_pos;
                while (end < m_text.size() && m_text[end] != ',' && m_text[end] != ')') ++end;
                values.push_back(m_text.substr(m_pos, end - m_pos));
                m_pos = end;
            }
            if (values.size() > kMaxInValues)
                fail("`in` takes at most " + std::to_string(kMaxInValues) + " values");
            if (peek() == ')') {
                ++m_pos;
                return values;
            }
            expect(',');
        }
    }

    std::string quoted() {
        expect('"');
        std::string v;
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos++];
            if (c == '"') return v;
            if (c == '\\') {
                // A backslash as the last character has nothing to escape and ends in the error
                // below.
                if (m_pos >= m_text.size()) break;
                v += m_text[m_pos++];
            } else {
                v += c;
            }
        }
        fail("unterminated quoted value");
    }

    char peek() const { return m_pos < m_text.size() ? m_text[m_pos] : '\0'; }

    void expect(char c) {
        if (peek() != c) fail(std::string("expected `") + c + "` at position " + std::to_string(m_pos + 1));
        ++m_pos;
    }

    [[noreturn]] void fail(const std::string &why) const { throw FilterError(why + " in `" + m_text + "`"); }

    // Held by reference, so the text must outlive the parser.
    const std::string &m_text;
    size_t m_pos = 0;
};

} // namespace

std::vector<FilterCondition> parseFilter(const std::string &text) { return Parser(text).parse(); }

const char *sqlOperator(const std::string &op) {
    if (op == "neq") return "<>";
    if (op == "lt") return "<";
    if (op == "lte") return "<=";
    if (op == "gt") return ">";
    if (op == "gte") return ">=";
    return "=";
}

// Quoting each element keeps commas, braces, empty strings and the word NULL as plain text. No
// values give `{}`, and `= ANY` of that matches no row.
std::string arrayLiteral(const std::vector<std::string> &values) {
    std::string out = "{";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) out += ',';
        out += '"';
        for (char c : values[i]) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    out += '}';
    return out;
}

} // namespace backend::realtime
