/*
 * Reads client JSON twice: LimitCheck first walks the bytes as parser events, keeping just one
 * counter per open container, and the document is built only if that walk succeeds. A handler
 * returning false stops the walk, with the reason left in fault.
 */
#include "http/BoundedJson.h"

#include <vector>
#include "http/InputLimits.h"

namespace backend::http {

namespace {

// A SAX pass that only counts: nesting depth and the members of each open object. It stops at the first
// limit passed or syntax error.
class LimitCheck : public nlohmann::json_sax<Json> {
public:
    explicit LimitCheck(const InputLimits &limits) : m_limits(limits) {}

    std::string fault;
    bool tooComplex = false;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t &) override { return true; }
    bool string(string_t &) override { return true; }
    bool binary(binary_t &) override { return true; }
    bool start_object(std::size_t) override { return open(0); }
    // Keys belong to the innermost open container, which is the last counter. Repeated names count
    // each time, so {"a":1,"a":2} has two members here.
    bool key(string_t &) override {
        if (++m_members.back() <= m_limits.maxObjectMembers) return true;
        return refuse("an object has more than " + std::to_string(m_limits.maxObjectMembers) + " members");
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(-1); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &ex) override {
        fault = ex.what();
        return false;
    }

private:
    // Tested before the push, so exactly maxDepth containers may be open: with a limit of 64 the
    // 65th is refused. A bare number or string opens none.
    bool open(int members) {
        if (int(m_members.size()) >= m_limits.maxDepth)
            return refuse("nested deeper than " + std::to_string(m_limits.maxDepth) + " levels");
        m_members.push_back(members);
        return true;
    }
    bool close() {
        m_members.pop_back();
        return true;
    }
    // tooComplex separates a passed limit from a syntax error, which sets only fault;
    // parseBoundedJson() picks the exception type by it.
    bool refuse(std::string why) {
        fault = std::move(why);
        tooComplex = true;
        return false;
    }

    const InputLimits &m_limits;
    std::vector<int> m_members; // per open container: members so far (objects), -1 (arrays)
};

} // namespace

Json parseBoundedJson(const QByteArray &bytes) {
    const char *begin = bytes.constData();
    const char *end = begin + bytes.size();
    LimitCheck check(inputLimits());
    if (!Json::sax_parse(begin, end, &check)) {
        if (check.tooComplex) throw JsonLimitError(check.fault);
        throw std::runtime_error(check.fault);
    }
    // Parses the same bytes that were checked, so the limits hold for the result too.
    return Json::parse(begin, end);
}

} // namespace backend::http
