// Score, lives and health: setting them (with the no-more-lives and no-more-health events),
// testing and drawing them, the window-caption settings that show them, and the high-score
// table.
#include <cstdio>

#include "core/MemoryManager.h"
#include "game/GameStart.h"
#include "game/Room.h"
#include "graphics/Primitives2D.h"
#include "graphics/TextDraw.h"
#include "interaction/InteractionHandlers.h"
#include "interaction/actions/ActionHandlers.h"
#include "sprites/Sprite.h"

namespace {
namespace KW_LOCAL {

// Colours keep red in the lowest byte, then green, then blue: 255 is pure red, 65280 lime, and
// 16777215 has all three bytes full.
constexpr uint32_t kBlack = 0, kGray = 8421504, kWhite = 16777215;
// The colours an argument names: the background table from 1 on (0 and 1 black), the single
// bar colours from 3 on.
constexpr uint32_t kNamedColours[] = {0,       8421504, 12632256, 16777215, 128,     32768,    32896,   8388608,
                                      8388736, 8421376, 255,      65280,    65535,   16711680, 16711935, 16776960};

// The range check keeps the index inside the sixteen entries: argument 2 reads entry 1 (8421504)
// and 16 reads entry 15. Every other argument, negative ones included, gives black.
uint32_t BackColour(int32_t argument) { return argument >= 2 && argument <= 16 ? kNamedColours[argument - 1] : kBlack; }

// Arguments 0 and 1 are the position and argument 2 the caption; the value is cut to an int32, so
// a fraction is not shown.
void DrawValueWithCaption(CInstance* self, DynValue* args, double value) {
    std::string text = Action_TextForm(&args[2], true);
    // The longest int32, -2147483648, takes 11 characters and a terminator, so 16 bytes hold any
    // value.
    char number[16];
    std::snprintf(number, sizeof number, "%d", Action_ToInt32(value));
    text += number;
    GR_Text_Draw(Action_RelativeX(self, Arg_GetFloat(args, 0)), Action_RelativeY(self, Arg_GetFloat(args, 1)), text.c_str(),
                 -1, -1);
}

// The target owns its text. A value that is not a string sets an empty caption rather than its
// number, and the new copy is made before the old block is freed.
void SetCaption(char** target, DynValue* value) {
    const char* text = value->Kind() == VALUE_STRING ? DynValue_GetText(value) : nullptr;
    char* copy = String_Duplicate(text != nullptr ? text : "");
    if (*target != nullptr) MEM_FREE(*target);
    *target = copy;
}

}  // namespace KW_LOCAL
}  // namespace

// A relative score is summed as a double, so a sum past the int32 range does not wrap: a score of
// 7 with argument 5 gives 12. The old score loses its fraction first.
KW_ACTION(A_SetScore) {
    const int32_t n = Arg_GetInt32(args, 0);
    g_RunState.score = g_ArgumentRelative ? static_cast<double>(Action_ToInt32(g_RunState.score)) + n : n;
}
// Argument 1 picks the comparison. The score is compared with a real number, while A_IfLife
// compares with a whole one.
KW_ACTION(A_IfScore) { Action_SetFlag(result, Action_Compare(g_RunState.score, Arg_GetReal(args, 0), Arg_GetInt32(args, 1))); }
KW_ACTION(A_DrawScore) { KW_LOCAL::DrawValueWithCaption(self, args, g_RunState.score); }

KW_ACTION(A_SetLife) {
    const double before = g_RunState.lives;
    const int32_t n = Arg_GetInt32(args, 0);
    g_RunState.lives = g_ArgumentRelative ? static_cast<double>(Action_ToInt32(before)) + n : n;
    // Only the step from at least 1 down to 0 or less raises the event, so 3 to 0 raises it and 0
    // to 0 does not. The new count is stored first, so the handlers read it.
    if (before >= 1 && g_RunState.lives <= 0) PerformEventAll(EVENT_OTHER, 6);
}
KW_ACTION(A_IfLife) { Action_SetFlag(result, Action_Compare(g_RunState.lives, Arg_GetInt32(args, 0), Arg_GetInt32(args, 1))); }
KW_ACTION(A_DrawLife) { KW_LOCAL::DrawValueWithCaption(self, args, g_RunState.lives); }

