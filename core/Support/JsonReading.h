#pragma once
// Strict readers over parsed JSON for the documents read in bulk: a warm scan decodes every
// cache record twice, and a baseline can hold hundreds of thousands of symbols.
//
// They follow the rules of the readers in JsonFields.h to the letter, so a document reads the
// same whichever reader meets it: a missing required member, null where a value is required, a
// value of the wrong type or a fraction where an integer belongs fails the whole document with
// a DecodeError that names the member; a repeated member name keeps its last value; unknown
// members are ignored.

#include "Support/JsonElement.h"
#include "Support/JsonFields.h"

#include <simdjson.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace lanternmoth::json_reading {

using JsonArray = simdjson::dom::array;
/// A member name and its value, both views into the parsed document.
using JsonMember = std::pair<std::string_view, JsonElement>;

/// The member `name` of `object`; throws when `object` is not an object or lacks the member
/// (null counts as missing).
JsonElement require(JsonElement object, const char* name);
/// The member when present and not null, else nothing. Throws when `object` is not an object.
std::optional<JsonElement> optional(JsonElement object, const char* name);

std::string_view asString(JsonElement value, const char* name);
std::int64_t asInteger(JsonElement value, const char* name);
double asNumber(JsonElement value, const char* name);
std::vector<std::string_view> asStringArray(JsonElement value, const char* name);
JsonArray asArray(JsonElement value, const char* name);
/// The members of an object used as a map, each name once with its last value, in no
/// particular order.
std::vector<JsonMember> asMap(JsonElement value, const char* name);

inline std::string_view requireString(JsonElement o, const char* n) { return asString(require(o, n), n); }
inline std::int64_t requireInteger(JsonElement o, const char* n) { return asInteger(require(o, n), n); }
inline double requireNumber(JsonElement o, const char* n) { return asNumber(require(o, n), n); }

namespace detail {
/// Parses one document into this thread's parser, whose buffers are kept for the next document,
/// or into `own` when the document is large or needs a parser set up for it.
JsonElement parse(std::string_view bytes, std::optional<simdjson::dom::parser>& own);
} // namespace detail

/// Parses UTF-8 bytes as one JSON document and returns what `decode` makes of its root. The
/// values `decode` sees live only during the call, and it must not decode another document.
/// Bytes that are not one valid JSON document throw DecodeError.
template <typename Decode>
auto decodeDocument(std::string_view bytes, Decode decode) -> decltype(decode(std::declval<JsonElement>())) {
    std::optional<simdjson::dom::parser> own;
    return decode(detail::parse(bytes, own));
}

} // namespace lanternmoth::json_reading
