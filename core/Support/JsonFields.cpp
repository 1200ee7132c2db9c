/*
 * Checks and converts values of an already parsed JSON tree, throwing a DecodeError that names the
 * member when one does not fit. Lookup and conversion are separate steps: require builds on
 * optional, and the as... functions take the value found. Integers pass through one shared rule
 * for whole-valued doubles, so 2.0 reads as 2 and 2.5 is refused.
 */
#include "Support/JsonFields.h"

#include <cmath>

namespace lanternmoth::json_fields {

namespace {
[[noreturn]] void fail(const char* name, const char* expected) {
    throw DecodeError(std::string("member \"") + name + "\" must be " + expected);
}
} // namespace

const Json& require(const Json& object, const char* name) {
    const Json* member = optional(object, name);
    if (!member)
        throw DecodeError(std::string("required member \"") + name + "\" is missing");
    return *member;
}

const Json* optional(const Json& object, const char* name) {
    if (!object.is_object())
        throw DecodeError(std::string("expected an object holding \"") + name + "\"");
    auto it = object.find(name);
    if (it == object.end() || it->is_null())
        return nullptr;
    // Points into `object`, so it holds only as long as that member does.
    return &*it;
}

std::string asString(const Json& value, const char* name) {
    if (!value.is_string())
        fail(name, "a string");
    return value.get<std::string>();
}

std::int64_t asInteger(const Json& value, const char* name) {
    // The library's integer test is also true for unsigned values, which need the range check
    // below: 9223372036854775807 passes, one more does not.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        auto u = value.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(INT64_MAX))
            return static_cast<std::int64_t>(u);
        fail(name, "an integer within 64 bits");
    }
    if (value.is_number_float()) {
        if (auto whole = wholeNumberAsInteger(value.get<double>()))
            return *whole;
        fail(name, "a whole number");
    }
    fail(name, "an integer");
}

std::optional<std::int64_t> wholeNumberAsInteger(double d) {
    // The bounds are -2^63 and 2^63 as doubles. The upper one is excluded because 2^63 itself does
    // not fit, and converting it would be undefined behaviour; the finite test turns away NaN and
    // infinities.
    if (std::isfinite(d) && d == std::trunc(d) && d >= -9.2233720368547758e18 && d < 9.2233720368547758e18)
        return static_cast<std::int64_t>(d);
    return std::nullopt;
}

double asNumber(const Json& value, const char* name) {
    if (!value.is_number())
        fail(name, "a number");
    // Integers are accepted too; beyond 2^53 the conversion may round them.
    return value.get<double>();
}

const Json& asArray(const Json& value, const char* name) {
    if (!value.is_array())
        fail(name, "an array");
    return value;
}

const Json& asObject(const Json& value, const char* name) {
    if (!value.is_object())
        fail(name, "an object");
    return value;
}

std::vector<std::string> asStringArray(const Json& value, const char* name) {
    asArray(value, name);
    std::vector<std::string> out;
    out.reserve(value.size());
    // One element of another type, null included, fails the whole array, and the error names the
    // array's member.
    for (const Json& element : value) {
        if (!element.is_string())
            fail(name, "an array of strings");
        out.push_back(element.get<std::string>());
    }
    return out;
}

Json parse(std::string_view bytes) {
    // The parser takes a NUL byte for the end of the input and would accept "{}\0garbage". JSON
    // has no raw NUL anywhere, inside strings or out.
    if (bytes.find('\0') != std::string_view::npos)
        throw DecodeError("not valid JSON: a NUL byte");
    // Library exceptions are translated here, so callers need to catch only DecodeError for
    // malformed input.
    try {
        return Json::parse(bytes.begin(), bytes.end());
    } catch (const Json::exception& e) {
        // Besides syntax errors, a number too large for a double ("1e400") ends the parse.
        throw DecodeError(std::string("not valid JSON: ") + e.what());
    }
}

} // namespace lanternmoth::json_fields
