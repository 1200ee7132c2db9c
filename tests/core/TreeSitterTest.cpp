/*
 * Checks the tree-sitter wrappers with real grammars and the plugins' own query sources: parsing
 * UTF-16 text, stopping a parse or a match run part-way, and running several queries as one set.
 * The matching tests flatten what a run hands over into pattern numbers and byte ranges, then take
 * one whole-tree run of a query as the reference that split and combined runs must equal, order
 * included. A parser gets its language before it parses, and a tree has to outlive the nodes and
 * matches taken from it.
 */
#include "Languages/JSFamilyPlugin.h"
#include "Languages/PythonPlugin.h"
#include "Parsing/QuerySet.h"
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
    // Null has to come from the length alone: the array behind the view holds 14 code units with
    // its terminator, so reading on would run past its end.
    EXPECT_EQ(parser.parseUtf16(huge), nullptr);
    // The same first four characters with their true length do give a tree, so the null above is
    // not caused by the text.
    EXPECT_NE(parser.parseUtf16(std::u16string_view(text, 4)), nullptr);
}

namespace {

/// Every match as (pattern, the byte ranges of its captures), in the order handed over.
using MatchList = std::vector<std::pair<unsigned, std::vector<std::pair<std::uint32_t, std::uint32_t>>>>;

// Ranges replace nodes so that lists from separate runs compare with ==. Offsets count bytes of
// UTF-16, two per code unit: a one-letter name at the very start is (0, 2).
void append(MatchList& list, const ts::Match& match) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> captures;
    for (unsigned i = 0; i < match.captureCount; ++i)
        captures.emplace_back(ts_node_start_byte(match.captures[i].node), ts_node_end_byte(match.captures[i].node));
    list.emplace_back(match.patternIndex, std::move(captures));
}

// UINT32_MAX as the limit means no node is large enough to be taken apart, which gives the
// reference run. Without a stop check the run has to finish, hence the expected true.
MatchList matchesOf(const ts::Query& query, TSNode root, std::uint32_t wholeSubtreeLimit) {
    MatchList out;
    EXPECT_TRUE(ts::forEachMatch(query, root, wholeSubtreeLimit, nullptr, [&](const ts::Match& match) { append(out, match); }));
    return out;
}

/// The samples the plugins' queries find something in.
const std::u16string kTsx = u"import A, { b as c, d } from './x';\n"
                            u"export function Outer(p) { const inner = () => { run(p); }; return <div onClick={() => go()} />; }\n"
                            u"class K { method() { this.save(); helper(1, other(2)); } }\n"
                            u"define(function () { function nested() { deep(deeper(deepest())); } var v = () => 1; });\n";
const std::u16string kPython = u"import os\nfrom .m import (a, b as c)\n"
                               u"class C:\n    def m(self):\n        self.save(f(g(h())))\n"
                               u"def outer():\n    def inner():\n        items[0]()\n    return inner()\n";

} // namespace

TEST(TreeSitterQuery, RunningSubtreeBySubtreeFindsTheSameMatchesInTheSameOrder) {
    // Every node with more than `limit` visible descendants is taken apart; the plugins'
    // patterns never have their root at such a container, so nothing may move.
    struct Case {
        const TSLanguage* language;
        std::vector<std::string_view> queries;
        const std::u16string& text;
    };
    for (const Case& c : {Case{tree_sitter_tsx(), JSFamilyPlugin::querySources(), kTsx},
                          Case{tree_sitter_python(), PythonPlugin::querySources(), kPython}}) {
        ts::Parser parser;
        parser.setLanguage(c.language);
        ts::TreePtr tree = parser.parseUtf16(c.text);
        const TSNode root = ts_tree_root_node(tree.get());
        for (std::string_view source : c.queries) {
            auto query = ts::Query::compile(c.language, source);
            ASSERT_TRUE(query);
            const MatchList whole = matchesOf(*query, root, UINT32_MAX);
            // Two empty lists would be equal too, so each query must find something in its sample.
            EXPECT_FALSE(whole.empty());
            // Limit 0 splits at every node that has a visible descendant; larger limits leave more
            // subtrees whole, so the seams fall in different places each time.
            for (std::uint32_t limit : {0u, 1u, 3u, 10u, 40u}) EXPECT_EQ(matchesOf(*query, root, limit), whole) << limit;
        }
    }
}

