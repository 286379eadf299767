/*
 * Checks how a bytecode offset is turned into a source position, and that position into a line
 * number, a directive's name and the text of the line. The first test searches a small binary
 * table of offset and position pairs. The others mostly skip the search and pass a made-up entry
 * with the position they need, so each stage is tested by itself.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Code.h"
#include "core/MemoryManager.h"
#include "script/SourceLines.h"

namespace {
namespace KW_LOCAL {

// A line table over its own bytes.
struct LineTable {
    std::vector<uint8_t> bytes;
    // Points into bytes without owning them, so the vector must not change or go away while the
    // buffer is in use.
    VMBuffer buffer;

    explicit LineTable(std::initializer_list<LineEntry> entries, size_t extraBytes = 0) {
        for (const LineEntry& e : entries) {
            // An entry is eight bytes in the machine's own byte order: the bytecode offset, then
            // the source position.
            const uint32_t words[2] = {e.bytecodeOffset, e.sourcePosition};
            const auto* p = reinterpret_cast<const uint8_t*>(words);
            bytes.insert(bytes.end(), p, p + 8);
        }
        bytes.resize(bytes.size() + extraBytes, 0xEE);
        buffer.m_pData = bytes.data();
        // The length counts bytes, not entries. Three entries and 4 extra bytes give 28, which is
        // not a multiple of 8.
        buffer.m_Length = static_cast<int32_t>(bytes.size());
    }
};

TEST(SourceLines, TheEntryCoveringAnOffsetIsTheLastNotBeyondIt) {
    // A partial entry at the end (4 bytes) is never read as an entry.
    LineTable table({{8, 0}, {20, 5}, {40, 9}}, 4);
    // Offsets 8 to 19 belong to the first entry and 20 starts the second. Below 8 there is no
    // entry, and the last one covers everything from 40 on.
    struct Case {
        int32_t offset;
        int32_t position;  // -1: none
    } cases[] = {{0, -1}, {7, -1}, {8, 0}, {19, 0}, {20, 5}, {39, 5}, {40, 9}, {100000, 9}};
    for (const auto& c : cases) {
        const auto entry = Debug_FindLineEntry(&table.buffer, c.offset);
        if (c.position < 0) {
            EXPECT_FALSE(entry) << c.offset;
        } else {
            ASSERT_TRUE(entry) << c.offset;
            EXPECT_EQ(entry->sourcePosition, static_cast<uint32_t>(c.position)) << c.offset;
        }
    }
    EXPECT_FALSE(Debug_FindLineEntry(nullptr, 8));
}

TEST(SourceLines, NoEntryGivesNoLine) {
    LineTable table({{8, 0}});
    const auto entry = Debug_FindLineEntry(&table.buffer, 4);
    // A missing entry is passed on as it is: the line number becomes -1 and the text a fixed
    // placeholder.
    EXPECT_EQ(Debug_MapLineDirective(entry, "a\nb", nullptr), -1);
    EXPECT_STREQ(Debug_GetSourceLine(entry, "a\nb"), "<unknown source line>");
}

TEST(SourceLines, LineNumbersCountFromTheNearestDirective) {
    const char* directive = "a\n#line foo 10\nb\nc";
    const char* plain = "one\ntwo\nthree\n";
    struct Case {
        const char* text;
        uint32_t position;
        int32_t line;
        const char* name;  // null: no directive above
    } cases[] = {
        {directive, 17, 11, "foo"},  // "c"
        {directive, 15, 10, "foo"},  // "b"
        {directive, 0, 1, nullptr},
        {plain, 0, 1, nullptr},
        {plain, 5, 2, nullptr},
        {plain, 8, 3, nullptr},
        {plain, 1000, 4, nullptr},  // past the end: the final line feed, which counts itself
        {"", 5, -1, nullptr},
        {"\xC3\xA9\n\xE2\x82\xAC" "x\ny", 6, 2, nullptr},  // back over multi-byte characters
        {"\xC3\xA9\n\xE2\x82\xAC" "x\ny", 8, 3, nullptr},
    };
    for (const auto& c : cases) {
        // Null again for each case, so a name left by an earlier row cannot pass for this one's. A
        // name that is set belongs to the caller, who frees it.
        char* name = nullptr;
        EXPECT_EQ(Debug_MapLineDirective(LineEntry{0, c.position}, c.text, &name), c.line) << c.text << " @" << c.position;
        if (c.name) {
            ASSERT_NE(name, nullptr);
            EXPECT_STREQ(name, c.name);
        } else {
            EXPECT_EQ(name, nullptr);
        }
        MEM_FREE(name);
    }
    // A caller that does not want the name may pass null for it.
    EXPECT_EQ(Debug_MapLineDirective(LineEntry{0, 2}, "a\nb\nc", nullptr), 2);
}

TEST(SourceLines, ADirectiveCutByTheTextsEndReadsNothingBeyondIt) {
    // The directive's name runs to the end and no number follows: line 0 + count - 1.
    char* name = nullptr;
    // Position 8 is the "a" of the name itself, so no line feed is counted: 0 + 0 - 1 gives -1.
    EXPECT_EQ(Debug_MapLineDirective(LineEntry{0, 8}, "x\n#line ab", &name), -1);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "ab");
    MEM_FREE(name);
}

TEST(SourceLines, TheTextOfALine) {
    // Longer than the 255 bytes of a line that are returned, so only the first 255 are expected
    // back.
    const std::string longLine(300, 'z');
    const std::string withLong = "x\n" + longLine + "\ny";
    // 254 ASCII bytes then a two-byte character: it does not fit whole and is left out.
    const std::string cutMultiByte = std::string(254, 'q') + "\xC3\xA9" + "tail";
    // A position on or past the end of the text belongs to the last line, as 18 and 50 show. The
    // carriage return before a line feed is not part of the line.
    struct Case {
        std::string text;
        uint32_t position;
        std::string line;
    } cases[] = {
        {"first\nsecond\nthird", 0, "first"},
        {"first\nsecond\nthird", 8, "second"},
        {"first\nsecond\nthird", 18, "third"},
        {"first\r\nsecond\r\n", 7, "second"},
        {"first\r\nsecond\r\n", 2, "first"},
        {withLong, 10, std::string(255, 'z')},
        {cutMultiByte, 3, std::string(254, 'q')},
        {"\xC3\xA9t\xC3\xA9\nzz", 1, "\xC3\xA9t\xC3\xA9"},  // character positions, not bytes
        {"ab", 50, "ab"},
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Debug_GetSourceLine(LineEntry{0, c.position}, c.text.c_str()), c.line) << c.position;
    }
}

}  // namespace KW_LOCAL
}  // namespace
