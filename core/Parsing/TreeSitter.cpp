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
    if (!parser_)
        throw std::bad_alloc();
}

void Parser::setLanguage(const TSLanguage* language) {
    if (!ts_parser_set_language(parser_.get(), language))
        throw LanguageError(ts_language_abi_version(language));
}

namespace {

struct TextInput {
    const char* bytes;
    std::uint32_t length;
};

const char* readText(void* payload, std::uint32_t byteIndex, TSPoint, std::uint32_t* bytesRead) {
    const auto* text = static_cast<const TextInput*>(payload);
    if (byteIndex >= text->length) {
        *bytesRead = 0;
        return "";
    }
    *bytesRead = text->length - byteIndex;
    return text->bytes + byteIndex;
}

bool parseShouldStop(TSParseState* state) { return (*static_cast<const StopCheck*>(state->payload))(); }

} // namespace

TreePtr Parser::parseUtf16(std::u16string_view text, const StopCheck& stop) {
    // The runtime counts bytes in 32 bits: a longer text would be cut to the remainder and
    // parsed as some other, shorter text. It gets no tree instead.
    if (text.size() > UINT32_MAX / sizeof(char16_t))
        return nullptr;
    // An empty text still gets a tree (with an empty module or program root).
    static const char16_t empty = 0;
    TextInput input{reinterpret_cast<const char*>(text.empty() ? &empty : text.data()),
                    static_cast<std::uint32_t>(text.size() * sizeof(char16_t))};
    TSParseOptions options{};
    if (stop) {
        options.payload = const_cast<StopCheck*>(&stop);
        options.progress_callback = parseShouldStop;
    }
    return TreePtr(ts_parser_parse_with_options(parser_.get(), nullptr,
                                                TSInput{&input, readText, kNativeUtf16, nullptr}, options));
}

Query::Query(TSQuery* query) : query_(query, QueryDeleter{}) {}

std::optional<Query> Query::compile(const TSLanguage* language, std::string_view source) {
    uint32_t errorOffset = 0;
    TSQueryError error = TSQueryErrorNone;
    TSQuery* query = ts_query_new(language, source.data(), static_cast<uint32_t>(source.size()), &errorOffset, &error);
    if (!query)
        return std::nullopt;
    return Query(query);
}

int Query::captureId(std::string_view name) const {
    uint32_t count = ts_query_capture_count(query_.get());
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = 0;
        const char* captureName = ts_query_capture_name_for_id(query_.get(), i, &length);
        if (std::string_view(captureName, length) == name)
            return static_cast<int>(i);
    }
    return -1;
}

std::optional<TSNode> Match::first(int captureId) const {
    for (unsigned i = 0; i < captureCount; ++i)
        if (static_cast<int>(captures[i].index) == captureId)
            return captures[i].node;
    return std::nullopt;
}

std::vector<TSNode> Match::all(int captureId) const {
    std::vector<TSNode> nodes;
    for (unsigned i = 0; i < captureCount; ++i)
        if (static_cast<int>(captures[i].index) == captureId)
            nodes.push_back(captures[i].node);
    return nodes;
}

QueryCursor::QueryCursor() : cursor_(ts_query_cursor_new()) {
    if (!cursor_)
        throw std::bad_alloc();
    options_.payload = this;
    options_.progress_callback = progress;
}

void QueryCursor::exec(const Query& query, TSNode node, const StopCheck* stop, bool rootOnly) {
    stop_ = stop && *stop ? stop : nullptr;
    stopped_ = false;
    ts_query_cursor_set_max_start_depth(cursor_.get(), rootOnly ? 0 : UINT32_MAX);
    ts_query_cursor_exec_with_options(cursor_.get(), query.get(), node, stop_ ? &options_ : nullptr);
}

bool QueryCursor::progress(TSQueryCursorState* state) {
    auto* self = static_cast<QueryCursor*>(state->payload);
    if (!self->stopped_ && (*self->stop_)())
        self->stopped_ = true;
    return self->stopped_;
}

