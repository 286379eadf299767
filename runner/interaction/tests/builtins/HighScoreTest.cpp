// The high-score table: where a score goes, the built-ins' answers, the file's bytes, reading a
// damaged file, and saving into the save area only when the table changed.
#include <dirent.h>
#include <sys/stat.h>

#include "BuiltinFixture.h"
#include "game/GameStart.h"
#include "interaction/HighScoreTable.h"
#include "storage/LoadSave.h"

namespace interaction_test {
namespace {
namespace KW_LOCAL {

// Fills the ten-place score table through the built-ins and the table's own functions, then
// compares it as one line of text made by Table. Encoding turns the table into the bytes of
// hiscore.dat, decoding reads them back, and saving writes them into the save folder when the
// changed flag is set. The table, its style and that flag are shared by all tests, so SetUp resets
// each of them. Adding an entry sets the flag; reading and saving clear it, and clearing the table
// leaves it alone.
class HighScores : public SaveAreaTest {
protected:
    HighScores() : SaveAreaTest("Scores") {}
    void SetUp() override {
        SaveAreaTest::SetUp();
        g_HighScoreStyle = HighScoreStyle();
        HighScore_Clear();
        // Clearing the table does not touch the changed flag, but a read does, even one of no
        // bytes; without it a flag left by an earlier test would make the first save write.
        HighScore_Decode(nullptr, 0);  // not changed
    }
    std::string File() const { return SaveFolder() + "/hiscore.dat"; }

