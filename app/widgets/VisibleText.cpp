/*
 * Replaces characters one for one, so length and positions stay the same; a "\r\n" pair therefore
 * shows as two marks.
 */
#include "widgets/VisibleText.h"

namespace lanternmoth {
namespace {

QChar visibleMark(QChar c) {
    switch (c.unicode()) {
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case u'\u0085':
    case u'\u2028':
    case u'\u2029':
        return QChar(u'\u21B5');
    case u'\t':
        return QChar(u'\u21E5');
    default:
        // Surrogate halves fall through unchanged, so characters beyond U+FFFF survive.
        return c.unicode() < 0x20 || c.unicode() == 0x7F ? QChar(QChar::ReplacementCharacter) : c;
    }
}

} // namespace

QString withVisibleControls(const QString& text) {
    QString shown = text;
    for (QChar& c : shown)
        c = visibleMark(c);
    return shown;
}

} // namespace lanternmoth