std::optional<Match> QueryCursor::nextMatch() {
    if (stopped_ || !ts_query_cursor_next_match(cursor_.get(), &current_))
        return std::nullopt;
    return Match{current_.pattern_index, current_.captures, current_.capture_count};
}

namespace {

/// Below the 65,536 levels at which the cursor's 16-bit depth counters wrap (a subtree of this
/// many visible nodes is at most this deep), and small enough that no node in one run is so wide
/// that each step climbs through many levels of hidden repetition nodes.
constexpr std::uint32_t kWholeSubtreeLimit = 60000;
/// How many cursor runs may pass without asking the stop check, when each is too short to ask.
constexpr std::size_t kRunsPerStopCheck = 1024;
/// A run over at most this many visible nodes ends within a millisecond or so, and the cursor
/// does not ask the stop check during it: asking makes the cursor work out where it is at every
/// step, a few percent of a typical file's query. The check is asked once such runs have
/// covered this many nodes, and after a whole tree's run.
constexpr std::uint32_t kQuietRunNodes = 20000;

} // namespace

bool forEachMatch(const Query& query, const TSTree* tree, const StopCheck* stop, const MatchHandler& handle) {
    return forEachMatch(query, ts_tree_root_node(tree), kWholeSubtreeLimit, stop, handle);
}

bool forEachMatch(const Query& query, TSNode root, std::uint32_t wholeSubtreeLimit, const StopCheck* stop,
                  const MatchHandler& handle) {
    const bool stoppable = stop && *stop;
    QueryCursor cursor;
    std::uint32_t quietNodes = 0;
    auto run = [&](TSNode node, bool rootOnly) {
        const std::uint32_t nodes = ts_node_descendant_count(node);
        const bool quiet = !rootOnly && nodes <= kQuietRunNodes;
        cursor.exec(query, node, quiet ? nullptr : stop, rootOnly);
        while (std::optional<Match> match = cursor.nextMatch())
            handle(*match);
        if (cursor.stopped())
            return false;
        if (quiet && (quietNodes += nodes) >= kQuietRunNodes) {
            quietNodes = 0;
            return !(stoppable && (*stop)());
        }
        return true;
    };
    if (ts_node_descendant_count(root) <= wholeSubtreeLimit) {
        quietNodes = kQuietRunNodes;
        return run(root, false);
    }

    // One walk in document order that enters only the subtrees too large for one run.
    TSTreeCursor walk = ts_tree_cursor_new(root);
    struct WalkDeleter {
        TSTreeCursor* walk;
        ~WalkDeleter() { ts_tree_cursor_delete(walk); }
    } deleter{&walk};
    for (std::size_t runs = 1;; ++runs) {
        const TSNode node = ts_tree_cursor_current_node(&walk);
        const bool split = ts_node_descendant_count(node) > wholeSubtreeLimit;
        if (!run(node, split))
            return false;
        if (runs % kRunsPerStopCheck == 0 && stoppable && (*stop)())
            return false;
        if (split && ts_tree_cursor_goto_first_child(&walk))
            continue;
        while (!ts_tree_cursor_goto_next_sibling(&walk))
            if (!ts_tree_cursor_goto_parent(&walk))
                return true;
    }
}

std::optional<TSNode> nameChild(TSNode node) {
    // The field's id is looked up once per grammar: the runtime finds a field by its name by
    // comparing it with the grammar's field names one after another.
    static constexpr char kName[] = "name";
    thread_local const TSLanguage* language = nullptr;
    thread_local TSFieldId field = 0;
    if (const TSLanguage* ofNode = ts_node_language(node); ofNode != language) {
        field = ts_language_field_id_for_name(ofNode, kName, sizeof(kName) - 1);
        language = ofNode;
    }
    TSNode child = ts_node_child_by_field_id(node, field);
    if (ts_node_is_null(child))
        return std::nullopt;
    return child;
}

std::optional<TSNode> parentOf(TSNode node) {
    TSNode parent = ts_node_parent(node);
    if (ts_node_is_null(parent))
        return std::nullopt;
    return parent;
}

std::string_view typeOf(TSNode node) { return ts_node_type(node); }

} // namespace lanternmoth::ts
