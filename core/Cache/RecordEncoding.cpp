/*
 * Builds the JSON text of one cached record in a single pass over its fields, appending to one
 * buffer that is sized beforehand. The keys and punctuation are fixed literals already in sorted
 * order, while the values go through a writer that quotes and escapes them. Text that is not UTF-8
 * does not interrupt the pass: it marks the writer, and the finished text is then thrown away. A
 * new field therefore needs its literal at its sorted place, and a share in the size estimate.
 */
#include "Cache/RecordEncoding.h"

#include <charconv>
#include <cstdint>

namespace lanternmoth {

namespace {

/// Well-formed UTF-8 as Unicode defines it: no overlong forms, no surrogates, nothing past
/// U+10FFFF.
bool isValidUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        std::size_t length;
        // Bounds for the second byte only, narrowed below for four lead bytes. E0 80 80 would be
        // an overlong form, so E0 needs at least A0; ED A0 80 would be the surrogate U+D800, so ED
        // stops at 9F; F4 90 80 80 would be U+110000, so F4 stops at 8F.
        unsigned char low = 0x80, high = 0xBF;
        // C0 and C1 are left out because they could only begin overlong forms of ASCII characters.
        if (c >= 0xC2 && c <= 0xDF)
            length = 2;
        else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0)
                low = 0xA0;
            if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                low = 0x90;
            if (c == 0xF4)
                high = 0x8F;
        } else {
            // A continuation byte with no lead before it ends up here, as do C0, C1 and F5 to FF.
            return false;
        }
        // Must come before p[1] is read: a sequence cut off by the end of the text would otherwise
        // be read past its end.
        if (static_cast<std::size_t>(end - p) < length)
            return false;
        if (p[1] < low || p[1] > high)
            return false;
        for (std::size_t i = 2; i < length; ++i)
            if (p[i] < 0x80 || p[i] > 0xBF)
                return false;
        p += length;
    }
    return true;
}

// Collects the output; the calls return the writer so that they can be chained. Once one text has
// been invalid, valid() stays false, whatever is written later.
class Writer {
public:
    explicit Writer(std::size_t expectedSize) { out_.reserve(expectedSize); }

    bool valid() const { return valid_; }
    std::string take() { return std::move(out_); }

    // Neither escaped nor checked, so it is for JSON syntax and keys; values belong in text().
    Writer& raw(std::string_view text) {
        out_.append(text);
        return *this;
    }

    /// Escaped as the JSON library escapes: the two-character forms where JSON has them, other
    /// control characters as \u00xx, everything else as it is.
    Writer& text(std::string_view text) {
        if (!isValidUtf8(text))
            valid_ = false;
        out_.push_back('"');
        // Start of the run not yet copied. For a"b the loop stops at index 1, copies a, sets this
        // to 2 and writes the escaped quote; the b is copied after the loop. Text without escapes
        // is thus appended in one piece.
        std::size_t plain = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (c >= 0x20 && c != '"' && c != '\\')
                continue;
            out_.append(text.substr(plain, i - plain));
            plain = i + 1;
            switch (c) {
            case '"': out_.append("\\\""); break;
            case '\\': out_.append("\\\\"); break;
            case '\b': out_.append("\\b"); break;
            case '\f': out_.append("\\f"); break;
            case '\n': out_.append("\\n"); break;
            case '\r': out_.append("\\r"); break;
            case '\t': out_.append("\\t"); break;
            default: {
                static constexpr char kHex[] = "0123456789abcdef";
                const char escaped[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
                out_.append(escaped, sizeof escaped);
            }
            }
        }
        // When the last character was escaped, plain equals the text's size, and substr gives an
        // empty piece instead of throwing.
        out_.append(text.substr(plain));
        out_.push_back('"');
        return *this;
    }

    Writer& integer(std::int64_t value) {
        // The longest 64-bit value, the lowest negative one, takes 20 characters, so the
        // conversion always fits and its error needs no check.
        char digits[24];
        auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
        out_.append(digits, static_cast<std::size_t>(end - digits));
        return *this;
    }

