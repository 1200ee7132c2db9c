// The per-project configuration file: any bytes either count as no configuration or decode to
// a configuration that reads back unchanged.

#include "FuzzCheck.h"

#include "Config/LanternmothConfig.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace lanternmoth;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LanternmothConfig config;
    try {
        config = decodeConfig(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const DecodeError&) {
        return 0;
    }
    fuzz::check(decodeConfig(toJson(config).dump()) == config,
                "a decoded configuration reads back as itself");
    return 0;
}
