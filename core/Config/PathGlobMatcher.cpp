#include "Config/PathGlobMatcher.h"

namespace lanternmoth {

namespace {

/// The byte length of the character starting at `at`: a whole UTF-8 sequence when one is
/// there, else the single byte, so that any bytes can be matched.
std::size_t charLength(std::string_view text, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 0;
    if (length <= 1 || at + length > text.size())
        return 1;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80)
            return 1;
    return length;
}

std::string collapseDoubleStars(std::string_view pattern) {
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        out.push_back(pattern[i]);
        if (pattern.compare(i, 2, "**") == 0)
            ++i;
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
            while (p < pattern.size() && pattern[p] == '*')
                ++p;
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
        if (resumePattern == kNone)
            return false;
        resumeText += charLength(text, resumeText);
        t = resumeText;
        p = resumePattern;
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

/// Patterns of plain ASCII and stars (the usual "**/dist/**") match by finding their literal
/// pieces in order, which skips the character-by-character retries. ASCII bytes are always
/// whole characters, so this agrees with likeMatch.
bool isStarsAndAscii(std::string_view pattern) {
    for (unsigned char c : pattern)
        if (c >= 0x80 || c == '?')
            return false;
    return true;
}

bool piecesMatch(std::string_view pattern, std::string_view text) {
    std::size_t star = pattern.find('*');
    if (star == std::string_view::npos)
        return pattern == text;
    // The piece before the first star is a prefix, the piece after the last star a suffix.
    std::string_view head = pattern.substr(0, star);
    std::size_t lastStar = pattern.rfind('*');
    std::string_view tail = pattern.substr(lastStar + 1);
    if (head.size() + tail.size() > text.size() || !text.starts_with(head) || !text.ends_with(tail))
        return false;
    std::string_view middle = text.substr(head.size(), text.size() - head.size() - tail.size());
    std::size_t at = 0;
    for (std::size_t p = star + 1; p <= lastStar;) {
        std::size_t next = pattern.find('*', p);
        std::string_view piece = pattern.substr(p, next - p);
        if (!piece.empty()) {
            at = middle.find(piece, at);
            if (at == std::string_view::npos)
                return false;
            at += piece.size();
        }
        p = next + 1;
    }
    return true;
}

} // namespace

PathGlobMatcher::PathGlobMatcher(const std::vector<std::string>& patterns) {
    predicates_.reserve(patterns.size());
    for (const auto& pattern : patterns) {
        std::string collapsed = collapseDoubleStars(pattern);
        bool plain = isStarsAndAscii(collapsed);
        predicates_.push_back({std::move(collapsed), plain});
    }
}

bool PathGlobMatcher::matches(std::string_view path) const {
    std::size_t first = path.find_first_not_of('/');
    if (first == std::string_view::npos)
        path = {};
    else
        path = path.substr(first, path.find_last_not_of('/') - first + 1);
    for (const auto& predicate : predicates_)
        if (predicate.starsAndAscii ? piecesMatch(predicate.pattern, path) : likeMatch(predicate.pattern, path))
            return true;
    return false;
}

} // namespace lanternmoth
