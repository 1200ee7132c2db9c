#pragma once
// A cache record written straight to text: exactly the bytes of toJson(record).dump() (compact,
// members sorted, the same escapes), without building the JSON value first. Writing records
// was a tenth of a cold scan.

#include "Cache/CachedFileResult.h"

#include <optional>
#include <string>

namespace lanternmoth {

/// Nothing when a text of the record is not valid UTF-8, where the JSON library refuses too.
std::optional<std::string> encodeCachedFileResult(const CachedFileResult& record);

} // namespace lanternmoth
