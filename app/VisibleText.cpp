/*
 * Swaps control characters and line breaks for visible symbols, one for one, so the text keeps its
 * length.
 */
#include "VisibleText.h"

namespace lanternmoth {
namespace {

QChar visibleMark(QChar c) {
    const char16_t code = c.unicode();
    // The pictures follow the codes' order: tab, 0x09, becomes U+2409.
    if (code < 0x20)
        return QChar(static_cast<char16_t>(0x2400 + code));
    if (code == 0x7F)
        return QChar(u'\u2421');
    if (code == 0x85 || code == 0x2028 || code == 0x2029)
        return QChar(u'\u2424');
    return c;
}

} // namespace

QString withVisibleControls(const QString& text) {
    QString shown = text;
    for (QChar& c : shown)
        c = visibleMark(c);
    return shown;
}

} // namespace lanternmoth
