#pragma once
// The parsed JSON value that record decoders read. Declared here only: the parser's header is
// large, so just the files that decode include it, through JsonReading.h.

namespace simdjson::dom {
class element;
} // namespace simdjson::dom

namespace lanternmoth {

using JsonElement = simdjson::dom::element;

} // namespace lanternmoth
