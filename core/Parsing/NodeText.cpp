/*
 * Converts a syntax node's offsets and points into the UTF-8 text and range that symbols carry.
 */
#include "Parsing/NodeText.h"

#include "Parsing/Utf16Text.h"

#include <algorithm>

namespace lanternmoth {

std::string extractNodeText(TSNode node, std::u16string_view source) {
    const std::size_t n = source.size();
    std::size_t start = std::min<std::size_t>(ts_node_start_byte(node) / 2, n);
    // The lower bound is start, so the length below cannot wrap: with n = 10 and bytes 24 to 30,
    // both ends become 10.
    std::size_t end = std::clamp<std::size_t>(ts_node_end_byte(node) / 2, start, n);
    return utf16ToUtf8(source.substr(start, end - start));
}

TextRange textRangeOf(TSNode node) {
    TSPoint start = ts_node_start_point(node);
    TSPoint end = ts_node_end_point(node);
    return {std::int64_t(start.row) + 1, std::int64_t(start.column) + 1, std::int64_t(end.row) + 1,
            std::int64_t(end.column) + 1};
}

} // namespace lanternmoth
