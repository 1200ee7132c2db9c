#pragma once
// What the fuzz targets share: a check that turns a broken property into a finding.

#include <cstdio>
#include <cstdlib>

namespace lanternmoth::fuzz {

/// libFuzzer records an abort as a crash and saves the input that caused it.
inline void check(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
}

} // namespace lanternmoth::fuzz
