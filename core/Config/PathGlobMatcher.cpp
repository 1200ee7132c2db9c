#include "Config/PathGlobMatcher.h"

namespace lanternmoth {

namespace {

/// The byte length of the character starting at `at`: a whole UTF-8 sequence when one is
/// there, else the single byte, so that any bytes can be matched.
std::size_t charLength(std::string_view text, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length <= 1 || at + length > text.size()) return 1;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80) return 1;
    return length;
}

std::string collapseDoubleStars(std::string_view pattern) {
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        out.push_back(pattern[i]);
        if (pattern.compare(i, 2, "**") == 0) ++i;
    }
    return out;
}

/// Greedy wildcard matching: on a mismatch, the most recent "*" takes one more character and
/// matching resumes after it. Earlier stars never need to be revisited, so this is linear in
/// the path for each position of the last star.
bool likeMatch(std::string_view pattern, std::string_view text) {
    constexpr std::size_t kNone = std::string_view::npos;
    std::size_t p = 0, t = 0;
    std::size_t resumePattern = kNone, resumeText = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            while (p < pattern.size() && pattern[p] == '*') ++p;
            resumePattern = p;
            resumeText = t;
            continue;
        }
        if (p < pattern.size()) {
            std::size_t textChar = charLength(text, t);
            if (pattern[p] == '?') {
                ++p;
                t += textChar;
                continue;
            }
            std::size_t patternChar = charLength(pattern, p);
            if (patternChar == textChar && pattern.compare(p, patternChar, text, t, textChar) == 0) {
                p += patternChar;
                t += textChar;
                continue;
            }
        }
        if (resumePattern == kNone) return false;
        resumeText += charLength(text, resumeText);
        t = resumeText;
        p = resumePattern;
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

} // namespace

PathGlobMatcher::PathGlobMatcher(const std::vector<std::string>& patterns) {
    predicates_.reserve(patterns.size());
    for (const auto& pattern : patterns) predicates_.push_back(collapseDoubleStars(pattern));
}

bool PathGlobMatcher::matches(std::string_view path) const {
    std::size_t first = path.find_first_not_of('/');
    if (first == std::string_view::npos) path = {};
    else path = path.substr(first, path.find_last_not_of('/') - first + 1);
    for (const auto& predicate : predicates_)
        if (likeMatch(predicate, path)) return true;
    return false;
}

} // namespace lanternmoth
