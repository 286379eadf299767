// Actions that replace a sprite, sound or background with a file, keeping the resource's own
// settings. The resource is checked before the file.
#include "audio/SoundList.h"
#include "audio/SoundResource.h"
#include "core/RuntimeError.h"
#include "interaction/actions/ActionHandlers.h"
#include "sprites/Background.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteAdd.h"
#include "storage/FileName.h"

namespace {
namespace KW_LOCAL {

// The file of argument 1, or null after reporting a missing resource or file.
const char* CheckedFile(bool resourceExists, DynValue* args) {
    // Returning here gives one report per action: when the resource is missing, the file is not
    // examined.
    if (!resourceExists) {
        ReportRuntimeError("Trying to replace non-existing resource.", false);
        return nullptr;
    }
    const char* file = args[1].Kind() == VALUE_STRING ? DynValue_GetText(&args[1]) : nullptr;
    // The null test comes first, so the file check is not called without a name.
    if (file == nullptr || !Support_FileExists(file)) {
        ReportRuntimeError("File does not exist.", false);
        return nullptr;
    }
    // The pointer comes from the text of args[1]; callers use it at once and do not free it.
    return file;
}

}  // namespace KW_LOCAL
}  // namespace

KW_ACTION(A_ReplaceSprite) {
    const int32_t index = Arg_GetInt32(args, 0);
    const CSprite* sprite = Sprite_Exists(index) ? Sprite_Get(index) : nullptr;
    const char* file = KW_LOCAL::CheckedFile(sprite != nullptr, args);
    // Null covers a missing sprite as well as a missing file, so sprite can be read below without
    // another test.
    if (file == nullptr) return;
    SpriteImageOptions options;
    // The image count is the only option taken from the action; the others are copied from the
    // sprite being replaced.
    options.imageCount = Arg_GetInt32(args, 2);
    options.precise = sprite->m_Precise;
    options.transparent = sprite->m_Transparent;
    options.smooth = sprite->m_Smooth;
    options.preload = sprite->m_Preload;
    options.xorigin = sprite->m_XOrigin;
    options.yorigin = sprite->m_YOrigin;
    // Always the opposite of transparent, so exactly one of the two is set.
    options.keepAlpha = !sprite->m_Transparent;
    // The settings were copied into options beforehand, so they do not depend on the old sprite
    // during the replacement.
    Sprite_Replace(index, file, options);
}

KW_ACTION(A_ReplaceSound) {
    const int32_t index = Arg_GetInt32(args, 0);
    // Null here means there is no such sound, and CheckedFile turns that into the report.
    const SoundResource* sound = Sound_Get(index);
    const char* file = KW_LOCAL::CheckedFile(sound != nullptr, args);
    // A non-null file also proves that the sound was found, so its kind and preload setting can be
    // read and carried over.
    if (file != nullptr) Sound_Replace(index, file, sound->kind, sound->preload);
}

KW_ACTION(A_ReplaceBackground) {
    const int32_t index = Arg_GetInt32(args, 0);
    const BackgroundResource* background = Background_Exists(index) ? Background_Get(index) : nullptr;
    const char* file = KW_LOCAL::CheckedFile(background != nullptr, args);
    // As with sounds, a file is returned only when the background exists, which makes reading its
    // three settings valid.
    if (file != nullptr)
        Background_Replace(index, file, background->GetTransparent(), background->GetSmooth(), background->GetPreload());
}
