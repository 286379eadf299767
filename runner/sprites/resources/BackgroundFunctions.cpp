// The background built-ins: properties, backgrounds made from colours, gradients, the screen,
// surfaces and files, replacing, copying, deleting and saving them, and asking for their
// textures ahead of use.
#include <memory>

#include "core/Console.h"
#include "graphics/PNGWrite.h"
#include "graphics/ReadBack.h"
#include "graphics/Surface.h"
#include "graphics/Texture.h"
#include "sprites/Background.h"
#include "sprites/Bitmap.h"
#include "sprites/resources/ResourceHandlers.h"
#include "sprites/resources/ResourcePrefetch.h"

namespace {
namespace KW_LOCAL {

// Looks up the record that argument 0 names. The answer is null when no background has that index,
// so callers test it before use.
const BackgroundResource* BackgroundOf(int argc, DynValue* args) {
    return Background_Get(GameArgs<1>(argc, args).Int(0));
}

// Common body of the numeric getters. The field callable runs only on a background that exists;
// otherwise the answer is -1. The flag getters built on it therefore have three answers: 1, 0, and
// -1 for a missing background.
template <typename Field>
void BackgroundNumber(DynValue* result, int argc, DynValue* args, Field field) {
    const BackgroundResource* background = BackgroundOf(argc, args);
    // The cast gives both arms of the choice the type double, so a width of 640 is answered as
    // 640.0.
    GameResult(result, background != nullptr ? static_cast<double>(field(*background)) : -1.0);
}

// A new background from a screen or surface rectangle; it stays empty when the rectangle
// cannot be read.
int32_t CreateFromRead(IBitmap* read, bool removeBackground, bool smooth, bool preload, bool keepAlpha) {
    // Takes ownership of the bitmap at once, so it is released when this function returns. Callers
    // pass the reader's result straight in and must not free it; null is accepted.
    const std::unique_ptr<IBitmap> bitmap(read);
    // The slot is added before the bitmap is tested, so a failed read still answers the index of a
    // new background, not -1.
    const int32_t index = Background_AddEmpty();
    if (bitmap) Background_Get(index)->CreateFromTBitmap(bitmap.get(), removeBackground, smooth, preload, keepAlpha);
    return index;
}

// Needs a background that exists. Its page entry and own texture index together decide which
// texture is asked for.
void Prefetch(const BackgroundResource& background) {
    Resource_PrefetchTexture(TPE_GetOwnTexture(background.GetPageEntry(), background.GetTextureIndex()));
}

// Visitor handed to Resource_PrefetchEach, called with one background index.
bool PrefetchEntry(int32_t index) {
    const BackgroundResource* background = Background_Get(index);
    if (background == nullptr)
        g_pMainConsole->Output("background_prefetch_multi: Background id %d not found\n", index);
    else
        Prefetch(*background);
    // True for a missing background too: the console line is the sole trace of a bad id.
    return true;
}

}  // namespace KW_LOCAL
}  // namespace

KW_RESOURCE_HANDLER(F_BackgroundExists) { ResourceFlag(result, Background_Exists(GameArgs<1>(argc, args).Int(0))); }
// A null name reaches the script as empty text, through ResourceText.
KW_RESOURCE_HANDLER(F_BackgroundGetName) {
    ResourceText(result, Background_GetName(GameArgs<1>(argc, args).Int(0)));
}
KW_RESOURCE_HANDLER(F_BackgroundGetWidth) {
    KW_LOCAL::BackgroundNumber(result, argc, args, [](const BackgroundResource& b) { return b.GetWidth(); });
}
KW_RESOURCE_HANDLER(F_BackgroundGetHeight) {
    KW_LOCAL::BackgroundNumber(result, argc, args, [](const BackgroundResource& b) { return b.GetHeight(); });
}
// Answers 1 or 0, and -1 when the background is missing, so a script testing for "not 0" also
// accepts a missing one.
KW_RESOURCE_HANDLER(F_BackgroundGetTransparent) {
    KW_LOCAL::BackgroundNumber(result, argc, args, [](const BackgroundResource& b) { return b.GetTransparent() ? 1 : 0; });
}
KW_RESOURCE_HANDLER(F_BackgroundGetSmooth) {
    KW_LOCAL::BackgroundNumber(result, argc, args, [](const BackgroundResource& b) { return b.GetSmooth() ? 1 : 0; });
}
KW_RESOURCE_HANDLER(F_BackgroundGetPreload) {
    KW_LOCAL::BackgroundNumber(result, argc, args, [](const BackgroundResource& b) { return b.GetPreload() ? 1 : 0; });
}