TEST(TreeSitterQuery, AStopCheckEndsParsingAndMatching) {
    std::u16string text = u"x = 0";
    // Gives one expression with 20000 calls, long enough that both the parser and the matcher get
    // to ask the stop check before they are done.
    for (int i = 0; i < 20000; ++i) text += u" + f(1)";
    ts::Parser parser;
    parser.setLanguage(tree_sitter_python());
    int asked = 0;
    const ts::StopCheck stopAtOnce = [&] { return ++asked > 0; };
    EXPECT_EQ(parser.parseUtf16(text, stopAtOnce), nullptr);
    // Once told to stop, the parser must not ask again.
    EXPECT_EQ(asked, 1);

    ts::Parser again;
    again.setLanguage(tree_sitter_python());
    ts::TreePtr tree = again.parseUtf16(text);
    auto query = ts::Query::compile(tree_sitter_python(), PythonPlugin::querySources()[1]);
    for (std::uint32_t limit : {UINT32_MAX, 100u}) {
        std::size_t seen = 0;
        asked = 0;
        // Answers false, false, true: the third question ends the run, and the count of 3 below
        // shows that none follows it.
        const ts::StopCheck stopSoon = [&] { return ++asked > 2; };
        EXPECT_FALSE(ts::forEachMatch(*query, ts_tree_root_node(tree.get()), limit, &stopSoon,
                                      [&](const ts::Match&) { ++seen; }));
        EXPECT_LT(seen, 20000u) << limit;
        EXPECT_EQ(asked, 3) << limit;
    }

    // A small tree's run is not interrupted, and is still followed by the check.
    ts::TreePtr small = again.parseUtf16(u"f(1)\nf(2)\nf(3)\n");
    std::size_t seen = 0;
    asked = 0;
    // All three calls are matched and the result is still false, because the check after the run
    // says stop.
    EXPECT_FALSE(ts::forEachMatch(*query, ts_tree_root_node(small.get()), UINT32_MAX, &stopAtOnce,
                                  [&](const ts::Match&) { ++seen; }));
    EXPECT_EQ(seen, 3u);
    EXPECT_EQ(asked, 1);
}

TEST(TreeSitterQuerySet, OnePassHandsEachQueryTheMatchesOfItsOwnPass) {
    struct Case {
        const TSLanguage* language;
        std::vector<std::string_view> sources;
        const std::u16string& text;
        bool combined;
    };
    std::vector<std::string_view> withBroken = JSFamilyPlugin::querySources();
    // Placed second, so working queries sit on both sides of the broken one and their indexes must
    // still be right.
    withBroken.insert(withBroken.begin() + 1, "(no_such_node) @x");
    // Neither half compiles alone, though the two do when joined.
    const std::vector<std::string_view> halves = {"(call_expression", "\n  function: (identifier) @callee) @call"};
    for (const Case& c : {Case{tree_sitter_tsx(), JSFamilyPlugin::querySources(), kTsx, true},
                          Case{tree_sitter_python(), PythonPlugin::querySources(), kPython, true},
                          Case{tree_sitter_tsx(), withBroken, kTsx, false},
                          Case{tree_sitter_tsx(), halves, kTsx, false}}) {
        ts::Parser parser;
        parser.setLanguage(c.language);
        ts::TreePtr tree = parser.parseUtf16(c.text);
        const ts::QuerySet set(c.language, c.sources);
        EXPECT_EQ(set.combined(), c.combined);
        std::vector<MatchList> onePass(c.sources.size());
        // The index is the query's position in the sources, and pattern numbers count from that
        // query's own first pattern, or the lists could not equal those of the query run alone.
        EXPECT_TRUE(set.forEachMatch(tree.get(), nullptr, [&](std::size_t index, const ts::Match& match) {
            append(onePass[index], match);
        }));
        for (std::size_t i = 0; i < c.sources.size(); ++i) {
            auto alone = ts::Query::compile(c.language, c.sources[i]);
            EXPECT_EQ(set.available(i), alone.has_value()) << i;
            if (!alone) {
                EXPECT_TRUE(onePass[i].empty());
                continue;
            }
            // The capture ids differ between the combined query and the query alone; the
            // captured ranges and the pattern numbers must not.
            EXPECT_EQ(onePass[i], matchesOf(*alone, ts_tree_root_node(tree.get()), UINT32_MAX)) << i;
            EXPECT_FALSE(onePass[i].empty()) << i;
            EXPECT_EQ(set.captureId(i, "nope"), -1);
        }
    }
}
