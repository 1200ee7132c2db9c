/*
 * Feeds quoted import specifiers to the resolver from one fixed importer and compares the whole
 * result: a path relative to the project root, or a diagnostic with reason and message. Each test
 * lays out its files in a temporary folder, resolves through a shared helper, and builds the
 * expected value with a success or a failure helper. The cases cover relative specifiers, bare
 * ones with and without a configuration, and the order and freshness of file system probes.
 */
#include "Resolution/JSImportResolution.h"

#include "Resolution/TSConfigResolver.h"
#include "Support/PathProbeRecording.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace lanternmoth;
using namespace lanternmoth::testing;

namespace {

using Reason = ResolutionDiagnostic::Reason;

// No test creates this file: resolution depends on its folder, src/app, so the expected results
// must hold without the importer on disk.
const std::string kImporter = "src/app/main.ts";

JSImportResolution resolveFrom(const TempDir& root, std::string_view source, const TSConfigResolver* tsconfig = nullptr) {
    return resolveJSImportSource(source, root / kImporter, root.path(), tsconfig, kImporter);
}

JSImportResolution resolvedTo(std::string path) { return {std::move(path), std::nullopt}; }

// The diagnostic carries the importer relative to the root, so comparing with this value also
// fails if the absolute path leaks into it.
JSImportResolution failed(Reason reason, std::string spec, std::string message) {
    return {std::nullopt, ResolutionDiagnostic{kImporter, std::move(spec), reason, std::move(message)}};
}

} // namespace

TEST(JSImportResolution, RelativeSpecifiersProbeNextToTheImporter) {
    struct Case {
        const char* name;
        std::vector<const char*> files;
        std::vector<const char*> folders;
        const char* source;
        JSImportResolution expected;
    };
    // Relative paths start at src/app, so '../../../outside' passes src and the root and ends
    // above it. A last part with a dot counts as having an extension: './icons.pack' resolves to
    // the folder itself, while './Button.styles' fails although Button.styles.ts exists.
    const Case cases[] = {
        {"tsx sibling", {"src/app/util.tsx"}, {}, "'./util'", resolvedTo("src/app/util.tsx")},
        {"index file", {"src/app/util/index.js"}, {}, "'./util'", resolvedTo("src/app/util/index.js")},
        {"file before folder index", {"src/app/util.js", "src/app/util/index.ts"}, {}, "\"./util\"",
         resolvedTo("src/app/util.js")},
        {"parent folder", {"src/shared/x.ts"}, {}, "'../shared/x'", resolvedTo("src/shared/x.ts")},
        {"backquotes", {"src/app/util.ts"}, {}, "`./util`", resolvedTo("src/app/util.ts")},
        {"folder with an extension", {}, {"src/app/icons.pack"}, "'./icons.pack'", resolvedTo("src/app/icons.pack")},
        {"own folder through its index", {"src/app/index.ts"}, {}, "'.'", resolvedTo("src/app/index.ts")},
        {"extension probed alone", {"src/app/Button.styles.ts"}, {}, "'./Button.styles'",
         failed(Reason::fileNotFound, "./Button.styles", "File './Button.styles' does not exist")},
        {"folder without index", {}, {"src/app/assets"}, "'./assets'",
         failed(Reason::fileNotFound, "./assets", "File './assets' does not exist")},
        {"above the root", {}, {}, "'../../../outside'",
         failed(Reason::fileNotFound, "../../../outside", "File '../../../outside' does not exist")},
    };
    for (const Case& c : cases) {
        TempDir root;
        for (const char* file : c.files) writeFile(root / file, "");
        for (const char* folder : c.folders) fs::create_directories(root / folder);
        EXPECT_EQ(resolveFrom(root, c.source), c.expected) << c.name;
    }
}

TEST(JSImportResolution, BareSpecifiersWithoutAConfigurationAreExternalOrUnmapped) {
    TempDir root;
    // The target exists, so the failures below come from the lack of a mapping and not from a
    // missing file.
    writeFile(root / "src/lib/api.ts", "");
    EXPECT_EQ(resolveFrom(root, "'react'"),
              failed(Reason::externalModule, "react", "Module 'react' is external (not scanned)"));
    EXPECT_EQ(resolveFrom(root, "'@/lib/api'"),
              failed(Reason::noTsConfig, "@/lib/api",
                     "Could not resolve '@/lib/api' \u2192 No paths mapping found in tsconfig.json"));
    // Without a configuration there is no base folder, so a path-like bare specifier is a package too.
    EXPECT_EQ(resolveFrom(root, "'src/lib/api'").diagnostic->reason, Reason::externalModule);
}

TEST(JSImportResolution, BareSpecifiersGoThroughTheConfiguration) {
    TempDir root;
    writeFile(root / "src/lib/api.ts", "");
    // With both api.ts and api.tsx present, the expectations below also fix that .ts wins over
    // .tsx.
    writeFile(root / "src/lib/api.tsx", "");
    // For '@/lib/api' the star stands for lib/api, giving src/lib/api and then src/lib/api.ts.
    // 'src/lib/api' matches no pattern and is found through baseUrl instead.
    writeFile(root / "jsconfig.json", R"({"compilerOptions": {"baseUrl": ".", "paths": {"@/*": ["src/*"]}}})");
    std::optional<TSConfigResolver> tsconfig = TSConfigResolver::loadIfPresent(root.path());
    ASSERT_TRUE(tsconfig);

    EXPECT_EQ(resolveFrom(root, "'@/lib/api'", &*tsconfig), resolvedTo("src/lib/api.ts"));
    EXPECT_EQ(resolveFrom(root, "'src/lib/api'", &*tsconfig), resolvedTo("src/lib/api.ts"));
    // The message names tsconfig.json even though the mapping came from jsconfig.json.
    EXPECT_EQ(resolveFrom(root, "'@/lib/missing'", &*tsconfig),
              failed(Reason::noTsConfig, "@/lib/missing",
                     "Could not resolve '@/lib/missing' \u2192 No paths mapping found in tsconfig.json"));
    EXPECT_EQ(resolveFrom(root, "'lodash/fp'", &*tsconfig),
              failed(Reason::externalModule, "lodash/fp", "Module 'lodash/fp' is external (not scanned)"));
}

TEST(JSImportResolution, EveryResolutionAsksTheFileSystemAfresh) {
    TempDir root;
    PathProbeRecording recording;
    EXPECT_FALSE(resolveFrom(root, "'./util'").resolved);
    // Taking the probes also empties the recording, so the last expectation sees only those of the
    // second resolution.
    const std::size_t firstProbes = recording.take().size();
    // Made between two imports of one analysis: the second one finds it.
    writeFile(root / "src/app/util.ts", "");
    EXPECT_EQ(resolveFrom(root, "'./util'"), resolvedTo("src/app/util.ts"));
    EXPECT_GT(firstProbes, 1u);
    // The .ts candidate comes first and now exists, so one successful probe ends the search. An
    // empty list here would mean the earlier miss had been remembered.
    EXPECT_EQ(recording.take(), (std::vector<PathProbe>{{root / "src/app/util.ts", true}}));
}
