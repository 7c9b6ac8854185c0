/*
 * Builds small archives in memory, opens them as byte spans and extracts them into temporary
 * folders, checking both what lands on disk and the exact error text. Broken archives are made in
 * two ways: an entry's fields are changed before write_archive lays out the file, which keeps the
 * structure around it valid, or finished bytes are overwritten or cut. Errors can surface at two
 * points, in Archive::open for the central directory and in extract_all for local headers, data
 * and names, so tests assert that opening succeeds before they expect extraction to fail. The
 * strings holding the archives are kept alive while the reader uses them.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "book/zip_reader.hpp"
#include "docs/zip_fixtures.hpp"

namespace tov {
namespace {

using namespace testing_docs;
namespace fs = std::filesystem;

// ---- content of each compression method ---------------------------------

struct MethodCase {
    // The number as it stands in the zip header, one of those that file_entry can compress.
    std::uint16_t method;
    std::size_t lines;  // 0: empty file
};
// Every method meets an empty file, one far smaller than a chunk and one of several chunks, so
// that both the end of a stream and its continuation over a full buffer are tried.
constexpr MethodCase kMethodCases[] = {
    {0, 0}, {0, 3}, {0, 20000},  //
    {8, 0}, {8, 3}, {8, 20000},  //
    {12, 0}, {12, 3}, {12, 20000},
    {93, 0}, {93, 3}, {93, 20000},
};

TEST(ZipReader, ExtractsEveryCompressionMethod) {
    for (const auto& c : kMethodCases) {
        SCOPED_TRACE(testing::Message() << "method " << c.method << ", lines " << c.lines);
        const std::string content = long_text(c.lines);
        const std::string zip =
            zipwrite::write_archive({folder_entry("docs/"), file_entry("docs/book.txt", content, c.method)});
        // A new folder for each case, so that no file of an earlier method can pass for the result
        // of this one.
        TempFolder tmp;
        auto archive = zip::Archive::open(bytes_of(zip));
        ASSERT_TRUE(archive.ok()) << archive.error().message;
        auto r = zip::extract_all(*archive, tmp.path());
        ASSERT_TRUE(r.ok()) << r.error().message;
        EXPECT_EQ(read_file(tmp.path() / "docs" / "book.txt"), content);
    }
}

// The names are deliberately unsorted, with b.txt ahead of a/, so a reader that sorted its entries
// would fail. The expected flags also show that folders are told by the "/" at the end of the
// name.
TEST(ZipReader, ListsEntriesInCentralDirectoryOrder) {
    const std::string zip = zipwrite::write_archive(
        {file_entry("b.txt", "b"), folder_entry("a/"), file_entry("a/c.txt", "c", 0), folder_entry("z/")});
    auto archive = zip::Archive::open(bytes_of(zip));
    ASSERT_TRUE(archive.ok());
    std::vector<std::pair<std::string, bool>> seen;
    for (const auto& e : archive->entries()) seen.emplace_back(e.name, e.is_folder());
    const std::vector<std::pair<std::string, bool>> expected{
        {"b.txt", false}, {"a/", true}, {"a/c.txt", false}, {"z/", true}};
    EXPECT_EQ(seen, expected);
}

TEST(ZipReader, ExtractsFoldersFilesAndEmptiesExistingFiles) {
    TempFolder tmp;
    fs::create_directories(tmp.path() / "a");
    // Longer than the new content: were the file not emptied first, "new" would be followed by the
    // rest of the old text.
    std::ofstream(tmp.path() / "a" / "old.txt") << "a much longer old content";
    // The folder a/ exists already and must be accepted, while deep/x/ has no entry of its own and
    // must be created for the file in it.
    const std::string zip = zipwrite::write_archive(
        {folder_entry("a/"), folder_entry("a/empty/"), file_entry("a/old.txt", "new"), file_entry("deep/x/y.txt", "y")});
    auto archive = zip::Archive::open(bytes_of(zip));
    ASSERT_TRUE(archive.ok());
    ASSERT_TRUE(zip::extract_all(*archive, tmp.path()).ok());
    const std::vector<std::string> expected{"a/", "a/empty/", "a/old.txt", "deep/", "deep/x/", "deep/x/y.txt"};
    EXPECT_EQ(tree_of(tmp.path()), expected);
    EXPECT_EQ(read_file(tmp.path() / "a" / "old.txt"), "new");
}

// The link stands inside the target but leads to a file beside it. Extraction has to fail at the
// link itself instead of following it and overwriting kept.txt.
TEST(ZipReader, NeverWritesThroughALinkAtAFilesPlace) {
    TempFolder tmp;
    fs::create_directories(tmp.path() / "target");
    fs::create_directories(tmp.path() / "outside");
    std::ofstream(tmp.path() / "outside" / "kept.txt") << "kept";
    fs::create_symlink(tmp.path() / "outside" / "kept.txt", tmp.path() / "target" / "f.txt");
    const std::string zip = zipwrite::write_archive({file_entry("f.txt", "new")});
    auto archive = zip::Archive::open(bytes_of(zip));
    ASSERT_TRUE(archive.ok());
    auto r = zip::extract_all(*archive, tmp.path() / "target");
    ASSERT_FALSE(r.ok());
    // This is the system's error for opening a link when links may not be followed.
    EXPECT_EQ(r.error().message, "Too many levels of symbolic links (os error 40)");
    EXPECT_EQ(read_file(tmp.path() / "outside" / "kept.txt"), "kept");
}

// ---- broken archives -----------------------------------------------------

TEST(ZipReader, RefusesAWrongChecksumAfterWritingTheContent) {
    for (std::uint16_t method : {0, 8, 12, 93}) {
        SCOPED_TRACE(method);
        auto entry = file_entry("f.txt", "the content", method);
        // Flipping one bit makes the recorded checksum differ from the real one whatever the
        // content is.
        entry.crc32 ^= 1;
        const std::string zip = zipwrite::write_archive({entry, file_entry("g.txt", "never written")});
        TempFolder tmp;
        auto archive = zip::Archive::open(bytes_of(zip));
        ASSERT_TRUE(archive.ok());
        auto r = zip::extract_all(*archive, tmp.path());
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().message, "invalid Zip archive: Invalid checksum");
        // The first file stays, because its checksum is known only once all content has passed
        // through; the second is missing, because extraction ends at the first error.
        EXPECT_EQ(tree_of(tmp.path()), std::vector<std::string>{"f.txt"});
    }
}

TEST(ZipReader, RefusesContentThatDoesNotMatchItsDeclaredSize) {
    struct Case {
        // Signed, so that one field can state both directions.
        std::int64_t size_change;
        std::string_view error;
    };
    constexpr Case kCases[] = {
        {-1, "invalid Zip archive: Entry is larger than its declared size"},
        {+1, "invalid Zip archive: Entry is smaller than its declared size"},
    };
    for (const auto& c : kCases) {
        for (std::uint16_t method : {0, 8, 12, 93}) {
            SCOPED_TRACE(testing::Message() << method << " " << c.size_change);
            auto entry = file_entry("f.txt", "the content", method);
            // "the content" has 11 bytes, so the entry declares 10 or 12. The data is untouched:
            // with 10 there is a byte too many, with 12 the stream ends one short.
            entry.size = static_cast<std::uint32_t>(entry.size + c.size_change);
            const std::string zip = zipwrite::write_archive({entry});
            TempFolder tmp;
            auto archive = zip::Archive::open(bytes_of(zip));
            ASSERT_TRUE(archive.ok());
            auto r = zip::extract_all(*archive, tmp.path());
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.error().message, c.error);
        }
    }
}

TEST(ZipReader, RefusesCorruptCompressedData) {
    struct Case {
        std::uint16_t method;
        std::string_view error;
    };
    // Stored entries are left out here, since any bytes are valid stored data and only the
    // checksum could object.
    constexpr Case kCases[] = {
        {8, "invalid Zip archive: Corrupt deflate stream"},
        {12, "invalid Zip archive: Corrupt bzip2 stream"},
        {93, "invalid Zip archive: Corrupt zstd stream"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.method);
        auto entry = file_entry("f.txt", long_text(50), c.method);
        // The length stays the same, so the headers remain right and only the decoder can fail. In
        // deflate, a first byte of all ones announces the reserved block type; for bzip2 and zstd
        // the opening signature is wrong.
        entry.data.assign(entry.data.size(), '\xff');
        const std::string zip = zipwrite::write_archive({entry});
        TempFolder tmp;
        auto archive = zip::Archive::open(bytes_of(zip));
        ASSERT_TRUE(archive.ok());
        auto r = zip::extract_all(*archive, tmp.path());
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().message, c.error);
    }
}

TEST(ZipReader, RefusesCompressedDataCutShort) {
    struct Case {
        std::uint16_t method;
        std::string_view error;
    };
    constexpr Case kCases[] = {
        {8, "invalid Zip archive: Truncated deflate stream"},
        {12, "invalid Zip archive: Truncated bzip2 stream"},
        {93, "invalid Zip archive: Truncated zstd stream"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.method);
        // Enough lines that half of the compressed data still is a plausible beginning of a
        // stream.
        auto entry = file_entry("f.txt", long_text(5000), c.method);
        // Cut before the archive is written, so the recorded compressed size fits the shorter
        // data. The reader gets all the bytes it was promised and must notice by itself that the
        // stream isn't finished.
        entry.data.resize(entry.data.size() / 2);
        const std::string zip = zipwrite::write_archive({entry});
        TempFolder tmp;
        auto archive = zip::Archive::open(bytes_of(zip));
        ASSERT_TRUE(archive.ok());
        auto r = zip::extract_all(*archive, tmp.path());
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().message, c.error);
    }
}

TEST(ZipReader, RefusesATruncatedArchive) {
    const std::string zip = zipwrite::write_archive({folder_entry("docs/"), file_entry("docs/a.txt", long_text(100))});
    // Cut in the end record, in the central directory, in the data, to nothing.
    for (std::size_t keep : {zip.size() - 1, zip.size() - 22, zip.size() - 40, zip.size() / 2, std::size_t{21}, std::size_t{0}}) {
        SCOPED_TRACE(keep);
        auto archive = zip::Archive::open(bytes_of(zip.substr(0, keep)));
        ASSERT_FALSE(archive.ok());
        // One message for all cuts, because the end record is looked for first and each cut takes
        // away at least its last byte. Keeping 21 bytes is one fewer than the smallest end record.
        EXPECT_EQ(archive.error().message, "invalid Zip archive: Could not find central directory end");
    }
}

TEST(ZipReader, RefusesBrokenHeadersAndOffsets) {
    const std::string good = zipwrite::write_archive({file_entry("a.txt", "alpha")});
    // Counted from the back: 22 bytes of end record, 46 of fixed header and 5 for the name
    // "a.txt", with no extra field or comment.
    const std::size_t cd = good.size() - 22 - 46 - 5;  // the one central header
    struct Case {
        std::string_view what;
        // Offset of the first byte to overwrite, from the start of the archive.
        std::size_t at;
        std::string bytes;
        std::string_view error;
        // True for damage in the central directory's structure or the end record; the other cases
        // show only when the entry is extracted.
        bool fails_on_open;
    };
    // Strings with zero bytes are given their length, as they would otherwise end at the first
    // zero. An entry count of 2 sends the reader on to a second header where the end record
    // stands. The offset and size of 4096 (00 10 00 00) both point past the end of this small
    // archive.
    const Case kCases[] = {
        {"central signature", cd, "PK\x09\x09", "invalid Zip archive: Invalid central directory header", true},
        {"directory offset", good.size() - 6, std::string("\xff\xff\x00\x00", 4),
         "invalid Zip archive: Invalid central directory size or offset", true},
        {"entry count", good.size() - 14, std::string("\x02\x00\x02\x00", 4),
         "invalid Zip archive: Invalid central directory header", true},
        {"local signature", 0, "PK\x09\x09", "invalid Zip archive: Invalid local file header", false},
        {"local offset", cd + 42, std::string("\x00\x10\x00\x00", 4), "invalid Zip archive: Invalid local file header", false},
        {"compressed size", cd + 20, std::string("\x00\x10\x00\x00", 4), "invalid Zip archive: Truncated entry data", false},
        {"method", cd + 10, std::string("\x0e\x00", 2), "unsupported Zip archive: Compression method not supported", false},
        {"encryption", cd + 8, std::string("\x01\x00", 2), "unsupported Zip archive: Encrypted files are not supported", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        std::string zip = good;
        // As many bytes are put in as are taken out, so all other offsets stay valid.
        zip.replace(c.at, c.bytes.size(), c.bytes);
        auto archive = zip::Archive::open(bytes_of(zip));
        if (c.fails_on_open) {
            ASSERT_FALSE(archive.ok());
            EXPECT_EQ(archive.error().message, c.error);
            // There is no archive to extract after a failed open.
            continue;
        }
        ASSERT_TRUE(archive.ok()) << archive.error().message;
        TempFolder tmp;
        auto r = zip::extract_all(*archive, tmp.path());
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().message, c.error);
    }
}

TEST(ZipReader, FindsTheEndRecordBehindAComment) {
    std::string zip = zipwrite::write_archive({file_entry("a.txt", "alpha")});
    // The length field is the last two bytes of the end record; its high byte is already zero, so
    // setting the low one to 7 matches the seven letters added next. The record no longer ends the
    // file, so the reader has to search backwards for it.
    zip[zip.size() - 2] = 7;  // comment length
    zip += "comment";
    auto archive = zip::Archive::open(bytes_of(zip));
    ASSERT_TRUE(archive.ok()) << archive.error().message;
    EXPECT_EQ(archive->entries().size(), 1u);
}

// Every byte of a small archive changed in turn: the reader either extracts
// or refuses with one of its own messages (or the system's, for a name that
// the change made unusable), and never reads outside the archive.
TEST(ZipReader, SurvivesAnyOneByteChange) {
    // A folder and one file for each of the three compressed methods, so that changed bytes reach
    // every decoder. The texts are short because the whole archive is extracted up to three times
    // per byte.
    const std::string good = zipwrite::write_archive({folder_entry("d/"), file_entry("d/a.txt", long_text(3)),
                                                      file_entry("d/b.txt", long_text(2), 12),
                                                      file_entry("c.txt", long_text(2), 93)});
    for (std::size_t at = 0; at < good.size(); ++at) {
        // The lowest bit, the highest bit and all bits. None of the masks is zero, so the byte
        // really changes each time.
        for (unsigned char flip : {0x01, 0x80, 0xff}) {
            std::string zip = good;
            zip[at] = static_cast<char>(zip[at] ^ flip);
            // A copy of exactly the archive's size, so that a read past its
            // end is caught by the address checker.
            std::vector<unsigned char> exact(zip.begin(), zip.end());
            auto archive = zip::Archive::open(exact);
            std::string message;
            if (!archive) {
                message = archive.error().message;
            } else {
                // Fresh for each change, so that files left by a failed run can't cause errors in
                // the next.
                TempFolder tmp;
                auto r = zip::extract_all(*archive, tmp.path());
                if (!r) message = r.error().message;
            }
            // Success is allowed, since not every byte matters to the reader; the extracted
            // content isn't compared in that case.
            if (message.empty()) continue;
            SCOPED_TRACE(testing::Message() << "byte " << at << " ^ " << int(flip) << ": " << message);
            // System errors are recognised by their last character, as in "File exists (os error
            // 17)".
            EXPECT_TRUE(message.starts_with("invalid Zip archive: ") || message.starts_with("unsupported Zip archive: ") ||
                        message.ends_with(")"));
        }
    }
}

// ---- entry names -----------------------------------------------------------

struct NameCase {
    std::string_view name;
    // Empty when the name comes back to the target folder itself, as "a/.." does.
    std::string_view path;  // generic form; "!" marks a refused name
};
// Both slashes separate parts, and ".." may undo earlier parts but not climb above the start:
// "a/b/../../c" goes down two and up two, leaving "c", while "a/../../b" is refused at its second
// "..". A letter with a colon counts as a drive, a digit does not, so "1:/x" passes. Names with a
// zero byte carry their length, or the literal would end there.
constexpr NameCase kNameCases[] = {
    {"docs/index.html", "docs/index.html"},
    {"docs/", "docs"},
    {"docs\\css\\a.css", "docs/css/a.css"},
    {"./docs/./a", "docs/a"},
    {"docs//a", "docs/a"},
    {"docs/css/../index.html", "docs/index.html"},
    {"a/b/../../c", "c"},
    {"a/..", ""},
    {".", ""},
    {"..", "!"},
    {"../a", "!"},
    {"a/../../b", "!"},
    {"a\\..\\..\\b", "!"},
    {"docs/..\\..\\b", "!"},
    {"/etc/passwd", "!"},
    {"\\share\\x", "!"},
    {"C:/x", "!"},
    {"c:x", "!"},
    {"C:", "!"},
    {"1:/x", "1:/x"},
    {std::string_view("docs/a\0b", 8), "!"},
    {std::string_view("\0", 1), "!"},
};

TEST(ZipReader, KeepsEntryNamesInsideTheTarget) {
    for (const auto& c : kNameCases) {
        SCOPED_TRACE(std::string(c.name));
        auto p = zip::enclosed_path(c.name);
        if (c.path == "!") {
            ASSERT_FALSE(p.ok());
            EXPECT_EQ(p.error().message, "invalid Zip archive: Invalid file path");
        } else {
            ASSERT_TRUE(p.ok());
            std::string joined;
            // The parts come without separators; "/" is put between them only, so a name that
            // resolves to nothing gives an empty text.
            for (auto part : *p) joined += (joined.empty() ? "" : "/") + std::string(part);
            EXPECT_EQ(joined, c.path);
        }
    }
}

TEST(ZipReader, StopsAtAHostileNameAndWritesNothingOutside) {
    // One name for each reason to refuse: climbing out, an absolute path, a drive letter, climbing
    // by backslashes, and a zero byte inside the name.
    const std::string_view kHostile[] = {"../escape.txt", "/tmp/escape.txt", "C:/escape.txt", "a\\..\\..\\escape.txt",
                                         std::string_view("a\0.txt", 6)};
    for (auto name : kHostile) {
        SCOPED_TRACE(std::string(name));
        // The target is a subfolder, so that a file written one level up would show in the tree of
        // the outer folder.
        TempFolder outer;
        const auto target = outer.path() / "target";
        fs::create_directories(target);
        const std::string zip =
            zipwrite::write_archive({file_entry("first.txt", "1"), file_entry(std::string(name), "x"), file_entry("last.txt", "3")});
        auto archive = zip::Archive::open(bytes_of(zip));
        ASSERT_TRUE(archive.ok());
        auto r = zip::extract_all(*archive, target);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().message, "invalid Zip archive: Invalid file path");
        // The file before the bad name is already written and stays; the one after it is never
        // reached.
        const std::vector<std::string> expected{"target/", "target/first.txt"};
        EXPECT_EQ(tree_of(outer.path()), expected);
    }
}

// The name table accepts "a/.." as an empty path, which is fine for a folder. For a file it leaves
// no name to create, so extraction itself has to refuse it.
TEST(ZipReader, RefusesAFileWhoseNameComesToNothing) {
    TempFolder tmp;
    const std::string zip = zipwrite::write_archive({file_entry("a/..", "x")});
    auto archive = zip::Archive::open(bytes_of(zip));
    ASSERT_TRUE(archive.ok());
    auto r = zip::extract_all(*archive, tmp.path());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, "invalid Zip archive: Invalid file path");
}

// The entry needs a folder called plain, but a file has that name. The system's text is passed on
// without the "invalid Zip archive" prefix, because the archive isn't to blame.
TEST(ZipReader, ReportsTheSystemErrorOfAFileThatCannotBeCreated) {
    TempFolder tmp;
    std::ofstream(tmp.path() / "plain") << "a file where a folder is wanted";
    const std::string zip = zipwrite::write_archive({file_entry("plain/inner.txt", "x")});
    auto archive = zip::Archive::open(bytes_of(zip));
    ASSERT_TRUE(archive.ok());
    auto r = zip::extract_all(*archive, tmp.path());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, "File exists (os error 17)");
}

}  // namespace
}  // namespace tov
