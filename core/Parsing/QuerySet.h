#pragma once
// Several queries of one grammar run as one: their patterns compiled together, so that a file
// takes one pass of the query cursor instead of one per query. Each match goes to the query its
// pattern came from, with the pattern numbered as in that query alone. When the patterns do not
// compile together, each query that compiles runs in a pass of its own, so that a broken one
// loses only its own matches.

#include "Parsing/TreeSitter.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace lanternmoth::ts {

class QuerySet {
public:
    QuerySet(const TSLanguage* language, const std::vector<std::string_view>& sources);

    /// Whether query `index` takes part (it compiled, alone or with the others).
    bool available(std::size_t index) const;
    /// The capture id of `name` in the matches handed over for query `index`, or -1.
    int captureId(std::size_t index, std::string_view name) const;
    /// True when the queries run in one pass.
    bool combined() const { return combined_.has_value(); }

    using Handler = std::function<void(std::size_t queryIndex, const Match& match)>;
    /// Every match of every available query on the whole tree. Matches of one query come in the
    /// order its own pass would give them; matches of different queries interleave. Returns false
    /// when `stop` ended the run early.
    bool forEachMatch(const TSTree* tree, const StopCheck* stop, const Handler& handle) const;

private:
    /// Fills `firstPattern_` from where each pattern of the combined query starts; false when
    /// some pattern is made of more than one source.
    bool numberPatternsBySource(const std::vector<uint32_t>& sourceStarts);

    std::optional<Query> combined_;
    /// Of the combined query: the first pattern index of each query, and the end.
    std::vector<unsigned> firstPattern_;
    /// When the queries do not compile together.
    std::vector<std::optional<Query>> separate_;
};

} // namespace lanternmoth::ts
