#pragma once
// Names from the file system may hold any character but "/" and NUL: a newline or a tab in a
// file name would break a one-line row or label apart.

#include <QString>

namespace lanternmoth {

/// `text` drawn on one line whatever it holds: every line break (U+000A, U+000B, U+000C,
/// U+000D, U+0085, U+2028, U+2029) shows as "↵" (U+21B5), a tab as "⇥" (U+21E5), and every
/// other control character (U+0000 to U+001F, U+007F) as "�" (U+FFFD). These marks are in the
/// common desktop fonts; the control pictures (U+2400 on) are not, and draw as empty boxes.
QString withVisibleControls(const QString& text);

} // namespace lanternmoth