// Changes the first background from the second, which is only read. If either is missing nothing
// happens: no error is reported and no result is written.
KW_RESOURCE_HANDLER(F_BackgroundSetAlphaFromBackground) {
    GameArgs<2> a(argc, args);
    BackgroundResource* background = Background_Get(a.Int(0));
    const BackgroundResource* source = Background_Get(a.Int(1));
    if (background != nullptr && source != nullptr) background->SetAlphaFrom(*source);
}

// background_create_colour(width, height, colour[, preload]).
KW_RESOURCE_HANDLER(F_BackgroundCreateColour) {
    // Sized for the longest form of the call. The optional argument is read only when argc says it
    // was given, because a padded one is undefined and its getter would raise an error.
    GameArgs<4> a(argc, args);
    const int32_t width = a.Int(0), height = a.Int(1);
    // Goes through a signed integer, so -1 becomes 0xFFFFFFFF.
    const uint32_t colour = static_cast<uint32_t>(a.Int(2));
    const bool preload = argc >= 4 ? a.Bool(3) : true;
    // Every argument has been read by now, so a complaint about one comes before the new slot is
    // added.
    const int32_t index = Background_AddEmpty();
    Background_Get(index)->CreateColour(width, height, colour, preload);
    GameResult(result, index);
}

// background_create_gradient(width, height, colour A, colour B, kind[, preload]).
KW_RESOURCE_HANDLER(F_BackgroundCreateGradient) {
    GameArgs<6> a(argc, args);
    const int32_t width = a.Int(0), height = a.Int(1);
    const uint32_t colourA = static_cast<uint32_t>(a.Int(2)), colourB = static_cast<uint32_t>(a.Int(3));
    // The script's number becomes the enum value directly, which makes the numeric values of
    // GradientKind part of the script interface.
    const auto kind = static_cast<GradientKind>(a.Int(4));
    const bool preload = argc >= 6 ? a.Bool(5) : true;
    const int32_t index = Background_AddEmpty();
    Background_Get(index)->CreateGradient(width, height, colourA, colourB, kind, preload);
    GameResult(result, index);
}

// background_create_from_screen(x, y, w, h, remove background, smooth[, preload]); any other
// count leaves the new background empty.
KW_RESOURCE_HANDLER(F_BackgroundCreateFromScreen) {
    // Tests the exact count, not a minimum: five or eight arguments read nothing from the screen
    // and still answer a new index, without an error.
    if (argc != 6 && argc != 7) {
        GameResult(result, Background_AddEmpty());
        return;
    }
    GameArgs<7> a(argc, args);
    int32_t values[6];
    a.Ints(values);
    // Flags are integers above zero here, so -1 counts as off.
    const bool remove = values[4] > 0, smooth = values[5] > 0;
    // Preload is off unless the seventh argument turns it on, whereas the other creating functions
    // here turn it on by default.
    const bool preload = argc == 7 && a.Int(6) > 0;
    // Depends on the call's form. Six arguments with removal off give true; six with removal on
    // give false; seven give false whatever their values.
    const bool keepAlpha = argc == 6 && !remove;
    // The bitmap from the screen passes directly into CreateFromRead, which owns it from then on.
    GameResult(result, KW_LOCAL::CreateFromRead(GR_ScreenToBitmap(values[0], values[1], values[2], values[3]), remove, smooth,
                                      preload, keepAlpha));
}

// background_create_from_surface(surface, x, y, w, h, remove background, smooth[, preload]).
KW_RESOURCE_HANDLER(F_BackgroundCreateFromSurface) {
    GameArgs<8> a(argc, args);
    // Holds the surface first and then x, y, width and height, so the flags start at argument 5.
    int32_t rect[5];
    a.Ints(rect);
    const bool remove = a.Bool(5), smooth = a.Bool(6);
    const bool preload = argc >= 8 ? a.Bool(7) : true;
    // Alpha is kept whenever removal is off, whatever the argument count, unlike the screen form.
    GameResult(result, KW_LOCAL::CreateFromRead(Surface_ToBitmap(rect[0], rect[1], rect[2], rect[3], rect[4]), remove, smooth,
                                      preload, !remove));
}

