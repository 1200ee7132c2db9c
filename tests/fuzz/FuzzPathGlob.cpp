// Exclude-pattern matching, pattern and path taken from one input (split at the first NUL).
// Besides not crashing, the matcher must agree with a plain dynamic-programming matcher of the
// same rules on every input small enough for that one to be quick.

#include "FuzzCheck.h"

#include "Config/PathGlobMatcher.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace lanternmoth;

namespace {

/// The characters of a text: each well-formed UTF-8 lead-and-continuation sequence is one,
/// any other byte is one on its own.
std::vector<std::string_view> characters(std::string_view text) {
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 && lead < 0xF0 ? 3 : lead >= 0xC0 && lead < 0xE0 ? 2 : 1;
        if (i + length > text.size()) length = 1;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) length = 1;
        out.push_back(text.substr(i, length));
        i += length;
    }
    return out;
}

std::string_view withoutOuterSlashes(std::string_view path) {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    return path;
}

/// matches[i][j]: the first i pattern characters match the first j path characters.
bool referenceMatch(std::string_view pattern, std::string_view path) {
    const auto p = characters(pattern);
    const auto t = characters(withoutOuterSlashes(path));
    std::vector<std::vector<bool>> matches(p.size() + 1, std::vector<bool>(t.size() + 1, false));
    matches[0][0] = true;
    for (std::size_t i = 1; i <= p.size(); ++i) {
        for (std::size_t j = 0; j <= t.size(); ++j) {
            if (p[i - 1] == "*") matches[i][j] = matches[i - 1][j] || (j > 0 && matches[i][j - 1]);
            else if (j > 0 && (p[i - 1] == "?" || p[i - 1] == t[j - 1])) matches[i][j] = matches[i - 1][j - 1];
        }
    }
    return matches[p.size()][t.size()];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string pattern(input.substr(0, split));
    const std::string_view path = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

    const bool matched = PathGlobMatcher({pattern}).matches(path);
    if (pattern.size() * path.size() <= 64 * 1024)
        fuzz::check(matched == referenceMatch(pattern, path), "the matcher agrees with the reference matcher");
    return 0;
}
