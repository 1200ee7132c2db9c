#include "Parsing/TreeSitter.h"

#include <gtest/gtest.h>

using namespace lanternmoth;

TEST(TreeSitterParser, TextBeyondThirtyTwoBitByteOffsetsGetsNoTree) {
    ts::Parser parser;
    parser.setLanguage(tree_sitter_python());
    const char16_t text[] = u"def f(): pass";
    // Only the length matters: 2^31 + 4 code units are 2^32 + 8 bytes, which cut to 32 bits
    // would be 8, so the parser would read the first four characters and give a tree.
    const std::u16string_view huge(text, (std::size_t{1} << 31) + 4);
    EXPECT_EQ(parser.parseUtf16(huge), nullptr);
    EXPECT_NE(parser.parseUtf16(std::u16string_view(text, 4)), nullptr);
}
