/*
 * Exercises Python import handling in two stages: text helpers cut an import statement into
 * ImportEntry values, and resolvePythonModule turns one entry into a path inside the project, a
 * notFound or an external outcome. resolveStatement chains the stages, passing the parsed module,
 * name and submodule preference on to the resolver. Most tests run a table of cases and stream the
 * failing statement. Tests that depend on which files exist use either the shared kFixture tree or
 * a TempDir that they fill themselves.
 */
#include "Resolution/PythonImportResolution.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <ostream>

namespace lanternmoth {
// Readable failures instead of byte dumps.
static void PrintTo(const ImportEntry& entry, std::ostream* out) {
    *out << "{" << entry.localName << ", " << entry.moduleSpec << ", " << entry.displayImportPath << ", "
         << (entry.preferSubmodule ? "from" : "import") << ", " << entry.submoduleName.value_or("<none>") << "}";
}
static void PrintTo(const PythonResolution& resolution, std::ostream* out) {
    // The enum value is the index, so the words must stay in the order of Outcome's enumerators,
    // and a new outcome needs a word here or the index runs past the array.
    static const char* const words[] = {"resolved", "notFound", "external"};
    *out << words[static_cast<int>(resolution.outcome)] << " " << resolution.path;
}
} // namespace lanternmoth

using namespace lanternmoth;
using namespace lanternmoth::testing;

namespace {

using Entries = std::vector<ImportEntry>;
using Outcome = PythonResolution::Outcome;

// The module serves as both the spec and the display path, so it is copied into each; the local
// name is used once and can be moved.
ImportEntry plain(std::string local, std::string module) { return {std::move(local), module, module, false, std::nullopt}; }

// The display path joins module and name, whatever the alias: from("c", "m", "b") expects "m
// import b" while binding c.
ImportEntry from(std::string local, const std::string& module, const std::string& name) {
    return {std::move(local), module, module + " import " + name, true, name};
}

// Both unresolved outcomes are expected with an empty path.
const PythonResolution kNotFound{Outcome::notFound, {}};
const PythonResolution kExternal{Outcome::external, {}};
PythonResolution resolvedTo(std::string path) { return {Outcome::resolved, std::move(path)}; }

/// Resolves the single entry of `statement` as the plugin would for the file at `importer`.
PythonResolution resolveStatement(std::string_view statement, const fs::path& root, const std::string& importer) {
    const Entries entries = parsePythonImportStatement(statement);
    // The resolver takes one entry at a time, so a statement that binds none or several is a
    // mistake in the test table. ADD_FAILURE is used because ASSERT macros need a function
    // returning void.
    if (entries.size() != 1) {
        ADD_FAILURE() << statement << " gives " << entries.size() << " entries";
        return {};
    }
    const ImportEntry& entry = entries.front();
    // The importer is given relative to the root and joined here, because leading dots are
    // followed from the importing file's folder.
    return resolvePythonModule(entry.moduleSpec, root / importer, root, entry.preferSubmodule, entry.submoduleName);
}

const fs::path kFixture = fs::path(LANTERNMOTH_FIXTURES) / "python";

} // namespace

