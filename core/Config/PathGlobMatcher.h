#pragma once
// Exclude patterns matched against project-relative paths.

#include <string>
#include <string_view>
#include <vector>

namespace lanternmoth {

/// "**" is read as "*"; "*" matches any run of characters, "/" included; "?" matches one
/// character; everything else matches itself, case-sensitively. A pattern must match the
/// whole path, after leading and trailing "/" are removed.
class PathGlobMatcher {
public:
    explicit PathGlobMatcher(const std::vector<std::string>& patterns);
    bool matches(std::string_view path) const;

private:
    std::vector<std::string> predicates_;
};

} // namespace lanternmoth
