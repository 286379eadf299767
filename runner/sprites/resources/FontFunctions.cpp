// The font built-ins: properties, fonts added from font files and sprites, replacing and
// deleting them.
#include "graphics/Font.h"
#include "sprites/Sprite.h"
#include "sprites/resources/ResourceHandlers.h"

namespace {
namespace KW_LOCAL {

// Null when no font has the index in argument 0; both users in this file test for it.
const CFontKW* FontOf(int argc, DynValue* args) { return Font_Data(GameArgs<1>(argc, args).Int(0)); }

// Like the numeric getters of the other kinds, but each getter picks its own answer for a missing
// font: 0 for size, bold and italic, -1 for the first and last character, where 0 would read as a
// character code.
template <typename Field>
void FontNumber(DynValue* result, int argc, DynValue* args, double missing, Field field) {
    const CFontKW* font = FontOf(argc, args);
    GameResult(result, font != nullptr ? static_cast<double>(field(*font)) : missing);
}

// font_replace_sprite and its _ext form: the font and sprite checked first.
bool ReplaceTargetsExist(DynValue* result, int32_t font, int32_t sprite) {
    // The font is tested before the sprite, so when both are missing only the font's error is
    // reported.
    const char* error = !Font_Exists(font)       ? "Trying to replace non-existing font."
                        : !Sprite_Exists(sprite) ? "Trying to replace font from non-existing sprite."
                                                 : nullptr;
    if (error == nullptr) return true;
    ResourceError(error);
    // The answer is already written when this returns false, so the caller only has to return.
    GameResult(result, 0.0);
    return false;
}

}  // namespace KW_LOCAL
}  // namespace

KW_RESOURCE_HANDLER(F_FontExists) { ResourceFlag(result, Font_Exists(GameArgs<1>(argc, args).Int(0))); }
// Asks the font table by index, while font_get_fontname reads the name held in the font's own
// record.
KW_RESOURCE_HANDLER(F_FontGetName) { ResourceText(result, Font_GetName(GameArgs<1>(argc, args).Int(0))); }
KW_RESOURCE_HANDLER(F_FontGetFontName) {
    const CFontKW* font = KW_LOCAL::FontOf(argc, args);
    // A missing font answers empty text and raises no error.
    ResourceText(result, font != nullptr ? font->GetName() : "");
}
KW_RESOURCE_HANDLER(F_FontGetSize) {
    KW_LOCAL::FontNumber(result, argc, args, 0.0, [](const CFontKW& f) { return f.GetSize(); });
}
// A missing font answers 0, the same as one that is not bold.
KW_RESOURCE_HANDLER(F_FontGetBold) {
    KW_LOCAL::FontNumber(result, argc, args, 0.0, [](const CFontKW& f) { return f.GetBold() ? 1 : 0; });
}
KW_RESOURCE_HANDLER(F_FontGetItalic) {
    KW_LOCAL::FontNumber(result, argc, args, 0.0, [](const CFontKW& f) { return f.GetItalic() ? 1 : 0; });
}
KW_RESOURCE_HANDLER(F_FontGetFirst) {
    KW_LOCAL::FontNumber(result, argc, args, -1.0, [](const CFontKW& f) { return f.GetFirst(); });
}
KW_RESOURCE_HANDLER(F_FontGetLast) {
    KW_LOCAL::FontNumber(result, argc, args, -1.0, [](const CFontKW& f) { return f.GetLast(); });
}

// font_add(name, size, bold, italic, first, last).
KW_RESOURCE_HANDLER(F_FontAdd) {
    GameArgs<6> a(argc, args);
    // Arguments are read into locals one by one because C++ does not fix the order in which a
    // call's arguments are evaluated; this way errors about bad arguments come in argument order.
    const char* name = a.String(0);
    const int32_t size = a.Int(1);
    const bool bold = a.Bool(2), italic = a.Bool(3);
    const int32_t first = a.Int(4), last = a.Int(5);
    GameResult(result, Font_Add(name, size, bold, italic, first, last));
}

