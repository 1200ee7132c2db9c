#pragma once
// A thin RAII layer over the tree-sitter C API: each handle owns one parser, tree, query or
// query cursor and frees it when it goes out of scope.

#include <tree_sitter/api.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

extern "C" {
const TSLanguage* tree_sitter_tsx(void);
const TSLanguage* tree_sitter_python(void);
}

namespace lanternmoth::ts {

/// Thrown when a grammar cannot be set on a parser (an ABI version the runtime rejects).
class LanguageError : public std::runtime_error {
public:
    explicit LanguageError(unsigned abiVersion);
};

struct ParserDeleter {
    void operator()(TSParser* p) const { ts_parser_delete(p); }
};
struct TreeDeleter {
    void operator()(TSTree* t) const { ts_tree_delete(t); }
};
struct QueryDeleter {
    void operator()(TSQuery* q) const { ts_query_delete(q); }
};
struct CursorDeleter {
    void operator()(TSQueryCursor* c) const { ts_query_cursor_delete(c); }
};

using TreePtr = std::unique_ptr<TSTree, TreeDeleter>;

/// Asked now and then during long work (every few hundred steps of the parser or the query
/// cursor); answering true stops it.
using StopCheck = std::function<bool()>;

class Parser {
public:
    Parser();
    /// Throws LanguageError when the runtime does not accept the grammar.
    void setLanguage(const TSLanguage* language);
    /// Parses a whole UTF-16 text (machine byte order); byte offsets and columns of the tree
    /// count UTF-16 bytes. Returns null when the parser gives no tree, when `stop` answered
    /// true, and for a text of 4 GiB or more, which the runtime's 32-bit offsets cannot cover.
    TreePtr parseUtf16(std::u16string_view text, const StopCheck& stop = {});

private:
    std::unique_ptr<TSParser, ParserDeleter> parser_;
};

/// A compiled query. Compiled queries are immutable and may be shared between threads; each
/// thread runs them with its own QueryCursor.
class Query {
public:
    /// Nothing when the source does not compile against the grammar.
    static std::optional<Query> compile(const TSLanguage* language, std::string_view source);

    const TSQuery* get() const { return query_.get(); }
    /// The capture id of `name`, or -1 when the query has no such capture.
    int captureId(std::string_view name) const;

private:
    explicit Query(TSQuery* query);
    std::shared_ptr<TSQuery> query_;
};

/// One match as the plugins read it: its pattern index and its captures in the match's order.
struct Match {
    unsigned patternIndex = 0;
    const TSQueryCapture* captures = nullptr;
    unsigned captureCount = 0;

    /// The first capture with the capture id, if any.
    std::optional<TSNode> first(int captureId) const;
    /// Every capture with the capture id, in the match's order.
    std::vector<TSNode> all(int captureId) const;
};

class QueryCursor {
public:
    QueryCursor();
    QueryCursor(const QueryCursor&) = delete;
    QueryCursor& operator=(const QueryCursor&) = delete;

    /// Starts on the matches whose pattern root lies in the node's subtree, or with `rootOnly`
    /// at the node itself. `stop`, when given, must outlive the matches.
    void exec(const Query& query, TSNode node, const StopCheck* stop = nullptr, bool rootOnly = false);
    /// The next match, or nothing when the cursor is exhausted or was stopped.
    std::optional<Match> nextMatch();
    /// Whether the stop check ended the current run.
    bool stopped() const { return stopped_; }

private:
    static bool progress(TSQueryCursorState* state);

    std::unique_ptr<TSQueryCursor, CursorDeleter> cursor_;
    TSQueryMatch current_{};
    TSQueryCursorOptions options_{};
    const StopCheck* stop_ = nullptr;
    bool stopped_ = false;
};

using MatchHandler = std::function<void(const Match&)>;

/// Runs `handle` over every match of the query on the whole tree, each subtree's matches in the
/// cursor's order. A subtree too large for one cursor run (deeper than the cursor's 16-bit depth
/// counters can follow, or so wide that every step climbs through many hidden levels) is taken
/// node by node: the matches rooted at the node itself first, then each child's subtree. The
/// matches are the same; only those rooted at such a node come before its children's. Returns
/// false when `stop` (which may be null) ended the run early.
bool forEachMatch(const Query& query, const TSTree* tree, const StopCheck* stop, const MatchHandler& handle);
/// The same with a given bound on the visible nodes one cursor run may cover.
bool forEachMatch(const Query& query, TSNode root, std::uint32_t wholeSubtreeLimit, const StopCheck* stop,
                  const MatchHandler& handle);

/// The node's child under the field "name", if any.
std::optional<TSNode> nameChild(TSNode node);
/// The node's parent, or nothing at the root.
std::optional<TSNode> parentOf(TSNode node);
std::string_view typeOf(TSNode node);

} // namespace lanternmoth::ts
