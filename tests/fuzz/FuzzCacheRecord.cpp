// Cache records and "meta.json": whatever is on disk either fails to decode (a cache miss) or
// decodes to a value that the cache writes and reads back unchanged.

#include "FuzzCheck.h"

#include "Cache/CachedFileResult.h"
#include "Cache/ProjectCache.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

using namespace lanternmoth;

namespace {

template <typename Decode>
std::optional<decltype(std::declval<Decode>()(Json()))> decodeOrNothing(const Json& document, Decode decode) {
    try {
        return decode(document);
    } catch (const DecodeError&) {
        return std::nullopt;
    }
}

template <typename Value, typename Decode>
void checkRoundTrip(const Value& value, Decode decode, const char* property) {
    fuzz::check(decode(json_fields::parse(toJson(value).dump())) == value, property);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Json document;
    try {
        document = json_fields::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const DecodeError&) {
        return 0;
    }
    if (auto record = decodeOrNothing(document, cachedFileResultFromJson))
        checkRoundTrip(*record, cachedFileResultFromJson, "a decoded record reads back as itself");
    if (auto meta = decodeOrNothing(document, projectCacheMetaFromJson))
        checkRoundTrip(*meta, projectCacheMetaFromJson, "decoded metadata reads back as itself");
    return 0;
}
