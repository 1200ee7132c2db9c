/*
 * Checks how a tsconfig.json or jsconfig.json becomes a resolver, and how that resolver turns an
 * import specifier into a file on disk. The tests follow the stages: cleaning comments and
 * trailing commas out of the text, loading the base folder and path mappings, choosing a mapping
 * for a specifier, and probing the disk for extensions and index files. Resolution tests build
 * their configuration directly through resolverIn, so they do not depend on parsing. Expected
 * files are given relative to the temporary root.
 */
#include "Resolution/TSConfigResolver.h"

#include "Support/Paths.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace lanternmoth;
using namespace lanternmoth::testing;

namespace {

using Paths = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Builds a resolver as if the configuration file lay in the root. The mappings are a list of pairs
// and not a map, because their order decides which wildcard applies.
TSConfigResolver resolverIn(const TempDir& root, std::optional<std::string> baseUrl, Paths paths) {
    return TSConfigResolver{{root.path(), std::move(baseUrl), std::move(paths)}};
}

/// The resolved location relative to the root, or "" when nothing resolved.
std::string resolved(const TSConfigResolver& resolver, const TempDir& root, std::string_view specifier) {
    std::optional<fs::path> found = resolver.resolveNonRelative(specifier);
    return found ? relativePath(*found, root.path()) : std::string();
}

} // namespace

TEST(SanitizeJSON5ish, StripsCommentsAndTrailingCommasOutsideStringsOnly) {
    struct Case {
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        {"{\"a\": 1, // note\n\"b\": 2}", "{\"a\": 1, \n\"b\": 2}"},
        {"{\"a\": 1 /* one\ntwo */}", "{\"a\": 1 }"},
        {"{\"a\": [1, 2,\n ], \"b\": {\"c\": 3 , },}", "{\"a\": [1, 2], \"b\": {\"c\": 3 }}"},
        {"[1, /* gone */ ]", "[1]"},
        {"{\"a\": 1 // to a carriage return\r}", "{\"a\": 1 \r}"},
        // Strings are copied as they are, escaped quotes included.
        {"{\"$schema\": \"https://json.schemastore.org/tsconfig\"}", "{\"$schema\": \"https://json.schemastore.org/tsconfig\"}"},
        {"{\"@/*\": [\"./src/*/index\"]}", "{\"@/*\": [\"./src/*/index\"]}"},
        {"[\"a\\\"// not a comment\", \",]\"]", "[\"a\\\"// not a comment\", \",]\"]"},
        // An unterminated block comment stays, so the text cannot pass for valid JSON.
        {"{\"a\": 1} /* open", "{\"a\": 1} /* open"},
    };
    for (const Case& c : cases) EXPECT_EQ(sanitizeJSON5ish(c.input), c.expected) << c.input;
}

TEST(TSConfigResolverLoad, ReadsAJsoncFileWithUrlsAndWildcardKeys) {
    TempDir root;
    writeFile(root / "tsconfig.json", R"({
  "$schema": "https://json.schemastore.org/tsconfig", // where editors find the schema
  /* the mapping */
  "compilerOptions": {
    "baseUrl": ".",
    "strict": true,
    "paths": {
      "@/*": ["./src/*/index", "src/*",],
      "~lib": ["lib/main"],
      "bad-string": "src/x",
      "bad-number": ["src/x", 3],
      "empty": [],
    },
  },
})");
    std::optional<TSConfigResolver> resolver = TSConfigResolver::loadIfPresent(root.path());
    ASSERT_TRUE(resolver);
    EXPECT_EQ(resolver->config.configDir, root.path());
    // The base folder is kept as written; it is joined with the configuration's folder only when a
    // specifier is resolved.
    EXPECT_EQ(resolver->config.baseUrl, ".");
    // A mapping whose value is not a list is dropped, and so is one with any element that is not a
    // string: "bad-number" loses "src/x" too. An empty list is valid and stays as a key without
    // targets.
    const Paths expected{{"@/*", {"./src/*/index", "src/*"}}, {"~lib", {"lib/main"}}, {"empty", {}}};
    EXPECT_EQ(resolver->config.paths, expected);
}

