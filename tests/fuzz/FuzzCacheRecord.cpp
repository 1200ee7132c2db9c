// Cache records and "meta.json": whatever is on disk either fails to decode (a cache miss) or
// decodes to a value that the cache writes and reads back unchanged, in the JSON library's bytes.

#include "FuzzCheck.h"

#include "Cache/CachedFileResult.h"
#include "Cache/ProjectCache.h"
#include "Cache/RecordEncoding.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

using namespace lanternmoth;

namespace {

// This and decodeRecord have the same form, bytes in and value out, so the templates below accept
// either.
ProjectCacheMeta decodeMeta(std::string_view bytes) { return projectCacheMetaFromJson(json_fields::parse(bytes)); }
CachedFileResult decodeRecord(std::string_view bytes) { return decodeCachedFileResult(bytes); }

template <typename Decode>
std::optional<decltype(std::declval<Decode>()(std::string_view()))> decodeOrNothing(std::string_view bytes,
                                                                                      Decode decode) {
    // Only a DecodeError counts as a cache miss. Any other exception leaves the target and becomes
    // a finding.
    try {
        return decode(bytes);
    } catch (const DecodeError&) {
        return std::nullopt;
    }
}

template <typename Value, typename Decode>
void checkRoundTrip(const Value& value, Decode decode, const char* property) {
    // Compares values, not the input bytes, since the input may space or order its JSON
    // differently from the writer.
    fuzz::check(decode(toJson(value).dump()) == value, property);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (auto record = decodeOrNothing(bytes, decodeRecord)) {
        checkRoundTrip(*record, decodeRecord, "a decoded record reads back as itself");
        fuzz::check(encodeCachedFileResult(*record) == toJson(*record).dump(),
                    "the record writer gives the JSON library's bytes");
        // Each copy is cleared of the half that the partial read leaves out, so the two partial
        // reads must equal these copies, with the skipped lists empty.
        CachedFileResult forMerging = *record, forLinking = *record;
        forMerging.imports.clear();
        forMerging.calls.clear();
        forLinking.symbols.clear();
        forLinking.diagnostics.clear();
        fuzz::check(decodeCachedFileResult(bytes, RecordParts::symbolsAndDiagnostics) == forMerging &&
                        decodeCachedFileResult(bytes, RecordParts::importsAndCalls) == forLinking,
                    "a record read in parts gives those parts of the whole");
    }
    // The same input is tried as metadata too, whether or not it decoded as a record.
    if (auto meta = decodeOrNothing(bytes, decodeMeta))
        checkRoundTrip(*meta, decodeMeta, "decoded metadata reads back as itself");
    return 0;
}
