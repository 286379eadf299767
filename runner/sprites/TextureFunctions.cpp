// The texture built-ins: the texture values and texture coordinates of sprite frames,
// backgrounds and fonts, what a texture value names, and the sampling state of the texture
// stages. Texture values from scripts go through Texture_ResolveValue, so a number that names
// no texture slot or page entry is never followed.
#include "core/Instance.h"
#include "core/RuntimeError.h"
#include "graphics/Font.h"
#include "graphics/GRTexture.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Texture.h"
#include "sprites/Background.h"
#include "sprites/GraphicsArgs.h"
#include "sprites/GraphicsHandlers.h"
#include "sprites/Sprite.h"

namespace {
namespace KW_LOCAL {

constexpr const char* kMissingSprite = "Trying to get texture from non-existing sprite.";
constexpr const char* kMissingBackground = "Trying to get texture from non-existing background.";
constexpr const char* kMissingFont = "trying to get texture from non-existing font";

// The sprite of argument 0 and the frame of argument 1; null (reported) for a missing sprite.
const CSprite* SpriteOf(CInstance* self, DynValue* args, int32_t* frame) {
    const int32_t index = Arg_GetInt32(args, 0);
    *frame = GraphicsArg_SubImage(self, args, 1);
    const CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) ReportRuntimeError(kMissingSprite, false);
    return sprite;
}

const BackgroundResource* BackgroundOf(DynValue* args) {
    const BackgroundResource* background = Background_Get(Arg_GetInt32(args, 0));
    if (background == nullptr) ReportRuntimeError(kMissingBackground, false);
    return background;
}

const CFontKW* FontOf(DynValue* args) {
    const int32_t index = Arg_GetInt32(args, 0);
    const CFontKW* font = Font_Exists(index) ? Font_Data(index) : nullptr;
    if (font == nullptr) ReportRuntimeError(kMissingFont, false);
    return font;
}

int64_t BackgroundTexture(const BackgroundResource* background) {
    return TPE_GetOwnTexture(background->GetPageEntry(), background->GetTextureIndex());
}

// The place of a texture value on its texture: for a page entry its source rectangle on the
// page (left, top, right, bottom, each coordinate times the page's reciprocal size made in
// double precision and kept in single), for anything else the whole texture. `values` gets the
// four numbers; answers the entry (null for anything else).
const TexturePageEntry* PlaceOnTexture(int64_t handle, double* values) {
    values[0] = values[1] = 0.0;
    values[2] = values[3] = 1.0;
    const TexturePageEntry* entry = TPE_FromHandle(handle);
    const GRTexture* page = entry != nullptr ? Texture_GetRecord(entry->texture) : nullptr;
    if (page == nullptr) return nullptr;
    const float rw = static_cast<float>(1.0 / page->Width());
    const float rh = static_cast<float>(1.0 / page->Height());
    values[0] = static_cast<float>(entry->x) * rw;
    values[1] = static_cast<float>(entry->y) * rh;
    values[2] = static_cast<float>(entry->x + entry->cropWidth) * rw;
    values[3] = static_cast<float>(entry->y + entry->cropHeight) * rh;
    return entry;
}

// A whole number over a whole number, 1 when there is nothing to divide by.
double Ratio(int32_t part, int32_t whole) { return whole != 0 ? static_cast<double>(part) / whole : 1.0; }

void AnswerPlace(DynValue* result, int64_t handle) {
    double values[4];
    PlaceOnTexture(handle, values);
    DynValue_NewRealArray(result, 4, values);
}

// The texture index a value names; -1 for anything else (none, a page entry, or nothing).
int32_t IndexOf(DynValue* args, int p) {
    const TextureValue value = Texture_ResolveValue(GraphicsArg_Texture(args, p));
    return value.kind == TextureValueKind::Index ? value.index : -1;
}

}  // namespace KW_LOCAL
}  // namespace

KW_GRAPHICS_HANDLER(F_SpriteGetTexture) {
    int32_t frame = 0;
    const CSprite* sprite = KW_LOCAL::SpriteOf(self, args, &frame);
    if (sprite == nullptr) return;
    if (sprite->m_Kind == SPRITE_KIND_VECTOR || sprite->m_Kind == SPRITE_KIND_SKELETAL) {
        GraphicsResult_Texture(result, -1);
        ReportRuntimeError(sprite->m_Kind == SPRITE_KIND_VECTOR
                               ? "sprite_get_texture: not supported for vector sprites"
                               : "sprite_get_texture: not supported for skeleton based sprites",
                           false);
        return;
    }
    GraphicsResult_Texture(result, sprite->GetTexture(frame));
}

