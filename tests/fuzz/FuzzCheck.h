#pragma once
// What the fuzz targets share: a check that turns a broken property into a finding, and the
// strict JSON test that other readers are held against.

#include "Support/JsonFields.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace lanternmoth::fuzz {

/// libFuzzer records an abort as a crash and saves the input that caused it.
inline void check(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
}

/// Whether the general reader takes the bytes for one JSON document.
inline bool isStrictJson(std::string_view bytes) {
    try {
        json_fields::parse(bytes);
        return true;
    } catch (const DecodeError&) {
        return false;
    }
}

} // namespace lanternmoth::fuzz
