#pragma once
// The source text of a syntax node.

#include "ImpactGraph.h"

#include <tree_sitter/api.h>

#include <string>
#include <string_view>

namespace lanternmoth {

/// The text between the UTF-16 offsets that are half the node's byte offsets, clamped to the
/// source, as UTF-8. A node reaching past the end is cut there; one wholly beyond it is empty.
std::string extractNodeText(TSNode node, std::u16string_view source);

/// The node's point range, every value plus one: 1-based lines, columns in UTF-16 bytes.
TextRange textRangeOf(TSNode node);

} // namespace lanternmoth
