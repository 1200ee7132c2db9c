#pragma once
// Names from the file system may hold any character but "/" and NUL: a newline or a tab in a
// file name would break a one-line row or label apart.

#include <QString>

namespace lanternmoth {

/// `text` with every control character (U+0000 to U+001F and U+007F) shown as its control
/// picture (U+2400 to U+241F, U+2421) and every other line break (U+0085, U+2028, U+2029) as
/// the newline symbol U+2424, so it always draws on one line.
QString withVisibleControls(const QString& text);

} // namespace lanternmoth
