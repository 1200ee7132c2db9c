#pragma once
// Exclude patterns matched against project-relative paths.

#include <string>
#include <string_view>
#include <vector>

namespace lanternmoth {

/// "**" is read as "*"; "*" matches any run of characters, "/" included; "?" matches one
/// character (one UTF-8 code point; a stray byte outside any sequence counts as one character);
/// everything else, a backslash included, matches itself, case-sensitively. A pattern must
/// match the whole path, after leading and trailing "/" are removed. Every text is a valid
/// pattern, and matching takes time proportional to at most pattern length times path length.
class PathGlobMatcher {
public:
    explicit PathGlobMatcher(const std::vector<std::string>& patterns);
    bool matches(std::string_view path) const;

private:
    struct Predicate {
        /// The pattern with "**" collapsed.
        std::string pattern;
        /// Only ASCII and stars: matched piece by piece.
        bool starsAndAscii;
    };
    /// In the order given.
    std::vector<Predicate> predicates_;
};

} // namespace lanternmoth
