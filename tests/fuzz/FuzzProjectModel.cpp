// Project-model JSON, as a baseline snapshot is loaded: any bytes either fail with a DecodeError
// or are valid JSON that decodes to a model surviving being written and read back unchanged.

#include "FuzzCheck.h"

#include "ImpactGraph.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace lanternmoth;

namespace {

bool sameModel(const ProjectIR& a, const ProjectIR& b) {
    return a.projectId == b.projectId && a.lastScan == b.lastScan && a.symbols == b.symbols &&
           a.diagnostics == b.diagnostics;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ProjectIR model;
    try {
        model = decodeProjectIR(bytes);
    } catch (const DecodeError&) {
        return 0;
    }
    // The bulk reader and the general one must agree on what JSON is.
    fuzz::check(fuzz::isStrictJson(bytes), "only valid JSON decodes");
    ProjectIR again = decodeProjectIR(toJson(model).dump());
    fuzz::check(sameModel(model, again), "a decoded model reads back as itself");
    return 0;
}
