// Project-model JSON, as a baseline snapshot is loaded: any bytes either fail with a DecodeError
// or decode to a model that survives being written and read back unchanged.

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
    ProjectIR model;
    try {
        model = decodeProjectIR(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const DecodeError&) {
        return 0;
    }
    ProjectIR again = decodeProjectIR(toJson(model).dump());
    fuzz::check(sameModel(model, again), "a decoded model reads back as itself");
    return 0;
}
