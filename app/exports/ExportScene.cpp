/*
 * Turns a model and its node positions into lines and dots on a canvas. Symbols are sorted by key
 * first, so the scene does not depend on the order in which the model's map yields them. One pass
 * then adds each placed symbol's dot and its outgoing lines.
 */
#include "exports/ExportScene.h"

#include <algorithm>

namespace lanternmoth {

QPointF mapToCanvas(QPointF normalised, QSize canvas) {
    const double width = canvas.width();
    const double height = canvas.height();
    const double scale = 0.45 * std::min(width, height);
    // On 1600 by 1000 the scale is 450, so (1, -1) lands at (1250, 50).
    return {width / 2 + scale * normalised.x(), height / 2 + scale * normalised.y()};
}

ExportScene makeExportScene(const ProjectIR& model, const NodePositions& positions, QSize canvas) {
    ExportScene scene;
    scene.canvas = canvas;
    if (positions.empty())
        return scene;
    // The model's keys, not the ids inside its records, decide order and position.
    using Entry = SymbolMap::value_type;
    // Pointers into the model's map spare copying the records; the map must stay unchanged
    // meanwhile.
    std::vector<const Entry*> sorted;
    sorted.reserve(model.symbols.size());
    for (const Entry& entry : model.symbols)
        sorted.push_back(&entry);
    std::sort(sorted.begin(), sorted.end(), [](const Entry* a, const Entry* b) { return a->first < b->first; });

    for (const Entry* entry : sorted) {
        const auto from = positions.find(entry->first);
        if (from == positions.end())
            continue;
        const QPointF start = mapToCanvas(from->second, canvas);
        scene.nodes.push_back(start);
        for (const std::string& target : entry->second.refsOut)
            if (const auto to = positions.find(target); to != positions.end())
                scene.edges.emplace_back(start, mapToCanvas(to->second, canvas));
    }
    return scene;
}

} // namespace lanternmoth
