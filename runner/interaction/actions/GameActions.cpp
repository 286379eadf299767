// Actions on messages, the game as a whole, sounds and the sprite of self.
#include "audio/AudioPlay.h"
#include "audio/AudioSwitches.h"
#include "audio/AudioVoice.h"
#include "audio/SoundList.h"
#include "audio/SoundPlatform.h"
#include "audio/SoundResource.h"
#include "core/RuntimeError.h"
#include "game/Input.h"
#include "game/InstanceCommands.h"
#include "game/RoomCommands.h"
#include "game/SavedGame.h"
#include "interaction/DialogForms.h"
#include "interaction/actions/ActionHandlers.h"

namespace {
namespace KW_LOCAL {

// Handles messages, the end, restart, saving and loading of the game, sounds, and the sprite of
// self. The sound actions first ask Audio_IsNewAudio: the new engine takes the sound number
// directly, while the legacy path looks up the resource and passes its file name and hardware id.
// TextArgument hands save and load an empty string when the argument is not text, so they do not
// receive null. The sprite actions change self directly.
const char* TextArgument(DynValue* args, int i) {
    const char* text = args[i].Kind() == VALUE_STRING ? DynValue_GetText(&args[i]) : nullptr;
    return text != nullptr ? text : "";
}

// The legacy sound of argument 0; null with audio off, or after reporting a missing sound.
SoundResource* LegacySound(DynValue* args, const char* missing) {
    // Tested before the lookup, so a missing sound is not reported while audio is off.
    if (Audio_IsOff()) return nullptr;
    SoundResource* sound = Sound_Get(Arg_GetInt32(args, 0));
    if (sound == nullptr) ReportRuntimeError(missing, false);
    return sound;
}

}  // namespace KW_LOCAL
}  // namespace

KW_ACTION(A_Message) {
    const std::string text = Action_TextForm(&args[0], true);
    ShowMessageBox(text.c_str());
    // Input is cleared after the message call, so that keys or clicks recorded up to then do not
    // carry over into the game.
    IO_Clear();
}
KW_ACTION(A_ShowInfo) { IO_Clear(); }

KW_ACTION(A_EndGame) { Command_GameEnd(); }
KW_ACTION(A_RestartGame) { Command_GameRestart(); }
KW_ACTION(A_SaveGame) { Game_SaveFile(KW_LOCAL::TextArgument(args, 0)); }
KW_ACTION(A_LoadGame) { Game_LoadFile(KW_LOCAL::TextArgument(args, 0)); }

// The sound actions reach the audio engine with the new-audio option, else the legacy system.
KW_ACTION(A_Sound) {
    if (Audio_IsNewAudio()) {
        Audio_PlaySoundBasic(Arg_GetInt32(args, 0), 1.0f, Arg_GetBool(args, 1));
        // Leaving here keeps one action from also playing the sound through the legacy system.
        return;
    }
    if (SoundResource* sound = KW_LOCAL::LegacySound(args, "Trying to play non-existing sound."))
        Sound_Play(sound->FileNameOrNull(), sound->GetHardwareId(), Arg_GetBool(args, 1));
}
KW_ACTION(A_EndSound) {
    if (Audio_IsNewAudio()) {
        Audio_StopSound(Arg_GetInt32(args, 0));
        return;
    }
    if (SoundResource* sound = KW_LOCAL::LegacySound(args, "Trying to stop non-existing sound."))
        Sound_Stop(sound->FileNameOrNull(), sound->GetHardwareId());
}
KW_ACTION(A_IfSound) {
    if (Audio_IsNewAudio()) {
        Action_SetFlag(result, Audio_IsPlaying(Arg_GetInt32(args, 0)));
        return;
    }
    // LegacySound is not used because it would report a missing sound; for a question, a missing
    // sound or audio being off is simply the answer no.
    SoundResource* sound = Audio_IsOff() ? nullptr : Sound_Get(Arg_GetInt32(args, 0));
    Action_SetFlag(result, sound != nullptr && Sound_IsPlaying(sound->FileNameOrNull(), sound->hardwareId));
}

KW_ACTION(A_SetSprite) {
    Command_SetSprite(self, Arg_GetInt32(args, 0));
    const float scale = Arg_GetFloat(args, 1);
    // A scale of 0 or less keeps the current scale, while the sprite has already been changed.
    if (scale > 0) {
        self->SetImageXScale(scale);
        self->SetImageYScale(scale);
    }
}
KW_ACTION(A_SpriteSet) {
    Command_SetSprite(self, Arg_GetInt32(args, 0));
    const float subimage = Arg_GetFloat(args, 1);
    // A negative subimage keeps the current one. The image speed is set in either case.
    if (subimage >= 0) self->m_ImageIndex = subimage;
    self->m_ImageSpeed = Arg_GetFloat(args, 2);
}
KW_ACTION(A_SpriteTransform) {
    const int32_t mirror = Arg_GetInt32(args, 3);
    self->SetImageXScale(Arg_GetFloat(args, 0));
    self->SetImageYScale(Arg_GetFloat(args, 1));
    self->SetImageAngle(Arg_GetFloat(args, 2));
    // Mirror 1 flips horizontally, 2 vertically, 3 both, and other values neither. The flip
    // negates the scale stored just above, so it has to come after the setters: an x scale of 2
    // with mirror 1 ends as -2.
    if (mirror == 1 || mirror == 3) self->SetImageXScale(-self->m_ImageXScale);
    if (mirror == 2 || mirror == 3) self->SetImageYScale(-self->m_ImageYScale);
}
KW_ACTION(A_SpriteColour) {
    self->m_ImageBlend = Arg_GetUInt32(args, 0);
    self->m_ImageAlpha = Arg_GetFloat(args, 1);
}