// Entries are compared in source order. "import os.path" binds just the first part, os, but keeps
// the whole module, whereas "import a.b as c" binds c to a.b. Stray commas add no entry, comments
// and line continuations vanish, and a statement that lacks a part gives an empty list. "importer
// x" shows that the keyword must end as a word.
TEST(PythonImportStatement, SplitsEveryFormIntoTheNamesItBinds) {
    const struct {
        const char* statement;
        Entries entries;
    } cases[] = {
        {"import os.path", {plain("os", "os.path")}},
        {"import numpy as np, sys", {plain("np", "numpy"), plain("sys", "sys")}},
        {"import a.b as c", {plain("c", "a.b")}},
        {"import a,, b,", {plain("a", "a"), plain("b", "b")}},
        {"from pkg.sub import name as alias", {from("alias", "pkg.sub", "name")}},
        {"from . import utils", {from("utils", ".", "utils")}},
        {"from ..core import engine, models", {from("engine", "..core", "engine"), from("models", "..core", "models")}},
        {"from m import *", {from("*", "m", "*")}},
        {"from m import (a, b)", {from("a", "m", "a"), from("b", "m", "b")}},
        {"from m import(a)", {from("a", "m", "a")}},
        {"from m import (\n    a,  # the first\n    b as c,\n)", {from("a", "m", "a"), from("c", "m", "b")}},
        {"from m import a, \\\n    b", {from("a", "m", "a"), from("b", "m", "b")}},
        {"import os, \\\n    sys", {plain("os", "os"), plain("sys", "sys")}},
        {"from m import a  # b, c", {from("a", "m", "a")}},
        {"from m import a\r\n", {from("a", "m", "a")}},
        // Unicode white space around the statement and its parts is trimmed like spaces.
        {"\u3000import a,\u00A0b\u2003\u2029", {plain("a", "a"), plain("b", "b")}},
        {"from import x", {}},
        {"from m", {}},
        {"import", {}},
        {"importer x", {}},
        {"x = 1", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parsePythonImportStatement(c.statement), c.entries) << c.statement;
}

// A text that cannot be split comes back untouched, including its outer spaces, as " as alias"
// shows. The separator is "as" between plain spaces, so tabs around it do not split, and two of
// them, as in "a as b as c", leave the text whole. After a split both sides are trimmed, which
// turns "name  as  alias" into name and alias.
TEST(PythonImportStatement, SplitsAnAliasOnlyWhenBothSidesAreThere) {
    using Split = std::pair<std::string, std::optional<std::string>>;
    const struct {
        const char* text;
        Split split;
    } cases[] = {
        {"name as alias", {"name", "alias"}},
        {"name  as  alias", {"name", "alias"}},
        {"name as \u3000alias\u00A0", {"name", "alias"}},
        {"a as b as c", {"a as b as c", std::nullopt}},
        {" as alias", {" as alias", std::nullopt}},
        {"name as ", {"name as ", std::nullopt}},
        {"name\tas\talias", {"name\tas\talias", std::nullopt}},
        {"alias", {"alias", std::nullopt}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitAs(c.text), c.split) << c.text;
}

// The count is the number of dots before the first other character; later dots belong to the name,
// so ".a.b" gives 1 and "a.b". A text of dots alone leaves an empty name.
TEST(PythonImportStatement, CountsLeadingDots) {
    using Split = std::pair<std::size_t, std::string>;
    EXPECT_EQ(splitLeadingDots("..pkg"), (Split{2, "pkg"}));
    EXPECT_EQ(splitLeadingDots(".a.b"), (Split{1, "a.b"}));
    EXPECT_EQ(splitLeadingDots("..."), (Split{3, ""}));
    EXPECT_EQ(splitLeadingDots("pkg.sub"), (Split{0, "pkg.sub"}));
    EXPECT_EQ(splitLeadingDots(""), (Split{0, ""}));
}

TEST(PythonImportStatement, TrimsUnicodeWhiteSpaceOnly) {
    // White space between x and y stays, as trimming works on the two ends.
    EXPECT_EQ(trimWhiteSpace("\t\n\u0085\u00A0\u2028 x y\u3000\u2009\r"), "x y");
    // Zero-width characters and the byte-order mark are not white space.
    EXPECT_EQ(trimWhiteSpace("\u200Bx\uFEFF"), "\u200Bx\uFEFF");
    EXPECT_EQ(trimWhiteSpace(" \u00A0 "), "");
}

// One dot stands for the importer's folder and each further dot climbs one level, so "..core" in
// app/api/v.py means app/core. Every candidate is written first, then the current winner is
// deleted in each round, so the next in the list has to take over.
TEST(PythonImportResolution, TriesTheSubmoduleThenThePackageOfARelativeImport) {
    const struct {
        const char* importer;
        const char* statement;
        std::vector<std::string> candidates; // in the order they win
    } cases[] = {
        {"app/main.py", "from . import utils", {"app/utils/__init__.py", "app/utils.py", "app/__init__.py"}},
        {"app/api/v.py",
         "from ..core import engine",
         {"app/core/engine/__init__.py", "app/core/engine.py", "app/core/__init__.py", "app/core.py"}},
    };
    for (const auto& c : cases) {
        const TempDir project;
        writeFile(project / c.importer, "");
        for (const std::string& candidate : c.candidates) writeFile(project / candidate, "");
        for (const std::string& candidate : c.candidates) {
            EXPECT_EQ(resolveStatement(c.statement, project.path(), c.importer), resolvedTo(candidate)) << c.statement;
            // Just the file goes and its folder stays: after the first round app/utils still
            // exists, yet app/utils.py has to win, so a folder without __init__.py does not count
            // as a package.
            fs::remove(project / candidate);
        }
        // With no candidate left a relative import is notFound, never external, because dots point
        // into the importer's own surroundings.
        EXPECT_EQ(resolveStatement(c.statement, project.path(), c.importer), kNotFound) << c.statement;
    }
    EXPECT_EQ(parsePythonImportStatement("from . import utils").front().displayImportPath, ". import utils");
}

TEST(PythonImportResolution, ResolvesAbsoluteImportsUnderTheRoot) {
    const struct {
        const char* importer;
        const char* statement;
        PythonResolution expected;
    } cases[] = {
        {"app/main.py", "import m", resolvedTo("m/__init__.py")}, // the package wins over m.py
        {"app/main.py", "import lib.tools", resolvedTo("lib/tools.py")},
        {"app/main.py", "from app.core import engine", resolvedTo("app/core/engine.py")},
        {"app/main.py", "from app.models import load", resolvedTo("app/models.py")},
        {"app/main.py", "from app import nothing", resolvedTo("app/__init__.py")},
        {"app/main.py", "from pkg import other", resolvedTo("pkg/other.py")},
        {"app/main.py", "from . import models", resolvedTo("app/models.py")},
        {"app/api/v.py", "from ..core import engine", resolvedTo("app/core/engine.py")},
        // The folder pkg exists, so the module should be in the project.
        {"app/main.py", "from pkg import thing", kNotFound},
        {"app/main.py", "import pkg", kNotFound},
        {"app/main.py", "import os.path", kExternal},
        {"app/main.py", "from os import path", kExternal},
    };
    for (const auto& c : cases) EXPECT_EQ(resolveStatement(c.statement, kFixture, c.importer), c.expected) << c.statement;
}

TEST(PythonImportResolution, CountsATopLevelModuleFileAsInsideTheProject) {
    const TempDir project;
    writeFile(project / "solo.py", "");
    // main.py is never written, so the resolver has to work from the importer's path without
    // needing the file.
    EXPECT_EQ(resolvePythonModule("solo", project / "main.py", project.path(), false, std::nullopt), resolvedTo("solo.py"));
    EXPECT_EQ(resolvePythonModule("solo.part", project / "main.py", project.path(), false, std::nullopt), kNotFound);
    EXPECT_EQ(resolvePythonModule("other", project / "main.py", project.path(), false, std::nullopt), kExternal);
}

TEST(PythonImportResolution, GivesNotFoundForAnEmptyModule) {
    // The name "app" is a real package under the root, so an empty module that was simply skipped
    // over could resolve to it; the module has to be rejected first.
    for (const char* spec : {"", " \u3000"})
        EXPECT_EQ(resolvePythonModule(spec, kFixture / "app/main.py", kFixture, true, "app"), kNotFound) << spec;
}

TEST(PythonImportResolution, ANameHoldingASlashOrNulNamesNothing) {
    const TempDir scratch;
    // The project sits one level below scratch, so the three dots in app/main.py step through app
    // and project to scratch, where secret.py lies outside the root.
    const fs::path project = scratch / "project";
    writeFile(project / "app/main.py", "");
    writeFile(project / "x/__init__.py", "");
    // The text file is no module; it is there to make the folder x/a exist.
    writeFile(project / "x/a/notes.txt", "");
    writeFile(scratch / "secret.py", "");
    // An absolute path without its extension: adding ".py" to it would give a real file, so the
    // expected outcomes show that the name was not used as a path.
    const std::string secret = (scratch / "secret").string();
    const struct {
        // A std::string rather than a char pointer, because one statement contains a NUL byte. Its
        // length of 17 counts the 15 characters of "from x import a", the NUL and the "b".
        std::string statement;
        PythonResolution expected;
    } cases[] = {
        // A name holding "/" would otherwise restart the path at the file-system root.
        {"from x import " + secret, resolvedTo("x/__init__.py")},
        {"from x." + secret + " import y", kNotFound},
        {"import " + secret, kExternal},
        // The file system would read only up to the NUL byte, "x/a", which exists.
        {std::string("from x import a\0b", 17), resolvedTo("x/__init__.py")},
        // Dots climb by folders, above the root too: what is found there keeps its absolute path.
        {"from .. import x", resolvedTo("x/__init__.py")},
        {"from ... import secret", resolvedTo(secret + ".py")},
        {"from ........ import tmp", kNotFound},
    };
    for (const auto& c : cases) EXPECT_EQ(resolveStatement(c.statement, project, "app/main.py"), c.expected) << c.statement;
}

TEST(PythonImportStatement, AStatementRepeatingAHugeModuleBindsNothing) {
    // 5,000 names after a 10 KB module would repeat the module 5,000 times over.
    std::string names;
    // The list ends in a comma, which adds no name, so the count below is 5,000 and not 5,001.
    for (int i = 0; i < 5000; ++i) names += "a" + std::to_string(i) + ",";
    // Here the modules alone would take 10,000 x 5,000 bytes, about 50 MB; with the 200-byte
    // module below they take about 1 MB, which is still accepted.
    EXPECT_TRUE(parsePythonImportStatement("from " + std::string(10000, 'm') + " import " + names).empty());
    // Long but real-sized statements still read whole.
    EXPECT_EQ(parsePythonImportStatement("from " + std::string(200, 'm') + " import " + names).size(), 5000u);
}