    // "name:score" for positions 1 to 10; "-" for an entry without a name.
    static std::string Table() {
        std::string text;
        for (int32_t p = 1; p <= HIGHSCORE_POSITIONS; ++p) {
            const HighScoreEntry* e = HighScore_Entry(p);
            // A missing name is shown as "-" to tell it from an empty one, which would leave
            // nothing before the colon.
            text += (p > 1 ? " " : "") + (e->name ? *e->name : std::string("-")) + ":" + std::to_string(e->score);
        }
        return text;
    }
    static std::string Nobodies(int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += std::string(i ? " " : "") + "<nobody>:0";
        return text;
    }
};

TEST_F(HighScores, AScoreGoesBelowEveryScoreItDoesNotBeat) {
    // Empty places hold a score of 0, and a new score must be greater to go above one. 0 beats
    // none of them, so nothing is stored and the flag stays off.
    Call("highscore_add", {Value("zero"), Value(0.0)});
    EXPECT_EQ(Table(), Nobodies(10));
    EXPECT_FALSE(HighScore_Changed());
    // Scores are whole numbers and the fraction is cut, not rounded: 1.9 is stored as 1.
    Call("highscore_add", {Value("one"), Value(1.9)});
    EXPECT_EQ(Table(), "one:1 " + Nobodies(9));
    EXPECT_TRUE(HighScore_Changed());

    HighScore_Clear();
    const int32_t scores[] = {100, 50, 50, 20, 10, 9, 8, 7, 6, 5};
    for (int32_t p = 1; p <= 10; ++p) HighScore_SetEntry(p, ("p" + std::to_string(p)).c_str(), scores[p - 1]);
    // Equal scores keep their order of arrival: the new 50 goes below p2 and p3 into place 4, the
    // rest move down one, and p10 with its 5 falls off the end.
    Call("highscore_add", {Value("new"), Value(50.0)});
    EXPECT_EQ(Table(), "p1:100 p2:50 p3:50 new:50 p4:20 p5:10 p6:9 p7:8 p8:7 p9:6");
    // The score still counts and takes first place; the entry just has no name. That moves "new"
    // from place 4 to 5.
    Call("highscore_add", {Value(3.0), Value(1000.0)});  // a name that is no text
    EXPECT_EQ(Call("highscore_name", {Value(1.0)}).Text(), "");
    EXPECT_EQ(Call("highscore_value", {Value(1.0)}).Real(), 1000);
    EXPECT_EQ(Call("highscore_name", {Value(5.0)}).Text(), "new");
    for (double outside : {0.0, 11.0, -1.0}) {
        EXPECT_EQ(Call("highscore_value", {Value(outside)}).Real(), 0) << outside;
        EXPECT_EQ(Call("highscore_name", {Value(outside)}).Text(), "") << outside;
    }
}

TEST_F(HighScores, CurrentScoreIsAddedAsDefaultAndClearingUsesTheNobodyText) {
    g_RunState.score = 42.7;
    // S is held down only to show that highscore_add_current also clears the keyboard.
    IO_OnKeyDown('S', false);
    IO_StartFrame();
    Call("highscore_add_current");
    EXPECT_EQ(IO_KeyDown('S'), 0);
    EXPECT_EQ(Table(), "DEFAULT:42 " + Nobodies(9));
    g_RunState.score = 0;
    // The third string is a number here and is taken as an empty text, which the check of the
    // escape string shows.
    Call("highscore_set_strings", {Value("Best"), Value("nobody yet"), Value(1.0)});
    Call("highscore_set_font", {Value(1.0), Value(30.0), Value(0.0)});  // not a name: nothing
    Call("highscore_set_font", {Value("Sans"), Value(14.0), Value(0.0)});
    // Has to follow highscore_set_strings, as clearing fills the places with the text set at that
    // moment.
    Call("highscore_clear");
    EXPECT_EQ(Call("highscore_name", {Value(1.0)}).Text(), "nobody yet");
    EXPECT_EQ(g_HighScoreStyle.caption, "Best");
    EXPECT_EQ(g_HighScoreStyle.escape, "");
    EXPECT_EQ(g_HighScoreStyle.fontName, "Sans");
    EXPECT_EQ(g_HighScoreStyle.fontSize, 14);
}

// Writes the lowest byte first: 7 becomes 7, 0, 0, 0.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
}
// The length written is that of the name alone; the 0xF0 bytes only bring the name up to a
// multiple of four and are not counted in it.
void PutEntry(std::vector<uint8_t>& out, const std::string& name, int32_t score, size_t padding) {
    Put32(out, static_cast<uint32_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), padding, 0xF0);
    Put32(out, static_cast<uint32_t>(score));
}

TEST_F(HighScores, TheFileHoldsNamesPaddedToFourBytesAndCutTo256AtACharacterBoundary) {
    // A cut at 256 bytes would split the final two-byte character, so the name is cut to 255 bytes
    // and one byte of padding follows.
    const std::string accented = std::string(255, 'a') + "\xC3\xA9";  // 257 bytes, the last character two
    // Goes to place 1 with a score of 5 and pushes the empty entries down; places 2 to 5 are then
    // overwritten, leaving five empty ones at the end.
    HighScore_Add(nullptr, 5);
    HighScore_SetEntry(2, "abcde", 7);
    HighScore_SetEntry(3, "abcd", -3);
    HighScore_SetEntry(4, std::string(300, 'x').c_str(), 1);
    HighScore_SetEntry(5, accented.c_str(), 2);
    std::vector<uint8_t> expected = {'H', 'I', 'S', 'C', 0, 0, 0, 0};
    PutEntry(expected, "", 0, 0);  // without a name: no score either
    PutEntry(expected, "abcde", 7, 3);
    PutEntry(expected, "abcd", -3, 0);
    PutEntry(expected, std::string(256, 'x'), 1, 0);
    PutEntry(expected, std::string(255, 'a'), 2, 1);
    for (int i = 0; i < 5; ++i) PutEntry(expected, "<nobody>", 0, 0);
    // The second header field is the size of the whole file, header included, so it can be filled
    // in only after the last entry.
    for (int k = 0; k < 4; ++k) expected[4 + k] = static_cast<uint8_t>(expected.size() >> (8 * k));
    EXPECT_EQ(HighScore_Encode(), expected);

    // Read back: the cut names as written, the entry without a name as none with score 0.
    HighScore_Clear();
    HighScore_Decode(expected.data(), static_cast<int32_t>(expected.size()));
    EXPECT_EQ(Table(), "-:0 abcde:7 abcd:-3 " + std::string(256, 'x') + ":1 " + std::string(255, 'a') + ":2 " +
                           Nobodies(5));
}

TEST_F(HighScores, ADamagedFileIsReadOnlyUpToItsFirstDamagedEntry) {
    // Scores fall from 99 to 90 to keep the table in order. Every entry takes 12 bytes, since n10
    // needs one byte of padding where the others need two, so the file is 8 + 120 = 128 bytes.
    for (int32_t p = 1; p <= 10; ++p) HighScore_SetEntry(p, ("n" + std::to_string(p)).c_str(), 100 - p);
    const std::vector<uint8_t> good = HighScore_Encode();
    const std::string all = Table();
    const std::string firstTwo = "n1:99 n2:98 " + Nobodies(8);
    // 8 + 24 = 32, the offset of the third entry's length field; its name starts at 36 and its
    // score at 40.
    const size_t third = 8 + 2 * 12;  // each "nK" entry: length, 2 bytes and 2 of padding, score
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        std::string table;
    };
    // A bad header loses the whole table, a bad entry only itself and those after it. The cut
    // files also get their length corrected, so that the entry and not the header is what fails.
    // Writing 1 into the two low length bytes gives 257, one over the limit of 256, and 0x80 in
    // the top byte makes the length negative. The file's size is below 256, so changing its lowest
    // byte is enough.
    const Case cases[] = {
        {"intact", [](std::vector<uint8_t>&) {}, all},
        {"foreign magic", [](std::vector<uint8_t>& f) { f[0] = 'X'; }, Nobodies(10)},
        {"length beyond the bytes", [](std::vector<uint8_t>& f) { f[4] = static_cast<uint8_t>(f.size() + 1); },
         Nobodies(10)},
        {"header only", [](std::vector<uint8_t>& f) { f.resize(7); }, Nobodies(10)},
        {"cut in the third name", [&](std::vector<uint8_t>& f) { f.resize(third + 5); f[4] = static_cast<uint8_t>(f.size()); },
         firstTwo},
        {"cut before the third score",
         [&](std::vector<uint8_t>& f) { f.resize(third + 9); f[4] = static_cast<uint8_t>(f.size()); }, firstTwo},
        {"third name too long", [&](std::vector<uint8_t>& f) { f[third] = 1; f[third + 1] = 1; }, firstTwo},
        {"third name length negative", [&](std::vector<uint8_t>& f) { f[third + 3] = 0x80; }, firstTwo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> file = good;
        c.damage(file);
        HighScore_Clear();
        HighScore_Add("x", 1);  // changed: every read clears the flag
        // Empties the table again but leaves the flag set, so that both the entries and the
        // cleared flag checked below must come from the read.
        HighScore_Clear();
        HighScore_Decode(file.data(), static_cast<int32_t>(file.size()));
        EXPECT_EQ(Table(), c.table);
        EXPECT_FALSE(HighScore_Changed());
    }
}

TEST_F(HighScores, TheTableIsSavedWholeOnlyWhenAnEntryWasAdded) {
    HighScore_Init();  // no file yet
    EXPECT_EQ(Table(), Nobodies(10));
    HighScore_SaveIfChanged();
    struct stat st;
    EXPECT_NE(stat(File().c_str(), &st), 0) << "nothing was added";

    Call("highscore_add", {Value("ann"), Value(30.0)});
    HighScore_SaveIfChanged();
    EXPECT_FALSE(HighScore_Changed());
    const std::string saved = ReadFile(File());
    const std::vector<uint8_t> encoded = HighScore_Encode();
    EXPECT_EQ(saved, std::string(encoded.begin(), encoded.end()));
    // Written through a temporary name: only the file is left in the folder.
    std::vector<std::string> names;
    DIR* folder = opendir(SaveFolder().c_str());
    ASSERT_NE(folder, nullptr);
    while (dirent* e = readdir(folder))
        if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(folder);
    EXPECT_EQ(names, std::vector<std::string>{"hiscore.dat"});

    // Emptied first, so that the entry checked next can only come from the file.
    HighScore_Clear();
    HighScore_Init();
    EXPECT_EQ(Table(), "ann:30 " + Nobodies(9));
    // Clearing alone is no change: the file stays as it was.
    Call("highscore_clear");
    // The table is now empty but unchanged as far as the flag goes; saving here must not replace
    // ann's entry on disk.
    HighScore_SaveIfChanged();
    EXPECT_EQ(ReadFile(File()), saved);
}

TEST_F(HighScores, AFailedSaveIsLoggedWithTheFilesNameAndForgotten) {
    // The parent folder has to exist, or the blocking file could not be created in it.
    ASSERT_EQ(mkdir((dir_ + "/data").c_str(), 0700), 0);
    {
        std::ofstream blocker(SaveFolder());  // a file where the save folder should be
    }
    HighScore_Add("bob", 3);
    guard_.ClearText();
    HighScore_SaveIfChanged();
    EXPECT_NE(MainLog().find("hiscore.dat"), std::string::npos) << MainLog();
    // The flag is cleared even though nothing was written, so a later HighScore_SaveIfChanged does
    // not try again.
    EXPECT_FALSE(HighScore_Changed());
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace interaction_test
