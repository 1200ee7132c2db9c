// tsconfig.json loading: comment and trailing-comma stripping, the JSON parse, the "paths"
// member, and path mapping of bare specifiers through what was loaded, over a small project.
// Stripping must leave strict JSON (which has neither) exactly as it was.

#include "FuzzCheck.h"

#include "Resolution/TSConfigResolver.h"
#include "support/TempDir.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace lanternmoth;

namespace {

/// A project with something for mapped specifiers to find.
const testing::TempDir& project() {
    static const testing::TempDir root;
    static const bool populated = [] {
        testing::writeFile(root / "src/lib/api.ts", "");
        testing::writeFile(root / "src/ui/index.tsx", "");
        testing::writeFile(root / "vendor/x.js", "");
        return true;
    }();
    (void)populated;
    return root;
}

/// Specifiers that each key of the mapping applies to, plus a few fixed ones.
std::vector<std::string> specifiersFor(const TSConfigResolver& resolver) {
    std::vector<std::string> specifiers{"src/lib/api", "@/lib/api", "vendor/x.js", "", "*"};
    for (const auto& [key, targets] : resolver.config.paths) {
        specifiers.push_back(key);
        std::string filled = key;
        if (std::size_t star = filled.find('*'); star != std::string::npos) filled.replace(star, 1, "lib/api");
        specifiers.push_back(filled);
    }
    return specifiers;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (fuzz::isStrictJson(text)) fuzz::check(sanitizeJSON5ish(text) == text, "strict JSON is left as it is");

    testing::writeFile(project() / "tsconfig.json", text);
    std::optional<TSConfigResolver> resolver = TSConfigResolver::loadIfPresent(project().path());
    if (!resolver) return 0;
    for (const std::string& specifier : specifiersFor(*resolver)) resolver->resolveNonRelative(specifier);
    return 0;
}
