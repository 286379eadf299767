// The high-score built-ins: the table's entries, drawing it into the view, and the display
// settings of a table window that is never shown.
#include <cmath>
#include <cstdio>

#include "core/Builtins.h"
#include "game/GameStart.h"
#include "game/Input.h"
#include "graphics/TextDraw.h"
#include "interaction/HighScoreTable.h"
#include "interaction/ArgText.h"
#include "interaction/InteractionHandlers.h"

namespace {
namespace KW_LOCAL {

int32_t ArgInt(int argc, DynValue* args, int i) { return i < argc ? Arg_GetInt32(args, i) : 0; }

// The score variable truncated to a whole number (out-of-range values held at the ends).
int32_t ScoreToInt32(double score) {
    if (!std::isfinite(score)) return 0;
    if (score >= 2147483647.0) return 2147483647;
    if (score <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int32_t>(score);
}

}  // namespace KW_LOCAL
}  // namespace

void F_HighscoreShow(DynValue*, CInstance*, CInstance*, int, DynValue*) { IO_Clear(); }

void F_HighscoreShowExt(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    HighScoreStyle& s = g_HighScoreStyle;
    if (argc > 1) s.background = Arg_GetInt32(args, 1);
    if (argc > 2) s.border = Arg_GetBool(args, 2);
    if (argc > 3) s.colour2 = Arg_GetInt32(args, 3);
    if (argc > 4) s.colour3 = Arg_GetInt32(args, 4);
    if (argc > 5) {
        const char* font = Arg_TextOrNull(argc, args, 5);
        s.fontName = font != nullptr ? font : "";
    }
    if (argc > 6) s.fontSize = Arg_GetInt32(args, 6);
    IO_Clear();
}

void F_HighscoreSetBackground(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    g_HighScoreStyle.background = KW_LOCAL::ArgInt(argc, args, 0);
}

void F_HighscoreSetBorder(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    if (argc > 0) g_HighScoreStyle.border = Arg_GetBool(args, 0);
}

void F_HighscoreSetColors(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    using namespace KW_LOCAL;
    g_HighScoreStyle.colour1 = ArgInt(argc, args, 0);
    g_HighScoreStyle.colour2 = ArgInt(argc, args, 1);
    g_HighScoreStyle.colour3 = ArgInt(argc, args, 2);
}

void F_HighscoreSetFont(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    const char* name = Arg_TextOrNull(argc, args, 0);
    if (name == nullptr) return;
    g_HighScoreStyle.fontName = name;
    g_HighScoreStyle.fontSize = KW_LOCAL::ArgInt(argc, args, 1);
}

void F_HighscoreSetStrings(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    const char* caption = Arg_TextOrNull(argc, args, 0);
    const char* nobody = Arg_TextOrNull(argc, args, 1);
    const char* escape = Arg_TextOrNull(argc, args, 2);
    g_HighScoreStyle.caption = caption != nullptr ? caption : "";
    g_HighScoreStyle.nobody = nobody != nullptr ? nobody : "";
    g_HighScoreStyle.escape = escape != nullptr ? escape : "";
}

void F_HighscoreClear(DynValue*, CInstance*, CInstance*, int, DynValue*) { HighScore_Clear(); }

void F_HighscoreAdd(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    HighScore_Add(Arg_TextOrNull(argc, args, 0), KW_LOCAL::ArgInt(argc, args, 1));
}

void F_HighscoreAddCurrent(DynValue*, CInstance*, CInstance*, int, DynValue*) {
    HighScore_Add("DEFAULT", KW_LOCAL::ScoreToInt32(g_RunState.score));
    IO_Clear();
}

// Positions outside 1-10 give 0.
void F_HighscoreValue(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    const HighScoreEntry* e = HighScore_Entry(KW_LOCAL::ArgInt(argc, args, 0));
    DynValue_SetReal(result, e != nullptr ? e->score : 0);
}

// Positions outside 1-10, and entries without a name, give the empty string.
void F_HighscoreName(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    const HighScoreEntry* e = HighScore_Entry(KW_LOCAL::ArgInt(argc, args, 0));
    DynValue_SetString(result, e != nullptr && e->name ? e->name->c_str() : "");
}

// Ten rows from y1, a tenth of the height apart: the name at x1, the score right-aligned to x2,
// in the drawing state's font, colour and alignment.
void F_DrawHighscore(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    using namespace KW_LOCAL;
    const int32_t x1 = ArgInt(argc, args, 0);
    const int32_t y1 = ArgInt(argc, args, 1);
    const int32_t x2 = ArgInt(argc, args, 2);
    const int32_t y2 = ArgInt(argc, args, 3);
    const int32_t step = static_cast<int32_t>((static_cast<int64_t>(y2) - y1) / 10);
    int64_t y = y1;
    for (int32_t position = 1; position <= HIGHSCORE_POSITIONS; ++position) {
        const HighScoreEntry* e = HighScore_Entry(position);
        GR_Text_Draw(static_cast<float>(x1), static_cast<float>(y), e->name ? e->name->c_str() : "", -1, -1);
        char score[16];
        std::snprintf(score, sizeof score, "%d", e->score);
        const int32_t width = GR_Text_Width(score, -1, -1);
        GR_Text_Draw(static_cast<float>(static_cast<int64_t>(x2) - width), static_cast<float>(y), score, -1, -1);
        y += step;
    }
}