// Eight reals: the frame's place on its page (left, top, right, bottom), the pixels trimmed on
// the left and at the top, and the trimmed image's share of the whole frame across and down.
KW_GRAPHICS_HANDLER(F_SpriteGetUVs) {
    using namespace KW_LOCAL;
    int32_t frame = 0;
    const CSprite* sprite = SpriteOf(self, args, &frame);
    if (sprite == nullptr) return;
    if (sprite->m_Kind != SPRITE_KIND_BITMAP) {
        ReportRuntimeError("sprite_get_uvs: not supported for vector sprites", false);
        return;
    }
    double values[8] = {0, 0, 1, 1, 0, 0, 1, 1};
    const TexturePageEntry* entry = PlaceOnTexture(sprite->GetTexture(frame), values);
    if (entry != nullptr) {
        values[4] = entry->xOffset;
        values[5] = entry->yOffset;
        values[6] = Ratio(entry->width, entry->fullWidth);
        values[7] = Ratio(entry->height, entry->fullHeight);
    }
    DynValue_NewRealArray(result, 8, values);
}

KW_GRAPHICS_HANDLER(F_BackgroundGetTexture) {
    const BackgroundResource* background = KW_LOCAL::BackgroundOf(args);
    if (background != nullptr) GraphicsResult_Texture(result, KW_LOCAL::BackgroundTexture(background));
}

KW_GRAPHICS_HANDLER(F_BackgroundGetUVs) {
    using namespace KW_LOCAL;
    const BackgroundResource* background = BackgroundOf(args);
    if (background != nullptr) AnswerPlace(result, BackgroundTexture(background));
}

KW_GRAPHICS_HANDLER(F_FontGetTexture) {
    const CFontKW* font = KW_LOCAL::FontOf(args);
    if (font != nullptr) GraphicsResult_Texture(result, font->GetTexture());
}

KW_GRAPHICS_HANDLER(F_FontGetUVs) {
    const CFontKW* font = KW_LOCAL::FontOf(args);
    if (font != nullptr) KW_LOCAL::AnswerPlace(result, font->GetTexture());
}

KW_GRAPHICS_HANDLER(F_TextureExists) { DynValue_SetReal(result, KW_LOCAL::IndexOf(args, 0) >= 0 ? 1.0 : 0.0); }

// The image's share of its device texture; 1 for anything but a texture index.
KW_GRAPHICS_HANDLER(F_TextureGetWidth) {
    const int32_t index = KW_LOCAL::IndexOf(args, 0);
    DynValue_SetReal(result, index >= 0 ? Texture_GetWidthRatio(index) : 1.0f);
}

KW_GRAPHICS_HANDLER(F_TextureGetHeight) {
    const int32_t index = KW_LOCAL::IndexOf(args, 0);
    DynValue_SetReal(result, index >= 0 ? Texture_GetHeightRatio(index) : 1.0f);
}

KW_GRAPHICS_HANDLER(F_TexturePreload) {
    const int32_t index = KW_LOCAL::IndexOf(args, 0);
    if (index >= 0) Texture_Preload(index);
}

KW_GRAPHICS_HANDLER(F_TextureSetPriority) {
    const int32_t index = KW_LOCAL::IndexOf(args, 0);
    const double priority = Arg_GetReal(args, 1);
    if (index >= 0) Texture_SetPriority(index, priority);
}

KW_GRAPHICS_HANDLER(F_TextureSetInterpolation) { GR_SetInterpolation(Arg_GetBool(args, 0)); }

KW_GRAPHICS_HANDLER(F_TextureSetInterpolationExt) {
    const auto [stage, on] = ReadArgs<int32_t, bool>(args);
    GR_SetInterpolationStage(stage, on);
}

KW_GRAPHICS_HANDLER(F_TextureSetRepeat) { GR_SetRepeat(Arg_GetBool(args, 0)); }
KW_GRAPHICS_HANDLER(F_TextureSetRepeatExt) {
    const auto [stage, on] = ReadArgs<int32_t, bool>(args);
    GR_SetRepeatStage(stage, on);
}
KW_GRAPHICS_HANDLER(F_TextureSetBlending) { GR_SetTextureBlending(Arg_GetBool(args, 0)); }
