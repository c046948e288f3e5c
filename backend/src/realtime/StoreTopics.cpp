/*
 * Finds UUIDs in free text such as a topic name by testing every position for the 8-4-4-4-12 hex
 * pattern, so a known prefix or separator isn't needed.
 */
#include "realtime/StoreTopics.h"

#include <algorithm>
#include <cctype>

namespace backend::realtime {

namespace {

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

bool uuidAt(const std::string &s, size_t pos) {
    static constexpr int groups[] = {8, 4, 4, 4, 12};
    size_t i = pos;
    for (int g = 0; g < 5; ++g) {
        if (g > 0) {
            if (i >= s.size() || s[i] != '-') return false;
            ++i;
        }
        // The bounds test comes before each read, so a text ending mid-group returns false.
        for (int k = 0; k < groups[g]; ++k, ++i)
            if (i >= s.size() || !isHex(s[i])) return false;
    }
    // Not part of a longer run of hex digits.
    return (pos == 0 || !isHex(s[pos - 1])) && (i == s.size() || !isHex(s[i]));
}

} // namespace

std::vector<std::string> uuidsIn(const std::string &text) {
    std::vector<std::string> out;
    for (size_t i = 0; i + 36 <= text.size(); ++i) {
        if (!uuidAt(text, i)) continue;
        std::string id = text.substr(i, 36);
        std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
        // With the loop's own ++i this resumes 36 characters on, just past the match.
        i += 35;
    }
    return out;
}

} // namespace backend::realtime
