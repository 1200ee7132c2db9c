/*
 * Runs a table of pattern lists and paths through the matcher, building a new matcher for each
 * row. The rows pin that a pattern has to cover the whole path, that wildcards cross slashes, that
 * slashes at either end of the path do not count, and that letter case matters. One matching
 * pattern in a list is enough.
 */
#include "Config/PathGlobMatcher.h"

#include <gtest/gtest.h>

namespace lanternmoth {
namespace {

struct GlobCase {
    std::vector<std::string> patterns;
    std::string path;
    bool expected;
};

TEST(PathGlobMatcher, Cases) {
    // With this path a matcher that tried every way to split the letters between the stars would
    // take far too long to find that no b follows.
    const std::string many(3000, 'a');
    const std::vector<GlobCase> cases = {
        {{"**/dist/**"}, "src/dist/app.js", true},
        {{"**/dist/**"}, "dist/app.js", false},
        {{"**/*.test.ts"}, "src/a.test.ts", true},
        {{"**/*.test.ts"}, "a.test.ts", false},
        {{"**/node_modules/**"}, "web/node_modules/react/index.js", true},
        {{"**/node_modules/**"}, "node_modules/react/index.js", false},
        {{"**/node_modules/**"}, "web/node_modules", false},
        {{"*.py"}, "a/b/c.py", true},
        {{"*.py"}, "a/b/c.pyc", false},
        {{"a/b"}, "/a/b/", true},
        {{"a/b"}, "//a/b//", true},
        {{"a/b"}, "a/b/c", false},
        {{"b"}, "a/b", false},
        {{"***"}, "any/path/at/all", true},
        {{"***"}, "", true},
        {{"*"}, "/", true},
        {{""}, "", true},
        {{""}, "a", false},
        {{"**/Build/**"}, "a/build/x.js", false},
        {{"**/build/**"}, "a/build/x.js", true},
        {{"a?c"}, "a/c", true},
        {{"a?c"}, "ac", false},
        {{"?.js"}, "\xC3\xA9.js", true},   // one code point, two bytes
        {{"??.js"}, "\xC3\xA9.js", false},
        {{"?.js"}, "\xFF.js", true},       // a stray byte is one character
        {{"e*"}, "\xC3\xA9", false},        // diacritics compare exactly
        {{"\xC3\xA9*"}, "\xC3\xA9/x.ts", true},
        {{"*?"}, "\xE2\x82\xAC", true},
        {{"a\\*"}, "a\\zz", true},          // a backslash is an ordinary character
        {{"a\\*"}, "a*", false},
        {{"*.min.js"}, "lib/app.min.js", true},
        {{"*x*y*z"}, "xxyyzzq", false},
        {{"*a*a*a*a*a*a*a*a*b"}, many, false},
        {{"*a*a*a*a*a*a*a*a*"}, many, true},
        {{}, "anything", false},
        {{"x", "y*"}, "yz", true},
        {{"x", "y*"}, "z", false},
    };
    for (const auto& c : cases) {
        PathGlobMatcher matcher(c.patterns);
        // Shortens the 3000-letter path so that a failure message stays readable.
        std::string shown = c.path.size() > 40 ? c.path.substr(0, 40) + "…" : c.path;
        EXPECT_EQ(matcher.matches(c.path), c.expected) << "patterns[0]=" << (c.patterns.empty() ? "" : c.patterns[0])
                                                       << " path=" << shown;
    }
}

} // namespace
} // namespace lanternmoth
