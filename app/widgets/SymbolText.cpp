/*
 * Splits symbol ids at their last two colons and shortens long texts in the middle. Both id
 * functions use the same separators, so the name and the path they give for one id fit together,
 * and both pass their part through shown() before it is drawn.
 */
#include "widgets/SymbolText.h"

#include "widgets/VisibleText.h"

#include <QTextBoundaryFinder>

#include <vector>

namespace lanternmoth {
namespace {

/// A part of an id as it is drawn: a file name may hold a line break.
QString shown(std::string_view text) {
    return withVisibleControls(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

/// The positions of the last two ":" of an id, or npos where there is none.
struct IdSeparators {
    std::size_t kind = std::string_view::npos;
    std::size_t name = std::string_view::npos;
};

IdSeparators separators(std::string_view id) {
    IdSeparators found;
    found.kind = id.rfind(':');
    // For a colon at position 0, kind - 1 would wrap to npos and the second search would find the
    // same colon again.
    if (found.kind != std::string_view::npos && found.kind > 0)
        found.name = id.rfind(':', found.kind - 1);
    return found;
}

} // namespace

QString symbolShortName(std::string_view id) {
    const IdSeparators at = separators(id);
    if (at.kind == std::string_view::npos)
        return shown(id);
    if (at.name == std::string_view::npos)
        return shown(id.substr(at.kind + 1));
    // In "a:b.py:run:function" the last two colons are at 6 and 10, so the name is the 3
    // characters from 7, "run", and the path is "a:b.py".
    return shown(id.substr(at.name + 1, at.kind - at.name - 1));
}

QString symbolFileRelPath(std::string_view id) {
    const IdSeparators at = separators(id);
    if (at.kind == std::string_view::npos)
        return shown(id);
    if (at.name == std::string_view::npos)
        return shown(id.substr(0, at.kind));
    return shown(id.substr(0, at.name));
}

QString truncateMiddle(const QString& text, int keep) {
    std::vector<qsizetype> boundaries;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // Collects the end of each cluster, so the vector's size is the number of clusters and entry n
    // - 1 is where the first n end.
    for (qsizetype at = finder.toNextBoundary(); at != -1; at = finder.toNextBoundary())
        boundaries.push_back(at);
    const auto clusters = static_cast<qsizetype>(boundaries.size());
    // A negative keep returns the text whole; keep is widened before doubling so that a large one
    // cannot overflow int.
    if (keep < 0 || clusters <= 2 * static_cast<qsizetype>(keep))
        return text;
    const auto boundaryAfter = [&](qsizetype count) {
        return count == 0 ? qsizetype{0} : boundaries[static_cast<std::size_t>(count - 1)];
    };
    // With keep 2, "abcdefg" is cut at 2 and 5 and gives "ab…fg"; cutting at cluster ends keeps an
    // accent with its letter.
    const qsizetype headEnd = boundaryAfter(keep);
    const qsizetype tailStart = boundaryAfter(clusters - keep);
    return text.left(headEnd) + QChar(0x2026) + text.mid(tailStart);
}

} // namespace lanternmoth