// font_replace(font, name, size, bold, italic, first, last).
KW_RESOURCE_HANDLER(F_FontReplace) {
    GameArgs<7> a(argc, args);
    const int32_t font = a.Int(0);
    // Only the font index has been read so far, so a missing font is reported before any complaint
    // about the later arguments.
    if (!ResourceRequire(result, Font_Exists(font), "Trying to replace non-existing font.", 0.0)) return;
    const char* name = a.String(1);
    const int32_t size = a.Int(2);
    const bool bold = a.Bool(3), italic = a.Bool(4);
    const int32_t first = a.Int(5), last = a.Int(6);
    ResourceFlag(result, Font_Replace(font, name, size, bold, italic, first, last));
}

// font_add_sprite(sprite, first, proportional, separation).
KW_RESOURCE_HANDLER(F_FontAddSprite) {
    GameArgs<4> a(argc, args);
    const int32_t sprite = a.Int(0);
    // This function answers a font index, so failure is -1; the replacing functions answer a flag
    // and fail with 0.
    if (!ResourceRequire(result, Sprite_Exists(sprite), "Trying to create font from non-existing sprite.", -1.0))
        return;
    const int32_t first = a.Int(1);
    const bool proportional = a.Bool(2);
    // A single read may stay inside the call: it is the last argument, so the reading order is
    // still fixed.
    GameResult(result, Font_AddSprite(sprite, first, proportional, a.Int(3)));
}

// font_add_sprite_ext(sprite, characters, proportional, separation).
KW_RESOURCE_HANDLER(F_FontAddSpriteExt) {
    GameArgs<4> a(argc, args);
    const int32_t sprite = a.Int(0);
    if (!ResourceRequire(result, Sprite_Exists(sprite), "Trying to create font from non-existing sprite.", -1.0))
        return;
    // The characters come as a string here, in the place where font_add_sprite takes the first
    // character's number.
    const char* characters = a.String(1);
    const bool proportional = a.Bool(2);
    GameResult(result, Font_AddSpriteExt(sprite, characters, proportional, a.Int(3)));
}

// font_replace_sprite(font, sprite, first, proportional, separation).
KW_RESOURCE_HANDLER(F_FontReplaceSprite) {
    GameArgs<5> a(argc, args);
    const int32_t font = a.Int(0), sprite = a.Int(1);
    // On false the error and the answer 0 are already given, and the remaining arguments stay
    // unread.
    if (!KW_LOCAL::ReplaceTargetsExist(result, font, sprite)) return;
    const int32_t first = a.Int(2);
    const bool proportional = a.Bool(3);
    ResourceFlag(result, Font_ReplaceSprite(font, sprite, first, proportional, a.Int(4)));
}

// font_replace_sprite_ext(font, sprite, characters, proportional, separation).
KW_RESOURCE_HANDLER(F_FontReplaceSpriteExt) {
    GameArgs<5> a(argc, args);
    const int32_t font = a.Int(0), sprite = a.Int(1);
    if (!KW_LOCAL::ReplaceTargetsExist(result, font, sprite)) return;
    const char* characters = a.String(2);
    const bool proportional = a.Bool(3);
    // Answers 1 or 0 from the replacement itself; the font keeps its index, which the script
    // already holds.
    ResourceFlag(result, Font_ReplaceSpriteExt(font, sprite, characters, proportional, a.Int(4)));
}

KW_RESOURCE_HANDLER(F_FontDelete) {
    const int32_t font = GameArgs<1>(argc, args).Int(0);
    // With a missing font the answer is 0 plus an error; a deletion that fails answers 0 without
    // an error from here.
    if (!ResourceRequire(result, Font_Exists(font), "Trying to delete non-existing font.", 0.0)) return;
    ResourceFlag(result, Font_Delete(font));
}