    template <typename Range>
    Writer& textArray(const Range& texts) {
        out_.push_back('[');
        bool first = true;
        for (const auto& t : texts) {
            if (!first)
                out_.push_back(',');
            first = false;
            text(t);
        }
        out_.push_back(']');
        return *this;
    }

private:
    std::string out_;
    bool valid_ = true;
};

void writeSymbol(Writer& w, const Symbol& s) {
    const TextRange& r = s.range;
    w.raw("{\"id\":").text(s.id).raw(",\"kind\":").text(toWord(s.kind));
    w.raw(",\"range\":{\"endCol\":").integer(r.endCol).raw(",\"endLine\":").integer(r.endLine);
    w.raw(",\"startCol\":").integer(r.startCol).raw(",\"startLine\":").integer(r.startLine).raw("}");
    w.raw(",\"refsIn\":").textArray(s.refsIn).raw(",\"refsOut\":").textArray(s.refsOut).raw("}");
}

void writeDiagnostic(Writer& w, const ResolutionDiagnostic& d) {
    w.raw("{\"importPath\":").text(d.importPath).raw(",\"importerPath\":").text(d.importerPath);
    w.raw(",\"reason\":").text(toWord(d.reason));
    // Without a suggestion the key is left out altogether; no null is written for it.
    if (d.suggestion)
        w.raw(",\"suggestion\":").text(*d.suggestion);
    w.raw("}");
}

/// About the size of the record's text (escapes aside), so that it is allocated once instead of
/// growing step by step: the growing was most of the encoding's time.
std::size_t expectedSize(const CachedFileResult& record) {
    // Only a reservation: too low a figure costs another allocation, never a wrong result. The
    // constants stand for keys and punctuation. A call's 32, for example, is 14 for the brace and
    // first key, 12 for the comma and second key, 4 quotes, the closing brace and a separating
    // comma.
    std::size_t size = 96 + record.fileHash.size();
    for (const CachedCallSite& call : record.calls)
        size += 32 + call.calleeName.size() + call.callerId.str().size();
    for (const ResolutionDiagnostic& d : record.diagnostics)
        size += 80 + d.importPath.size() + d.importerPath.size() + (d.suggestion ? 16 + d.suggestion->size() : 0);
    for (const auto& [name, path] : record.imports)
        size += 6 + name.size() + path.size();
    for (const Symbol& s : record.symbols) {
        size += 144 + s.id.size();
        for (const auto& ref : s.refsIn)
            size += 3 + ref.size();
        for (const auto& ref : s.refsOut)
            size += 3 + ref.size();
    }
    return size;
}

} // namespace

std::optional<std::string> encodeCachedFileResult(const CachedFileResult& record) {
    Writer w(expectedSize(record));
    w.raw("{\"calls\":[");
    for (std::size_t i = 0; i < record.calls.size(); ++i) {
        const CachedCallSite& call = record.calls[i];
        w.raw(i ? ",{\"calleeName\":" : "{\"calleeName\":")
            .text(call.calleeName)
            .raw(",\"callerId\":")
            .text(call.callerId.str())
            .raw("}");
    }
    w.raw("],\"diagnostics\":[");
    for (std::size_t i = 0; i < record.diagnostics.size(); ++i) {
        if (i)
            w.raw(",");
        writeDiagnostic(w, record.diagnostics[i]);
    }
    w.raw("],\"fileHash\":").text(record.fileHash).raw(",\"imports\":{");
    bool first = true;
    // Written in the container's own iteration order; nothing here sorts the names.
    for (const auto& [name, path] : record.imports) {
        if (!first)
            w.raw(",");
        first = false;
        w.text(name).raw(":").text(path);
    }
    w.raw("},\"symbols\":[");
    for (std::size_t i = 0; i < record.symbols.size(); ++i) {
        if (i)
            w.raw(",");
        writeSymbol(w, record.symbols[i]);
    }
    w.raw("]}");
    // One check at the end covers every text written above, keys of the imports included.
    if (!w.valid())
        return std::nullopt;
    return w.take();
}

} // namespace lanternmoth
