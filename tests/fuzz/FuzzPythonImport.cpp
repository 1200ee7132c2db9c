// Python import statements as the plugin hands their text over. Whatever the text, comments,
// line breaks and continuation backslashes never end up in a name, the parentheses of the
// "from" form neither, and every entry binds a name.

#include "FuzzCheck.h"

#include "Resolution/PythonImportResolution.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace lanternmoth;

namespace {

bool lacks(std::string_view text, std::string_view forbidden) { return text.find_first_of(forbidden) == text.npos; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view statement(reinterpret_cast<const char*>(data), size);
    constexpr std::string_view kNeverInNames("#\\\n\r");
    for (const ImportEntry& entry : parsePythonImportStatement(statement)) {
        fuzz::check(!entry.localName.empty(), "every entry binds a name");
        fuzz::check(lacks(entry.localName, kNeverInNames) && lacks(entry.moduleSpec, kNeverInNames),
                    "comments and line continuations are not part of names");
        if (!entry.preferSubmodule) continue;
        fuzz::check(entry.submoduleName && lacks(*entry.submoduleName, kNeverInNames),
                    "the from form names what it imports, without comments or continuations");
        fuzz::check(lacks(entry.localName, "()") && lacks(*entry.submoduleName, "()"),
                    "the parentheses of the from form are not part of names");
    }
    return 0;
}
