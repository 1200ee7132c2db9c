/*
 * Checks how a syntax node is turned back into UTF-8 text and how the two encodings convert into
 * each other. Python source is converted to UTF-16 and parsed in that form, so a node's byte
 * offsets count two bytes per code unit and have to be halved to index the text. The node tests
 * run that path, also against texts too short for the node. The conversion tests pin how many
 * replacement characters malformed input gives.
 */
#include "Parsing/NodeText.h"

#include "Parsing/TreeSitter.h"
#include "Parsing/Utf16Text.h"

#include <gtest/gtest.h>

using namespace lanternmoth;

namespace {

/// A parsed Python text that keeps the UTF-16 source its offsets refer to.
struct ParsedText {
    std::u16string source;
    ts::TreePtr tree;

    explicit ParsedText(std::string_view code) : source(utf8ToUtf16(code)) {
        ts::Parser parser;
        parser.setLanguage(tree_sitter_python());
        tree = parser.parseUtf16(source);
    }

    TSNode root() const { return ts_tree_root_node(tree.get()); }
    /// The last named node of the text, found by descending along last named children.
    TSNode lastLeaf() const {
        TSNode node = root();
        while (std::uint32_t count = ts_node_named_child_count(node)) node = ts_node_named_child(node, count - 1);
        return node;
    }
};

} // namespace

TEST(NodeText, ReadsTheNodeBetweenHalvedByteOffsets) {
    // The emoji is a surrogate pair, two code units before the name.
    const ParsedText parsed("s = \"😀\"; name\n");
    const TSNode name = parsed.lastLeaf();
    ASSERT_EQ(ts::typeOf(name), "identifier");
    EXPECT_EQ(extractNodeText(name, parsed.source), "name");
    // Before the name come five units, two for the emoji and three more, so it starts at unit 10,
    // byte 20. Its four letters end at byte 28, and the one-based columns are 21 and 29.
    EXPECT_EQ(ts_node_start_byte(name), 20u);
    EXPECT_EQ(textRangeOf(name), (TextRange{1, 21, 1, 29}));
    EXPECT_EQ(extractNodeText(parsed.root(), parsed.source), "s = \"😀\"; name\n");
}

TEST(NodeText, ClampsTheNodeToTheText) {
    const ParsedText parsed("value = other_name\n");
    const TSNode name = parsed.lastLeaf();
    ASSERT_EQ(extractNodeText(name, parsed.source), "other_name");
    // The same node read against shorter texts: cut at the end, or empty when it starts beyond.
    EXPECT_EQ(extractNodeText(name, u"value = other"), "other");
    // The name starts at unit 8, which is exactly the length of this text, so nothing is left to
    // read.
    EXPECT_EQ(extractNodeText(name, u"value = "), "");
    EXPECT_EQ(extractNodeText(name, u"value"), "");
    EXPECT_EQ(extractNodeText(name, u""), "");
}

TEST(NodeText, DecodesUtf8WithAReplacementPerMaximalSubpart) {
    // A replacement stands for the longest prefix that could still have become valid. F0 9F 98 is
    // such a prefix and gives one, while E0 cannot be followed by 80, so E0 80 AF gives three.
    const struct {
        const char* name;
        std::string_view bytes;
        std::u16string_view text;
    } cases[] = {
        {"valid text of every length", "a\u00E9\u20AC😀", u"a\u00E9\u20AC😀"},
        {"lone continuation byte", "a\x80z", u"a\uFFFDz"},
        {"two-byte overlong form", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"three-byte overlong form", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"four-byte overlong form", "\xF0\x80\x80\xAF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"truncated at the end", "a\xE2\x82", u"a\uFFFD"},
        {"truncated before a letter", "\xF0\x9F\x98z", u"\uFFFDz"},
        {"high surrogate code point", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"low surrogate code point", "\xED\xBF\xBF", u"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"bytes that never start a sequence", "\xF5\xFF", u"\uFFFD\uFFFD"},
        {"the Unicode standard's example", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
         u"a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd"},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8ToUtf16(c.bytes), c.text) << c.name;
}

TEST(NodeText, EncodesUnpairedSurrogatesAsReplacements) {
    const struct {
        const char* name;
        // Lone surrogates are written as hex escapes because the language rejects them as
        // universal character names.
        std::u16string_view text;
        std::string_view bytes;
    } cases[] = {
        {"a pair", u"x😀", "x😀"},
        {"a lone high surrogate", u"\xD83Dx", "\uFFFDx"},
        {"a high surrogate at the end", u"x\xD83D", "x\uFFFD"},
        {"a lone low surrogate", u"\xDE00", "\uFFFD"},
        {"a pair in the wrong order", u"\xDE00\xD83D", "\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) EXPECT_EQ(utf16ToUtf8(c.text), c.bytes) << c.name;
}
