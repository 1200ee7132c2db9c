#pragma once
// How the graph names a symbol from its id, and the middle truncation of long texts.

#include <QString>

#include <string_view>

namespace lanternmoth {

/// The declared name inside an id "file:name:kind". A file path holding ":" is read the way
/// call linking reads it (the name is the part before the kind word); an id with two parts
/// gives its second, an id without ":" gives itself. Control characters show as visible marks.
QString symbolShortName(std::string_view id);
/// The project-relative file path inside an id, read like `symbolShortName`; an id with two
/// parts gives its first, an id without ":" gives itself. Control characters show as visible
/// marks.
QString symbolFileRelPath(std::string_view id);

/// `text` unchanged when it has at most 2 × keep user-perceived characters (grapheme
/// clusters), else its first `keep`, "…", and its last `keep`.
QString truncateMiddle(const QString& text, int keep);

} // namespace lanternmoth