// background_add(name, remove background, smooth[, preload]).
KW_RESOURCE_HANDLER(F_BackgroundAdd) {
    GameArgs<4> a(argc, args);
    const char* name = a.String(0);
    const bool remove = a.Bool(1), smooth = a.Bool(2);
    const bool preload = argc >= 4 ? a.Bool(3) : true;
    GameResult(result, Background_Add(name, remove, smooth, preload));
}

// background_replace(background, name, remove background, smooth[, preload]).
KW_RESOURCE_HANDLER(F_BackgroundReplace) {
    GameArgs<5> a(argc, args);
    const int32_t index = a.Int(0);
    // Checked before the other arguments are read: a missing background gives its error and 0
    // without looking at the file name.
    if (!ResourceRequire(result, Background_Exists(index), "Trying to replace non-existing background.", 0.0)) return;
    const char* name = a.String(1);
    const bool remove = a.Bool(2), smooth = a.Bool(3);
    const bool preload = argc >= 5 ? a.Bool(4) : true;
    ResourceFlag(result, Background_Replace(index, name, remove, smooth, preload));
}

KW_RESOURCE_HANDLER(F_BackgroundDelete) {
    const int32_t index = GameArgs<1>(argc, args).Int(0);
    if (!ResourceRequire(result, Background_Exists(index), "Trying to delete non-existing background.", 0.0)) return;
    ResourceFlag(result, Background_Delete(index));
}

KW_RESOURCE_HANDLER(F_BackgroundDuplicate) {
    const int32_t index = GameArgs<1>(argc, args).Int(0);
    // The missing answer is -1 and not 0, since 0 can be the index of a background.
    if (!ResourceRequire(result, Background_Exists(index), "Trying to duplicate non-existing background.", -1.0))
        return;
    GameResult(result, Background_Duplicate(index));
}

KW_RESOURCE_HANDLER(F_BackgroundAssign) {
    GameArgs<2> a(argc, args);
    // Writes no result; a failed assignment shows only as this error, whichever of the two indices
    // caused it.
    if (!Background_Assign(a.Int(0), a.Int(1))) ResourceError("Error assigning a background.");
}

// background_save(background, file name): its own image as a PNG file in the save area.
KW_RESOURCE_HANDLER(F_BackgroundSave) {
    GameArgs<2> a(argc, args);
    const BackgroundResource* background = Background_Get(a.Int(0));
    // The raw args array is not padded, so argc must be tested before args[1] is touched. The name
    // must already be a string; a number is refused and not converted.
    if (background == nullptr || argc < 2 || args[1].Kind() != VALUE_STRING) {
        ResourceError("Trying to save non-existing background bitmap.");
        return;
    }
    const CBitmap32* image = background->GetBitmap();
    // Null both when the background has no bitmap and when the conversion yields none. The
    // converted copy is owned here and must outlive the write below, which reads its pixels by
    // address.
    const std::unique_ptr<TBitmap> bitmap(image != nullptr ? image->ToTBitmap() : nullptr);
    if (!bitmap) {
        g_pMainConsole->Output("background_save() failed - no bitmap data available\n");
        return;
    }
    write_png_file(a.String(1), bitmap->GetPixelAddress(), bitmap->GetWidth(), bitmap->GetHeight());
}

// background_prefetch(background): 0.
KW_RESOURCE_HANDLER(F_BackgroundPrefetch) {
    const int32_t index = GameArgs<1>(argc, args).Int(0);
    const BackgroundResource* background = Background_Get(index);
    if (background == nullptr)
        g_pMainConsole->Output("background_prefetch: Background id %d not found\n", index);
    else
        KW_LOCAL::Prefetch(*background);
    // The same answer whether or not the background was found; only the console tells them apart.
    GameResult(result, 0.0);
}

KW_RESOURCE_HANDLER(F_BackgroundPrefetchMulti) {
    const PrefetchWalk walk =
        Resource_PrefetchEach("background_prefetch_multi", "background", argc, args, KW_LOCAL::PrefetchEntry);
    // Any outcome of the walk but Done answers -1. Missing ids do not cause that by themselves, as
    // PrefetchEntry returns true for them.
    GameResult(result, walk == PrefetchWalk::Done ? 0.0 : -1.0);
}
