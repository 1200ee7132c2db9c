/*
 * Checks how a RecordsFolder opens its folder and how it replaces and reads records by name.
 * Records go in through replaceWith, which encodes them with ProjectCache and hands the bytes to
 * replace, and come back through load or readBytes. The main test runs in sequence on a single
 * record name, so each step clears away what the last one left.
 */
#include "Cache/RecordsFolder.h"

#include "Cache/Hashing.h"
#include "Cache/ProjectCache.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace lanternmoth {
namespace {

using lanternmoth::testing::readFile;
using lanternmoth::testing::TempDir;
using lanternmoth::testing::writeFile;
namespace fs = std::filesystem;

CachedFileResult sampleRecord(const std::string& hash) {
    CachedFileResult record;
    record.fileHash = hash;
    record.symbols.push_back(Symbol{"src/a.ts:main:function", SymbolKind::function, {1, 1, 3, 2}, {}, {}});
    record.calls = {{"src/a.ts:main:function", "helper"}};
    return record;
}

bool replaceWith(const RecordsFolder& folder, const std::string& name, const CachedFileResult& record) {
    // The encoded value is used without a check, so a record passed here must be one that can be
    // encoded.
    return folder.replace(name, *ProjectCache::encodeRecord(record));
}

TEST(RecordsFolderTest, RecordsAreReplacedByNameAndNeverThroughWhatWasPlantedThere) {
    TempDir files;
    TempDir elsewhere;
    writeFile(elsewhere / "victim", "precious");
    std::optional<RecordsFolder> folder = RecordsFolder::open(files.path());
    ASSERT_TRUE(folder);
    const std::string name = RecordsFolder::recordName("src/a.ts");
    // Hashing the path gives a flat file name, so the slash in "src/a.ts" creates no subfolder.
    EXPECT_EQ(name, sha256Hex("src/a.ts") + ".json");

    ASSERT_TRUE(replaceWith(*folder, name, sampleRecord("first")));
    ASSERT_TRUE(replaceWith(*folder, name, sampleRecord("second")));
    EXPECT_EQ(folder->load(name, RecordParts::all), sampleRecord("second"));
    EXPECT_EQ(folder->load(name, RecordParts::importsAndCalls)->calls, sampleRecord("second").calls);

    // A link in the record's place is replaced, not written through.
    fs::remove(files / name);
    fs::create_symlink(elsewhere / "victim", files / name);
    ASSERT_TRUE(replaceWith(*folder, name, sampleRecord("third")));
    EXPECT_EQ(readFile(elsewhere / "victim"), "precious");
    EXPECT_FALSE(fs::is_symlink(files / name));

    // A pipe or a folder in its place reads as nothing, at once; the folder cannot be replaced.
    fs::remove(files / name);
    // Opening a pipe for reading normally waits for a writer, and none exists here, so an ordinary
    // open would hang the test.
    ASSERT_EQ(mkfifo((files / name).c_str(), 0644), 0);
    EXPECT_FALSE(folder->readBytes(name));
    fs::remove(files / name);
    fs::create_directory(files / name);
    EXPECT_FALSE(folder->load(name, RecordParts::all));
    EXPECT_FALSE(replaceWith(*folder, name, sampleRecord("fourth")));
    // The one entry allowed is the folder at `name`; a second would be left over from a
    // replacement.
    EXPECT_EQ(std::distance(fs::directory_iterator(files.path()), fs::directory_iterator()), 1)
        << "a temporary was left";
}

TEST(RecordsFolderTest, AFolderThatIsALinkOrMissingIsNotOpened) {
    TempDir scratch;
    fs::create_directory(scratch / "real");
    // The link points to a folder that opens under its own name, so the refusal is due to the
    // link.
    fs::create_symlink(scratch / "real", scratch / "linked");
    EXPECT_FALSE(RecordsFolder::open(scratch / "linked"));
    EXPECT_FALSE(RecordsFolder::open(scratch / "missing"));
    EXPECT_TRUE(RecordsFolder::open(scratch / "real"));
}

} // namespace
} // namespace lanternmoth
