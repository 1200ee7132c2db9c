/*
 * Narrows a sorted id list in one pass, testing the kind before the text so that an id of the
 * wrong kind costs no string conversion.
 */
#include "modeldata/SymbolFilter.h"

namespace lanternmoth {

std::vector<std::string> filterSymbolIds(const std::vector<std::string>& sortedIds, const ProjectIR& model,
                                         const QString& searchText, std::optional<SymbolKind> kind) {
    const QString query = searchText.trimmed();
    std::vector<std::string> kept;
    for (const std::string& id : sortedIds) {
        // The model is consulted only under a kind filter; without one, an id the model lacks can
        // still pass.
        if (kind) {
            const auto it = model.symbols.find(id);
            if (it == model.symbols.end() || it->second.kind != *kind)
                continue;
        }
        if (!query.isEmpty() && !QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size()))
                                      .contains(query, Qt::CaseInsensitive))
            continue;
        kept.push_back(id);
    }
    return kept;
}

} // namespace lanternmoth
