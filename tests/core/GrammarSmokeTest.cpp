/*
 * Checks that the TSX and Python grammars report ABI version 14, are accepted by the parser and
 * yield a root node for a short UTF-16 text.
 */
#include "Parsing/TreeSitter.h"

#include <gtest/gtest.h>

using namespace lanternmoth;

TEST(Grammars, BothLoadIntoAParserAtAbi14) {
    for (const TSLanguage* language : {tree_sitter_tsx(), tree_sitter_python()}) {
        EXPECT_EQ(ts_language_abi_version(language), 14u);
        ts::Parser parser;
        EXPECT_NO_THROW(parser.setLanguage(language));
        auto tree = parser.parseUtf16(u"x = 1\n");
        ASSERT_TRUE(tree);
        EXPECT_FALSE(ts_node_is_null(ts_tree_root_node(tree.get())));
    }
}
