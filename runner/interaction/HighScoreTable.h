// The high-score table: the ten best scores with their players' names, position 1 the best,
// kept in "hiscore.dat" in the save area. Cleared among the early initialisers, loaded when the
// families register, written back at shutdown when an entry was added since.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

constexpr int32_t HIGHSCORE_POSITIONS = 10;
constexpr int32_t HIGHSCORE_NAME_LIMIT = 256;  // bytes of a name the file holds
constexpr const char* HIGHSCORE_FILE = "hiscore.dat";

struct HighScoreEntry {
    std::optional<std::string> name;  // none: written with score 0
    int32_t score = 0;
};

// Stored by the display setters; only the nobody text is read (by clearing the table).
struct HighScoreStyle {
    int32_t background = -1;
    bool border = true;
    int32_t colour1 = 15793151;
    int32_t colour2 = 255;
    int32_t colour3 = 0;
    std::string fontName = "Times New Roman";
    int32_t fontSize = 12;
    std::string caption = "Top Ten Players";
    std::string nobody = "<nobody>";
    std::string escape = "press <Escape> to close";
};
extern HighScoreStyle g_HighScoreStyle;

// Every entry becomes (the nobody text, 0); the table does not count as changed.
void HighScore_Clear();
// The entry at a position 1-10 (others are ignored); a null name gives an empty one.
void HighScore_SetEntry(int32_t position, const char* name, int32_t score);
// Puts the score below every score it does not beat (the tenth drops out); a score that beats
// none changes nothing. A null name gives an entry without a name.
void HighScore_Add(const char* name, int32_t score);
// Null outside 1-10.
const HighScoreEntry* HighScore_Entry(int32_t position);
bool HighScore_Changed();

// Loads the file over the table (a missing, foreign or short file leaves it as it is).
void HighScore_Init();
// Writes the file (atomically; a failure is logged with its name) when the table changed.
void HighScore_SaveIfChanged();

// The file's bytes for the table: "HISC", the total length, ten entries of a name length, the
// name cut to 256 bytes at a character boundary, 0xF0 padding to a multiple of 4 and the score.
std::vector<uint8_t> HighScore_Encode();
// Reads the file's bytes over the table, every read inside them; reading stops at the first
// entry that is damaged or cut short, which keeps its contents with those after it. Clears the
// changed flag.
void HighScore_Decode(const uint8_t* bytes, int32_t size);