TEST(TSConfigResolverLoad, KeepsTheFilesOrderOfPathKeys) {
    TempDir root;
    writeFile(root / "tsconfig.json", R"({"compilerOptions": {"paths": {"z/*": ["a"], "a/*": ["b"], "m": ["c"]}}})");
    std::optional<TSConfigResolver> resolver = TSConfigResolver::loadIfPresent(root.path());
    ASSERT_TRUE(resolver);
    std::vector<std::string> keys;
    for (const auto& entry : resolver->config.paths) keys.push_back(entry.first);
    EXPECT_EQ(keys, (std::vector<std::string>{"z/*", "a/*", "m"}));
}

TEST(TSConfigResolverLoad, TakesTsconfigFirstAndNeverFallsBackFromIt) {
    const std::string valid = R"({"compilerOptions": {"baseUrl": "src"}})";
    // Puts 100,000 nested lists after the base folder. Parsing must get through them and still
    // deliver "deep", so its depth cannot be tied to a call stack that would run out.
    const std::string deep = R"({"compilerOptions": {"baseUrl": "deep", "x": )" + std::string(100000, '[') +
                             std::string(100000, ']') + "}}";
    struct Case {
        const char* name;
        std::optional<std::string> tsconfig;
        std::optional<std::string> jsconfig;
        // Compared only when a resolver is expected; in the other cases it is merely a
        // placeholder.
        std::optional<std::string> expectedBaseUrl;
        bool expectResolver;
    };
    // A tsconfig.json that exists but cannot be parsed, is not UTF-8 or has no object at its top
    // gives no resolver, even beside a valid jsconfig.json. Once the top level is an object,
    // missing or wrongly typed settings are merely left out: the resolver exists without a base
    // folder. A "baseUrl" outside "compilerOptions" is not picked up.
    const Case cases[] = {
        {"neither file", std::nullopt, std::nullopt, std::nullopt, false},
        {"jsconfig alone", std::nullopt, valid, "src", true},
        {"both", R"({"compilerOptions": {"baseUrl": "lib"}})", valid, "lib", true},
        {"broken tsconfig shadows jsconfig", "{\"compilerOptions\": {", valid, std::nullopt, false},
        {"top level not an object", "[1, 2]", valid, std::nullopt, false},
        {"not UTF-8", "{\"compilerOptions\": {\"baseUrl\": \"\xff\"}}", valid, std::nullopt, false},
        {"no compilerOptions", "{\"extends\": \"./base.json\"}", std::nullopt, std::nullopt, true},
        {"compilerOptions not an object", R"({"compilerOptions": "src", "baseUrl": "x"})", std::nullopt, std::nullopt,
         true},
        {"nested a hundred thousand levels", deep, std::nullopt, "deep", true},
        {"baseUrl not a string", R"({"compilerOptions": {"baseUrl": 1, "paths": []}})", std::nullopt, std::nullopt,
         true},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so that no file of an earlier case can stand in for one that
        // should be absent.
        TempDir root;
        if (c.tsconfig) writeFile(root / "tsconfig.json", *c.tsconfig);
        if (c.jsconfig) writeFile(root / "jsconfig.json", *c.jsconfig);
        std::optional<TSConfigResolver> resolver = TSConfigResolver::loadIfPresent(root.path());
        ASSERT_EQ(resolver.has_value(), c.expectResolver) << c.name;
        if (!resolver) continue;
        EXPECT_EQ(resolver->config.baseUrl, c.expectedBaseUrl) << c.name;
        EXPECT_EQ(resolver->config.configDir, root.path()) << c.name;
    }
}

TEST(TSConfigResolverLoad, AFolderNamedTsconfigMeansNoResolver) {
    TempDir root;
    // The name exists but cannot be read as a file. That counts as a broken tsconfig.json, so the
    // valid jsconfig.json beside it is not consulted.
    fs::create_directories(root / "tsconfig.json");
    writeFile(root / "jsconfig.json", "{}");
    EXPECT_FALSE(TSConfigResolver::loadIfPresent(root.path()));
}

TEST(TSConfigResolverResolve, ExactKeysThenWildcardsThenTheSpecifierItself) {
    TempDir root;
    // Both "src/lib/api.ts" and "src/lib/api/index.ts" exist, so the first case also shows that a
    // file is preferred to a folder's index.
    for (const char* file : {"src/lib/api.ts", "src/lib/api/index.ts", "lib/main.js", "alt/two.tsx", "shared/ui.ts",
                             "vendor/thing/index.jsx", "mod.ts", "src/core/impl/main.ts", "dup/x/x.ts"})
        writeFile(root / file, "");
    TSConfigResolver resolver = resolverIn(
        root, std::nullopt,
        {{"@/*", {"missing/*", "src/*"}},
         {"~lib", {"nowhere", "lib/main"}},
         {"two/*", {"alt/*"}},
         {"ui", {"shared/ui"}},
         {"@*", {"vendor/*"}},
         {"lib/*/impl", {"src/*/impl/main"}},
         {"dup/*", {"dup/*/*"}},
         {"a*a", {"mod"}},
         {"*", {"nowhere/*"}}});

    struct Case {
        const char* specifier;
        const char* expected;
    };
    const Case cases[] = {
        {"@/lib/api", "src/lib/api.ts"},  // the second target, the first candidate that exists
        {"~lib", "lib/main.js"},          // an exact key, its targets in order
        {"~lib/extra", ""},               // a key without "*" is never a prefix
        {"two/two", "alt/two.tsx"},
        {"ui", "shared/ui.ts"},
        {"@thing", "vendor/thing/index.jsx"},  // "@/*" does not apply, "@*" does
        {"lib/core/impl", "src/core/impl/main.ts"},  // prefix and suffix around the first "*"
        {"dup/x", "dup/x/x.ts"},                       // every "*" of a target takes the middle
        {"a", ""},                             // shorter than "a" + "a"
        {"aa", "mod.ts"},
        {"mod", "mod.ts"},                     // "*" applies but misses; the specifier itself is found
        {"react", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(resolved(resolver, root, c.specifier), c.expected) << c.specifier;
}

TEST(TSConfigResolverResolve, TheFirstApplicableWildcardInFileOrderWins) {
    TempDir root;
    writeFile(root / "short/ui/button.ts", "");
    writeFile(root / "long/button.ts", "");
    // Both keys fit "@app/ui/button". The first leaves "ui/button" and leads to
    // "short/ui/button.ts"; the longer prefix of the second gives it no preference, so reordering
    // the keys would change the result.
    TSConfigResolver resolver = resolverIn(root, std::nullopt, {{"@app/*", {"short/*"}}, {"@app/ui/*", {"long/*"}}});
    EXPECT_EQ(resolved(resolver, root, "@app/ui/button"), "short/ui/button.ts");
}

TEST(TSConfigResolverResolve, TargetsAndFallbackLieUnderBaseUrl) {
    TempDir root;
    writeFile(root / "src/lib/api.ts", "");
    writeFile(root / "web/src/components/Card.tsx", "");
    const std::string absolute = (root / "web").string();

    // "." and an empty string both mean the configuration's own folder. With no mappings, only the
    // fallback to the specifier itself is at work.
    EXPECT_EQ(resolved(resolverIn(root, ".", {}), root, "src/lib/api"), "src/lib/api.ts");
    EXPECT_EQ(resolved(resolverIn(root, "", {}), root, "src/lib/api"), "src/lib/api.ts");
    // Targets are taken from the base folder, not from the configuration's: "#c/Card" becomes
    // "components/Card" below "web/src".
    EXPECT_EQ(resolved(resolverIn(root, "./web/src/", {{"#c/*", {"components/*"}}}), root, "#c/Card"),
              "web/src/components/Card.tsx");
    // An absolute base folder is used as it is and not appended to the configuration's folder.
    EXPECT_EQ(resolved(resolverIn(root, absolute, {}), root, "src/components/Card"), "web/src/components/Card.tsx");
    // A specifier may climb out of the base folder: "web" followed by "../src/lib/api" ends in
    // "src", beside "web".
    EXPECT_EQ(resolved(resolverIn(root, "web", {}), root, "../src/lib/api"), "src/lib/api.ts");
}

TEST(FirstExistingFile, ProbesExtensionsThenIndexFilesAndNameWithExtensionAlone) {
    struct Case {
        const char* name;
        std::vector<const char*> files;
        std::vector<const char*> folders;
        const char* base;
        const char* expected;
    };
    // A base without an extension is tried with the known extensions and then as a folder with an
    // index file. One that has an extension is tried only as it stands, so "Button.styles" does
    // not find "Button.styles.ts". That check also accepts a folder, "icons.pack", whereas plain
    // "assets" needs an index inside. The leading dot of ".env" does not count as an extension.
    const Case cases[] = {
        {"tsx sibling", {"util.tsx", "util.jsx"}, {}, "util", "util.tsx"},
        {"order of extensions", {"util.jsx", "util.js"}, {}, "util", "util.js"},
        {"index file", {"util/index.js"}, {}, "util", "util/index.js"},
        {"file before index", {"util.js", "util/index.ts"}, {}, "util", "util.js"},
        {"index order", {"util/index.jsx", "util/index.tsx"}, {}, "util", "util/index.tsx"},
        {"extension probed alone", {"Button.styles.ts"}, {}, "Button.styles", ""},
        {"existing name with extension", {"Button.styles"}, {}, "Button.styles", "Button.styles"},
        {"folder with an extension", {}, {"icons.pack"}, "icons.pack", "icons.pack"},
        {"folder without index", {}, {"assets"}, "assets", ""},
        {"dot file has no extension", {".env.ts"}, {}, ".env", ".env.ts"},
    };
    for (const Case& c : cases) {
        TempDir root;
        for (const char* file : c.files) writeFile(root / file, "");
        for (const char* folder : c.folders) fs::create_directories(root / folder);
        std::optional<fs::path> found = firstExistingFile(root / c.base);
        // An empty expectation means that nothing may be found; the conversion gives "" for an
        // absent result.
        EXPECT_EQ(found ? relativePath(*found, root.path()) : std::string(), c.expected) << c.name;
    }
}

TEST(FirstExistingFile, ANulInTheNameMatchesNothing) {
    TempDir root;
    writeFile(root / "a.ts", "");
    // The length is spelled out because a string built from the literal alone would end at the
    // NUL. That would leave "a", for which "a.ts" is found, and the test would no longer try a
    // name with a NUL.
    EXPECT_FALSE(firstExistingFile(root.path() / std::string("a\0b", 3)));
    EXPECT_FALSE(resolveTarget(std::string_view("a\0.ts", 5), root.path()));
}
