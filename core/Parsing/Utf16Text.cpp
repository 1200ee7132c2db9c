/*
 * Converts text between UTF-8 and UTF-16, each direction in one forward pass that builds a new
 * string and shares no state with the other. Malformed input never stops a pass: it leaves a
 * replacement character and decoding resumes at the next unread unit. Such text therefore does not
 * convert back to its original bytes, and offsets into the two can differ.
 */
#include "Parsing/Utf16Text.h"

#include <cstdint>

namespace lanternmoth {

namespace {
constexpr char16_t kReplacement = 0xFFFD;

// Expects a code point up to 0x10FFFF that is no surrogate and does not check it; utf16ToUtf8 sees
// to that first. For example, 0x20AC takes the three-byte branch and gives E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}
} // namespace

std::u16string utf8ToUtf16(std::string_view bytes) {
    std::u16string out;
    // Enough for any input: no sequence yields more UTF-16 units than it has bytes, four bytes
    // giving two at most.
    out.reserve(bytes.size());
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        unsigned char b = s[i];
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        // Length of the sequence and the valid range of its second byte (Unicode table 3-7).
        int length = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        char32_t c = 0;
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
            c = b & 0x1F;
        } else if (b == 0xE0) {
            length = 3;
            // A lower second byte would spell a value under 0x800, which has a shorter form.
            lo = 0xA0;
            c = b & 0x0F;
        } else if (b >= 0xE1 && b <= 0xEC) {
            length = 3;
            c = b & 0x0F;
        } else if (b == 0xED) {
            length = 3;
            // From 0xA0 on, the result would be a surrogate (0xD800 and up).
            hi = 0x9F;
            c = b & 0x0F;
        } else if (b >= 0xEE && b <= 0xEF) {
            length = 3;
            c = b & 0x0F;
        } else if (b == 0xF0) {
            length = 4;
            lo = 0x90;
            c = b & 0x07;
        } else if (b >= 0xF1 && b <= 0xF3) {
            length = 4;
            c = b & 0x07;
        } else if (b == 0xF4) {
            length = 4;
            // F4 90 would begin 0x110000, past the last code point.
            hi = 0x8F;
            c = b & 0x07;
        }
        // Stray continuation bytes, C0, C1 and F5 upwards start no sequence.
        if (length == 0) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool valid = true;
        for (int k = 1; k < length; ++k, ++j) {
            unsigned char lower = (k == 1) ? lo : 0x80, upper = (k == 1) ? hi : 0xBF;
            if (j >= n || s[j] < lower || s[j] > upper) {
                valid = false;
                break;
            }
            c = (c << 6) | (s[j] & 0x3F);
        }
        if (!valid) {
            // The maximal valid prefix becomes one replacement character.
            out.push_back(kReplacement);
            // The byte that broke the sequence is not consumed, as it may start a character: E2 82
            // 41 gives U+FFFD, then "A".
            i = j;
            continue;
        }
        if (c < 0x10000) {
            out.push_back(static_cast<char16_t>(c));
        } else {
            // 0x1F600 leaves 0xF600, split into D83D and DE00.
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        }
        i = j;
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Runs of ASCII, most of any source text, are copied without the checks below.
        std::size_t asciiEnd = i;
        while (asciiEnd < text.size() && text[asciiEnd] < 0x80)
            ++asciiEnd;
        if (asciiEnd > i) {
            const std::size_t at = out.size();
            out.resize(at + (asciiEnd - i));
            for (std::size_t k = i; k < asciiEnd; ++k)
                out[at + (k - i)] = static_cast<char>(text[k]);
            // The loop's own increment then lands on asciiEnd.
            i = asciiEnd - 1;
            continue;
        }
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // Only this one unit is replaced; the next is judged on its own.
            c = kReplacement;
        }
        appendUtf8(out, c);
    }
    return out;
}

} // namespace lanternmoth
