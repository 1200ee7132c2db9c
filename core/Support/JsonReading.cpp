#include "Support/JsonReading.h"

#include <algorithm>
#include <string>

namespace lanternmoth::json_reading {

namespace {

using simdjson::dom::element_type;
using JsonObject = simdjson::dom::object;

[[noreturn]] void fail(const char* name, const char* expected) {
    throw DecodeError(std::string("member \"") + name + "\" must be " + expected);
}

/// A record's members are few, so a scan over all of them is as quick as a lookup, and it lets
/// a repeated name yield its last value, as the other readers do.
std::optional<JsonElement> lastMemberNamed(JsonElement object, std::string_view name) {
    std::optional<JsonElement> found;
    const JsonObject members = object.get_object().value_unsafe();
    for (const auto member : members)
        if (member.key == name)
            found = member.value;
    return found;
}

// A scan reads records of a few kilobytes on every worker thread, and a parser keeps buffers of
// about fourteen times the largest document it has read: larger documents get a parser of
// their own that is freed with them.
constexpr std::size_t kLargestReusedDocument = 1 << 20;

simdjson::dom::parser& threadParser() {
    thread_local simdjson::dom::parser parser;
    return parser;
}

std::string_view withoutByteOrderMark(std::string_view bytes) {
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    if (bytes.substr(0, kMark.size()) == kMark)
        bytes.remove_prefix(kMark.size());
    return bytes;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool beyond64Bits(std::string_view digits, bool negative) {
    const std::string_view limit = negative ? "9223372036854775808" : "18446744073709551615";
    return digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit);
}

/// JSON puts no bound on integers, and the readers of JsonFields.h take one beyond 64 bits as the
/// nearest double, which this parser refuses to do. Written with ".0" it is a double here too: the
/// text again, or nothing when it holds no such integer.
std::optional<std::string> withWideIntegersAsDecimals(std::string_view text) {
    std::string out;
    bool changed = false;
    bool inString = false;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (inString || c == '"' || !(c == '-' || isDigit(c))) {
            const std::size_t length = inString && c == '\\' ? 2 : 1;
            if (c == '"')
                inString = !inString;
            out.append(text.substr(i, length));
            i += length;
            continue;
        }
        const bool negative = c == '-';
        std::size_t end = i + (negative ? 1 : 0);
        while (end < text.size() && isDigit(text[end]))
            ++end;
        const std::string_view digits = text.substr(i + (negative ? 1 : 0), end - i - (negative ? 1 : 0));
        bool whole = true;
        while (end < text.size() && (isDigit(text[end]) || text[end] == '.' || text[end] == 'e' || text[end] == 'E' ||
                                     text[end] == '+' || text[end] == '-')) {
            whole = false;
            ++end;
        }
        out.append(text.substr(i, end - i));
        if (whole && beyond64Bits(digits, negative)) {
            out.append(".0");
            changed = true;
        }
        i = end;
    }
    if (!changed)
        return std::nullopt;
    return out;
}

} // namespace

JsonElement require(JsonElement object, const char* name) {
    auto member = optional(object, name);
    if (!member)
        throw DecodeError(std::string("required member \"") + name + "\" is missing");
    return *member;
}

std::optional<JsonElement> optional(JsonElement object, const char* name) {
    if (!object.is_object())
        throw DecodeError(std::string("expected an object holding \"") + name + "\"");
    auto member = lastMemberNamed(object, name);
    if (!member || member->is_null())
        return std::nullopt;
    return member;
}

std::string_view asString(JsonElement value, const char* name) {
    if (!value.is_string())
        fail(name, "a string");
    return value.get_string().value_unsafe();
}

std::int64_t asInteger(JsonElement value, const char* name) {
    switch (value.type()) {
    case element_type::INT64: return value.get_int64().value_unsafe();
    case element_type::UINT64:
        // Every integer that fits 64 signed bits is read as INT64.
        fail(name, "an integer within 64 bits");
    case element_type::DOUBLE:
        if (auto whole = json_fields::wholeNumberAsInteger(value.get_double().value_unsafe()))
            return *whole;
        fail(name, "a whole number");
    default: fail(name, "an integer");
    }
}

double asNumber(JsonElement value, const char* name) {
    if (!value.is_number())
        fail(name, "a number");
    return value.get_double().value_unsafe();
}

JsonArray asArray(JsonElement value, const char* name) {
    if (!value.is_array())
        fail(name, "an array");
    return value.get_array().value_unsafe();
}

std::vector<std::string_view> asStringArray(JsonElement value, const char* name) {
    JsonArray array = asArray(value, name);
    std::vector<std::string_view> out;
    out.reserve(array.size());
    for (JsonElement element : array) {
        if (!element.is_string())
            fail(name, "an array of strings");
        out.push_back(element.get_string().value_unsafe());
    }
    return out;
}

std::vector<JsonMember> asMap(JsonElement value, const char* name) {
    if (!value.is_object())
        fail(name, "an object");
    const JsonObject object = value.get_object().value_unsafe();
    std::vector<JsonMember> members;
    members.reserve(object.size());
    for (const auto member : object)
        members.emplace_back(member.key, member.value);
    auto byName = [](const JsonMember& a, const JsonMember& b) { return a.first < b.first; };
    // Writers sort the members, so the sort is rarely needed.
    if (!std::is_sorted(members.begin(), members.end(), byName))
        std::stable_sort(members.begin(), members.end(), byName);
    // Keep the last of each run of equal names: earlier values are never read, whatever they hold.
    auto sameName = [](const JsonMember& a, const JsonMember& b) { return a.first == b.first; };
    members.erase(members.begin(), std::unique(members.rbegin(), members.rend(), sameName).base());
    return members;
}

namespace detail {

JsonElement parse(std::string_view bytes, std::optional<simdjson::dom::parser>& own) {
    bytes = withoutByteOrderMark(bytes);
    simdjson::dom::parser* parser = bytes.size() <= kLargestReusedDocument ? &threadParser() : &own.emplace();
    std::string widened;
    bool deepened = false;
    while (true) {
        JsonElement root;
        const simdjson::error_code error = parser->parse(bytes.data(), bytes.size()).get(root);
        if (!error)
            return root;
        if (error == simdjson::DEPTH_ERROR && !deepened) {
            // Deep nesting is still JSON; no document of n bytes nests deeper than n.
            parser = &own.emplace();
            deepened = parser->allocate(bytes.size(), bytes.size() + 1) == simdjson::SUCCESS;
            if (deepened)
                continue;
        } else if (error == simdjson::NUMBER_ERROR && widened.empty()) {
            if (auto text = withWideIntegersAsDecimals(bytes)) {
                widened = std::move(*text);
                bytes = widened;
                continue;
            }
        }
        if (error == simdjson::MEMALLOC)
            throw DocumentTooLargeError("too large to read in the memory available");
        throw DecodeError(std::string("not valid JSON: ") + simdjson::error_message(error));
    }
}

} // namespace detail
} // namespace lanternmoth::json_reading
