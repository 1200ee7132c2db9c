#include "Parsing/TreeSitter.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace lanternmoth::ts {

namespace {
constexpr TSInputEncoding kNativeUtf16 =
    std::endian::native == std::endian::little ? TSInputEncodingUTF16LE : TSInputEncodingUTF16BE;
} // namespace

LanguageError::LanguageError(unsigned abiVersion)
    : std::runtime_error("The tree-sitter runtime does not accept a grammar of ABI version " +
                         std::to_string(abiVersion)) {}

Parser::Parser() : parser_(ts_parser_new()) {
    if (!parser_) throw std::bad_alloc();
}

void Parser::setLanguage(const TSLanguage* language) {
    if (!ts_parser_set_language(parser_.get(), language)) throw LanguageError(ts_language_abi_version(language));
}

TreePtr Parser::parseUtf16(std::u16string_view text) {
    // The runtime counts bytes in 32 bits: a longer text would be cut to the remainder and
    // parsed as some other, shorter text. It gets no tree instead.
    if (text.size() > UINT32_MAX / sizeof(char16_t)) return nullptr;
    // An empty text still gets a tree (with an empty module or program root).
    static const char16_t empty = 0;
    const char16_t* data = text.empty() ? &empty : text.data();
    return TreePtr(ts_parser_parse_string_encoding(parser_.get(), nullptr, reinterpret_cast<const char*>(data),
                                                   static_cast<uint32_t>(text.size() * sizeof(char16_t)),
                                                   kNativeUtf16));
}

Query::Query(TSQuery* query) : query_(query, QueryDeleter{}) {}

std::optional<Query> Query::compile(const TSLanguage* language, std::string_view source) {
    uint32_t errorOffset = 0;
    TSQueryError error = TSQueryErrorNone;
    TSQuery* query = ts_query_new(language, source.data(), static_cast<uint32_t>(source.size()), &errorOffset, &error);
    if (!query) return std::nullopt;
    return Query(query);
}

int Query::captureId(std::string_view name) const {
    uint32_t count = ts_query_capture_count(query_.get());
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = 0;
        const char* captureName = ts_query_capture_name_for_id(query_.get(), i, &length);
        if (std::string_view(captureName, length) == name) return static_cast<int>(i);
    }
    return -1;
}

std::optional<TSNode> Match::first(int captureId) const {
    for (unsigned i = 0; i < captureCount; ++i)
        if (static_cast<int>(captures[i].index) == captureId) return captures[i].node;
    return std::nullopt;
}

std::vector<TSNode> Match::all(int captureId) const {
    std::vector<TSNode> nodes;
    for (unsigned i = 0; i < captureCount; ++i)
        if (static_cast<int>(captures[i].index) == captureId) nodes.push_back(captures[i].node);
    return nodes;
}

QueryCursor::QueryCursor() : cursor_(ts_query_cursor_new()) {
    if (!cursor_) throw std::bad_alloc();
}

void QueryCursor::exec(const Query& query, TSNode node) { ts_query_cursor_exec(cursor_.get(), query.get(), node); }

std::optional<Match> QueryCursor::nextMatch() {
    if (!ts_query_cursor_next_match(cursor_.get(), &current_)) return std::nullopt;
    return Match{current_.pattern_index, current_.captures, current_.capture_count};
}

std::optional<TSNode> nameChild(TSNode node) {
    static constexpr char kName[] = "name";
    TSNode child = ts_node_child_by_field_name(node, kName, sizeof(kName) - 1);
    if (ts_node_is_null(child)) return std::nullopt;
    return child;
}

std::optional<TSNode> parentOf(TSNode node) {
    TSNode parent = ts_node_parent(node);
    if (ts_node_is_null(parent)) return std::nullopt;
    return parent;
}

std::string_view typeOf(TSNode node) { return ts_node_type(node); }

} // namespace lanternmoth::ts
