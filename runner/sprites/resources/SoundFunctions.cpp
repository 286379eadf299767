// The sound rows of the family. With the legacy sound system they read and change the legacy
// sound list; with the new-audio option the list is empty: the getters of kind and preload
// still read it, existence and names are the audio engine's, and the rest do nothing.
#include "audio/AudioSwitches.h"
#include "audio/AudioVoice.h"
#include "audio/SoundList.h"
#include "audio/SoundResource.h"
#include "sprites/resources/ResourceHandlers.h"

KW_RESOURCE_HANDLER(F_SoundExists) {
    const int32_t index = GameArgs<1>(argc, args).Int(0);
    ResourceFlag(result, Audio_IsNewAudio() ? Audio_Exists(index) : Sound_Exists(index));
}

KW_RESOURCE_HANDLER(F_SoundGetName) {
    const int32_t index = GameArgs<1>(argc, args).Int(0);
    ResourceText(result, Audio_IsNewAudio() ? Audio_GetName(index) : Sound_GetName(index));
}

KW_RESOURCE_HANDLER(F_SoundGetKind) {
    const SoundResource* sound = Sound_Get(GameArgs<1>(argc, args).Int(0));
    GameResult(result, sound != nullptr ? sound->kind : -1);
}

KW_RESOURCE_HANDLER(F_SoundGetPreload) {
    const SoundResource* sound = Sound_Get(GameArgs<1>(argc, args).Int(0));
    ResourceFlag(result, sound != nullptr && sound->preload);
}

KW_RESOURCE_HANDLER(F_SoundDiscard) {
    SoundResource* sound = Sound_Get(GameArgs<1>(argc, args).Int(0));
    if (!Audio_IsNewAudio() && sound != nullptr) sound->Discard();
}

KW_RESOURCE_HANDLER(F_SoundRestore) {
    SoundResource* sound = Sound_Get(GameArgs<1>(argc, args).Int(0));
    if (!Audio_IsNewAudio() && sound != nullptr) sound->Prepare();
}

KW_RESOURCE_HANDLER(F_SoundAdd) {
    GameArgs<3> a(argc, args);
    const char* name = a.String(0);
    const int32_t kind = a.Int(1);
    const bool preload = a.Bool(2);
    if (Audio_IsNewAudio()) return;
    GameResult(result, Sound_Add(name, kind, preload));
}

KW_RESOURCE_HANDLER(F_SoundReplace) {
    GameArgs<4> a(argc, args);
    const int32_t index = a.Int(0);
    const char* name = a.String(1);
    const int32_t kind = a.Int(2);
    const bool preload = a.Bool(3);
    if (Audio_IsNewAudio()) return;
    ResourceFlag(result, Sound_Exists(index) && Sound_Replace(index, name, kind, preload));
}

KW_RESOURCE_HANDLER(F_SoundDelete) {
    const int32_t index = GameArgs<1>(argc, args).Int(0);
    if (Audio_IsNewAudio()) return;
    if (!ResourceRequire(result, Sound_Exists(index), "Trying to delete non-existing sound.", 0.0)) return;
    ResourceFlag(result, Sound_Delete(index));
}