KW_ACTION(A_DrawLifeImages) {
    const CSprite* sprite = Sprite_Exists(Arg_GetInt32(args, 2)) ? Sprite_Get(Arg_GetInt32(args, 2)) : nullptr;
    if (sprite == nullptr) return;
    const float x = Action_RelativeX(self, Arg_GetFloat(args, 0)), y = Action_RelativeY(self, Arg_GetFloat(args, 1));
    const int32_t lives = Action_ToInt32(g_RunState.lives);
    // Copies stand one sprite width apart: width 16 at x 10 with 3 lives draws at 10, 26 and 42.
    // Zero or negative lives draw nothing.
    for (int32_t i = 0; i < lives; ++i)
        sprite->Draw(0, x + static_cast<float>(i) * static_cast<float>(sprite->m_Width), y, 1.0f, 1.0f, 0.0f, KW_LOCAL::kWhite, 1.0f);
}

KW_ACTION(A_SetHealth) {
    const double before = g_RunState.health;
    g_RunState.health = Action_Amount(before, Arg_GetReal(args, 0));
    // The threshold is above 0, not 1 as for lives, because health may be a fraction. Going from
    // 100 by a relative -150 stores -50 and raises the event once.
    if (before > 0 && g_RunState.health <= 0) PerformEventAll(EVENT_OTHER, 9);
}
KW_ACTION(A_IfHealth) { Action_SetFlag(result, Action_Compare(g_RunState.health, Arg_GetReal(args, 0), Arg_GetInt32(args, 1))); }

KW_ACTION(A_DrawHealth) {
    using namespace KW_LOCAL;
    // Argument 4 serves twice: above 0.5 it turns the background on, and as a whole number it
    // picks the colour, so 1 gives a black background and 0 none.
    const double back = Arg_GetReal(args, 4);
    const int32_t bar = Arg_GetInt32(args, 5);
    uint32_t low = kBlack, middle = kBlack, high = kBlack;
    if (bar == 0) {
        low = 255, middle = 65535, high = 65280;  // red, yellow, lime
    } else if (bar == 1) {
        low = kBlack, middle = kGray, high = kWhite;
    } else if (bar >= 3 && bar <= 17) {
        // Bar 3 reads entry 1 and bar 17 entry 15. One colour for all three levels keeps the bar
        // from changing with health; 2 and values out of range stay black.
        low = middle = high = kNamedColours[bar - 2];
    }
    GR_Draw_Healthbar(Action_RelativeX(self, Arg_GetFloat(args, 0)), Action_RelativeY(self, Arg_GetFloat(args, 1)),
                      Action_RelativeX(self, Arg_GetFloat(args, 2)), Action_RelativeY(self, Arg_GetFloat(args, 3)),
                      static_cast<float>(g_RunState.health), BackColour(Arg_GetInt32(args, 4)), low, middle, high, 0,
                      back > 0.5, true);
}

KW_ACTION(A_SetCaption) {
    using namespace KW_LOCAL;
    g_RunState.showScore = Arg_GetBool(args, 0);
    // Flags and texts alternate in the arguments, and each text is stored even when its flag is
    // off.
    SetCaption(&g_RunState.captionScore, &args[1]);
    g_RunState.showLives = Arg_GetBool(args, 2);
    SetCaption(&g_RunState.captionLives, &args[3]);
    g_RunState.showHealth = Arg_GetBool(args, 4);
    SetCaption(&g_RunState.captionHealth, &args[5]);
    g_RunState.captionSet = true;
}

// The table in a 200 by 200 box in the middle of the room.
KW_ACTION(A_HighscoreShow) {
    const CGameRoom* room = Run_CurrentRoom();
    // A 640 by 480 room has its centre at 320, 240, so the box runs from 220, 140 to 420, 340.
    // With no current room the centre is 0, 0.
    const int32_t cx = room != nullptr ? room->m_Width / 2 : 0, cy = room != nullptr ? room->m_Height / 2 : 0;
    DynValue box[4] = {DynValue_Real(cx - 100), DynValue_Real(cy - 100), DynValue_Real(cx + 100), DynValue_Real(cy + 100)};
    // The drawing function gets the four corners of the box in place of the action's own
    // arguments.
    F_DrawHighscore(result, self, other, 4, box);
}
KW_ACTION(A_HighscoreClear) { F_HighscoreClear(result, self, other, 0, args); }
