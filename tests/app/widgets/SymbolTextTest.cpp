/*
 * Checks how symbol ids become text for display. An id is split into a file path and a short name,
 * control characters turn into visible marks, and long text loses its middle. The tables pair
 * inputs with exact results, and the last checks of the second test combine splitting with
 * marking.
 */
#include "widgets/SymbolText.h"
#include "widgets/VisibleText.h"

#include <gtest/gtest.h>

namespace lanternmoth {
namespace {

TEST(SymbolText, NameAndFileFromTheId) {
    struct Case {
        const char* id;
        const char* name;
        const char* file;
    };
    // Ids are read from the right: the last part is the kind, the one before it the name, the rest
    // the path. With a single colon there is no kind, so "a:b" gives name "b" and file "a". An id
    // without a colon serves as both, and "a::method" keeps its empty name.
    const Case cases[] = {
        {"src/app.ts:render:function", "render", "src/app.ts"},
        {"plain", "plain", "plain"},
        {"a::method", "", "a"},
        {"a:b", "b", "a"},
        // A file path holding ":" shifts nothing: the name is the part before the kind word.
        {"C:/x/app.ts:render:function", "render", "C:/x/app.ts"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(symbolShortName(c.id), QString::fromUtf8(c.name)) << c.id;
        EXPECT_EQ(symbolFileRelPath(c.id), QString::fromUtf8(c.file)) << c.id;
    }
}

TEST(SymbolText, ControlCharactersBecomeVisibleMarks) {
    // Marks replace characters one for one, so "\r\n" becomes two line marks, not one. Tab has its
    // own mark, and controls without one, such as NUL, become U+FFFD. Accented letters and emoji
    // pass unchanged.
    const struct {
        QString text, shown;
    } cases[] = {
        {QStringLiteral("plain name"), QStringLiteral("plain name")},
        {QStringLiteral("a\nb"), QStringLiteral("a\u21B5b")},
        {QStringLiteral("a\r\n\tb\v\f"), QStringLiteral("a\u21B5\u21B5\u21E5b\u21B5\u21B5")},
        {QString(QChar(0)) + QChar(0x1B) + QChar(0x7F), QStringLiteral("\uFFFD\uFFFD\uFFFD")},
        {QStringLiteral("a\u0085b\u2028c\u2029d"), QStringLiteral("a\u21B5b\u21B5c\u21B5d")},
        {QStringLiteral("caf\u00E9 \U0001F600"), QStringLiteral("caf\u00E9 \U0001F600")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withVisibleControls(c.text), c.shown) << c.text.toStdString();
    // A line break inside an id does not disturb the split at the colons; it shows up as a mark in
    // whichever part holds it.
    EXPECT_EQ(symbolShortName("dir\nx/a.py:two\nlines:function"), QStringLiteral("two\u21B5lines"));
    EXPECT_EQ(symbolFileRelPath("dir\nx/a.py:f:function"), QStringLiteral("dir\u21B5x/a.py"));
}

TEST(SymbolText, TruncateMiddleCountsUserPerceivedCharacters) {
    const QString ellipsis(QChar(0x2026));
    // The limit of 22 applies to each side, so 2 * 22 = 44 characters still fit. At 45 the single
    // middle character gives way to the ellipsis.
    const QString fortyFour(44, QLatin1Char('a'));
    EXPECT_EQ(truncateMiddle(fortyFour, 22), fortyFour);
    const QString fortyFive = QString(22, QLatin1Char('h')) + QLatin1Char('m') + QString(22, QLatin1Char('t'));
    EXPECT_EQ(truncateMiddle(fortyFive, 22), QString(22, QLatin1Char('h')) + ellipsis + QString(22, QLatin1Char('t')));

    // "e" with a combining acute accent is one character; so is a family emoji joined by ZWJs.
    const QString accented = QStringLiteral("e\u0301");
    // Eight UTF-16 units: three surrogate pairs and two joiners. Counting units would cut inside
    // the emoji.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    EXPECT_EQ(truncateMiddle(accented.repeated(44), 22), accented.repeated(44));
    EXPECT_EQ(truncateMiddle(accented.repeated(45), 22), accented.repeated(22) + ellipsis + accented.repeated(22));
    // 1 + 43 + 1 = 45 characters, one too many. Each side keeps the family and 21 of the "x", so
    // one "x" is dropped.
    const QString emoji = family + QString(43, QLatin1Char('x')) + family;
    EXPECT_EQ(truncateMiddle(emoji, 22), family + QString(21, QLatin1Char('x')) + ellipsis +
                                             QString(21, QLatin1Char('x')) + family);
}

} // namespace
} // namespace lanternmoth
