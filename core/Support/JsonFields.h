#pragma once
// Strict readers for the members of JSON objects.
//
// Every stored or exchanged document (project model, cache records, configuration) is decoded
// all-or-nothing: a missing required member, a value of the wrong type, null where a value is
// required or a fraction where an integer belongs fails the whole document with a DecodeError
// that names the member.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lanternmoth {

using Json = nlohmann::json;

class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The parser ran out of memory: the document is too large to read here, which says nothing
/// about whether it is valid.
class DocumentTooLargeError : public DecodeError {
public:
    using DecodeError::DecodeError;
};

namespace json_fields {

/// The member `name` of `object`; throws when `object` is not an object or lacks the member
/// (null counts as missing).
const Json& require(const Json& object, const char* name);
/// The member when present and not null, else nullptr. Throws when `object` is not an object.
const Json* optional(const Json& object, const char* name);

std::string asString(const Json& value, const char* name);
std::int64_t asInteger(const Json& value, const char* name);
/// A whole number within 64 bits as an integer, else nothing. Integers written with a fraction
/// or exponent (2.0, 1e3) are still integers; every reader of integer members shares this rule.
std::optional<std::int64_t> wholeNumberAsInteger(double value);
double asNumber(const Json& value, const char* name);
std::vector<std::string> asStringArray(const Json& value, const char* name);
const Json& asArray(const Json& value, const char* name);
const Json& asObject(const Json& value, const char* name);

inline std::string requireString(const Json& o, const char* n) { return asString(require(o, n), n); }
inline std::int64_t requireInteger(const Json& o, const char* n) { return asInteger(require(o, n), n); }
inline double requireNumber(const Json& o, const char* n) { return asNumber(require(o, n), n); }
inline std::vector<std::string> requireStringArray(const Json& o, const char* n) {
    return asStringArray(require(o, n), n);
}

/// Parses UTF-8 bytes as one JSON document; syntax errors become a DecodeError.
Json parse(std::string_view bytes);

} // namespace json_fields
} // namespace lanternmoth
