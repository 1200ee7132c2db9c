#include "Parsing/QuerySet.h"

#include <algorithm>
#include <string>

namespace lanternmoth::ts {

QuerySet::QuerySet(const TSLanguage* language, const std::vector<std::string_view>& sources) {
    std::string all;
    for (std::string_view source : sources)
        (all += source) += '\n';
    combined_ = Query::compile(language, all);
    if (combined_) {
        // Pattern counts come from compiling each query alone; the combined query numbers its
        // patterns in the same order.
        firstPattern_.push_back(0);
        for (std::string_view source : sources) {
            std::optional<Query> alone = Query::compile(language, source);
            firstPattern_.push_back(firstPattern_.back() + (alone ? ts_query_pattern_count(alone->get()) : 0));
        }
        if (firstPattern_.back() == ts_query_pattern_count(combined_->get()))
            return;
        combined_.reset();
        firstPattern_.clear();
    }
    for (std::string_view source : sources)
        separate_.push_back(Query::compile(language, source));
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
