#include "Parsing/QuerySet.h"

#include <algorithm>
#include <string>

namespace lanternmoth::ts {

QuerySet::QuerySet(const TSLanguage* language, const std::vector<std::string_view>& sources) {
    std::string all;
    std::vector<uint32_t> sourceStarts;
    for (std::string_view source : sources) {
        // The compiler counts the blanks after a pattern as its own; those before the next
        // source would make it look as if it ran on into that source.
        source.remove_prefix(std::min(source.find_first_not_of(" \t\r\n"), source.size()));
        sourceStarts.push_back(static_cast<uint32_t>(all.size()));
        (all += source) += '\n';
    }
    combined_ = Query::compile(language, all);
    if (combined_ && numberPatternsBySource(sourceStarts))
        return;
    combined_.reset();
    firstPattern_.clear();
    for (std::string_view source : sources)
        separate_.push_back(Query::compile(language, source));
}

bool QuerySet::numberPatternsBySource(const std::vector<uint32_t>& sourceStarts) {
    // The combined query numbers its patterns in the order of the text, so the patterns of one
    // source follow each other; which source a pattern came from is told by where it starts.
    // Compiling each source again to count its patterns would cost twice the compile, which is
    // a large part of a small project's scan. A pattern that runs across two sources (one left
    // a parenthesis open that the next closed) means the sources do not each compile alone; a
    // source that opens with a comment looks the same, and runs in passes of its own too.
    const TSQuery* query = combined_->get();
    const uint32_t patterns = ts_query_pattern_count(query);
    firstPattern_.assign(1, 0);
    uint32_t pattern = 0;
    for (std::size_t source = 0; source < sourceStarts.size(); ++source) {
        const uint32_t end = source + 1 < sourceStarts.size() ? sourceStarts[source + 1] : UINT32_MAX;
        for (; pattern < patterns && ts_query_start_byte_for_pattern(query, pattern) < end; ++pattern)
            if (ts_query_end_byte_for_pattern(query, pattern) > end)
                return false;
        firstPattern_.push_back(pattern);
    }
    return pattern == patterns;
}

bool QuerySet::available(std::size_t index) const {
    if (combined_)
        return index + 1 < firstPattern_.size();
    return index < separate_.size() && separate_[index].has_value();
}

int QuerySet::captureId(std::size_t index, std::string_view name) const {
    if (!available(index))
        return -1;
    return combined_ ? combined_->captureId(name) : separate_[index]->captureId(name);
}

bool QuerySet::forEachMatch(const TSTree* tree, const StopCheck* stop, const Handler& handle) const {
    if (combined_) {
        return ts::forEachMatch(*combined_, tree, stop, [&](const Match& match) {
            const auto after = std::upper_bound(firstPattern_.begin(), firstPattern_.end(), match.patternIndex);
            const std::size_t index = static_cast<std::size_t>(after - firstPattern_.begin()) - 1;
            Match own = match;
            own.patternIndex -= firstPattern_[index];
            handle(index, own);
        });
    }
    for (std::size_t index = 0; index < separate_.size(); ++index) {
        if (!separate_[index])
            continue;
        if (!ts::forEachMatch(*separate_[index], tree, stop, [&](const Match& match) { handle(index, match); }))
            return false;
    }
    return true;
}

} // namespace lanternmoth::ts
