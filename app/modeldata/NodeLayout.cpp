/*
 * Spreads symbols over a plane by letting all nodes push each other apart while springs act
 * between connected ones. The ids are sorted, start evenly spaced on a circle and then move for a
 * fixed number of steps; above the node limit the circle itself is the result. Ids and edges are
 * both sorted before the arithmetic starts, so the iteration order of the model's map cannot
 * change the outcome.
 */
#include "modeldata/NodeLayout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lanternmoth::NodeLayout {
namespace {

constexpr int iterations = 140;
constexpr double repulsionStrength = 0.01;
// The square of a distance of 0.03. It keeps the division by the squared distance finite when two
// nodes lie on the same point.
constexpr double leastSquaredDistance = 0.0009;
constexpr double springStrength = 0.035;
constexpr double springRestLength = 0.18;
constexpr double leastSpringLength = 0.03;
constexpr double damping = 0.85;

struct Vec {
    double x = 0;
    double y = 0;
};

// Two positions in the sorted id list, the smaller in `a`. The ordering compares `a` and then `b`,
// which sorting and removing duplicates rely on.
struct Edge {
    int a;
    int b;
    auto operator<=>(const Edge&) const = default;
};

Vec clamp(Vec p) {
    p.x = std::max(std::min(p.x, bound), -bound);
    p.y = std::max(std::min(p.y, bound), -bound);
    return p;
}

std::vector<Edge> collectEdges(const ProjectIR& model, const std::vector<std::string>& ids) {
    // The keys are views into the strings of `ids`, so that list must stay unchanged while the
    // index is in use.
    std::unordered_map<std::string_view, int> index;
    index.reserve(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i)
        index.emplace(ids[i], static_cast<int>(i));
    std::vector<Edge> edges;
    for (const auto& [id, symbol] : model.symbols) {
        // Throws if a symbol is missing from `ids`, so the list must hold every key of the model.
        const int from = index.at(id);
        for (const std::string& callee : symbol.refsOut) {
            const auto it = index.find(callee);
            // References to symbols outside the model and to the symbol itself give no spring.
            if (it == index.end() || it->second == from)
                continue;
            // Storing the smaller index first makes calls in both directions the same pair: 5 to 2
            // and 2 to 5 both become {2, 5}, and only one spring survives the removal of
            // duplicates.
            edges.push_back({std::min(from, it->second), std::max(from, it->second)});
        }
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    return edges;
}

} // namespace

QPointF circlePoint(std::size_t i, std::size_t n) {
    const double angle = (static_cast<double>(i) / static_cast<double>(n)) * 2 * std::numbers::pi;
    return {circleRadius * std::cos(angle), circleRadius * std::sin(angle)};
}

NodePositions computeCircleLayout(const std::vector<std::string>& ids) {
    NodePositions positions;
    positions.reserve(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i)
        positions.emplace(ids[i], circlePoint(i, ids.size()));
    return positions;
}

NodePositions computeForceLayout(const ProjectIR& model) {
    std::vector<std::string> ids;
    ids.reserve(model.symbols.size());
    for (const auto& entry : model.symbols)
        ids.push_back(entry.first);
    std::sort(ids.begin(), ids.end());
    const std::size_t n = ids.size();
    if (n == 0)
        return {};
    // The repulsion loop visits every pair of nodes, which at 400 nodes is already 79,800 pairs in
    // each step.
    if (n > forceLayoutLimit)
        return computeCircleLayout(ids);

    const std::vector<Edge> edges = collectEdges(model, ids);
    const NodePositions start = computeCircleLayout(ids);
    std::vector<Vec> position(n), velocity(n), force(n);
    for (std::size_t i = 0; i < n; ++i) {
        const QPointF p = start.at(ids[i]);
        position[i] = {p.x(), p.y()};
    }

    for (int step = 0; step < iterations; ++step) {
        std::fill(force.begin(), force.end(), Vec{});
        for (std::size_t i = 0; i + 1 < n; ++i) {
            for (std::size_t j = i + 1; j < n; ++j) {
                const Vec d{position[i].x - position[j].x, position[i].y - position[j].y};
                const double s = std::max(d.x * d.x + d.y * d.y, leastSquaredDistance);
                const double inverse = 1 / s;
                // The push weakens with distance: nodes 0.2 apart have s = 0.04 and get a force of
                // 0.01 × 0.2 / 0.04 = 0.05, equal and opposite on the two.
                const Vec f{(d.x * repulsionStrength) * inverse, (d.y * repulsionStrength) * inverse};
                force[i].x += f.x;
                force[i].y += f.y;
                force[j].x -= f.x;
                force[j].y -= f.y;
            }
        }
        for (const Edge& e : edges) {
            const Vec d{position[e.b].x - position[e.a].x, position[e.b].y - position[e.a].y};
            const double length = std::max(std::sqrt(d.x * d.x + d.y * d.y), leastSpringLength);
            // Negative below the rest length, so the spring then pushes. At a distance of 0.38 the
            // stretch is 0.2 and each end is pulled inwards with 0.035 × 0.2 = 0.007.
            const double stretch = length - springRestLength;
            const Vec f{((d.x / length) * springStrength) * stretch, ((d.y / length) * springStrength) * stretch};
            force[e.a].x += f.x;
            force[e.a].y += f.y;
            force[e.b].x -= f.x;
            force[e.b].y -= f.y;
        }
        // Nodes move only after all forces of the step are summed, so every force is based on the
        // same set of positions.
        for (std::size_t i = 0; i < n; ++i) {
            velocity[i] = {(velocity[i].x + force[i].x) * damping, (velocity[i].y + force[i].y) * damping};
            position[i] = clamp({position[i].x + velocity[i].x, position[i].y + velocity[i].y});
        }
    }

    NodePositions result;
    result.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        result.emplace(ids[i], QPointF(position[i].x, position[i].y));
    return result;
}

} // namespace lanternmoth::NodeLayout
