// The cd_ built-ins and MCI_command: the audio CD and free media command strings. They do not
// depend on the sound system in use nor on audio being on.
#include <string>

#include "audio/CDAudio.h"
#include "audio/SoundFamily.h"
#include "core/Builtins.h"
#include "core/DynValue.h"
#include "interaction/FamilyTable.h"
#include "platform/mci/Mci.h"

namespace {
namespace KW_LOCAL {

// One signature for the handlers lets them all sit in the same table; the two instance parameters
// stay unnamed because no handler uses them.
#define KW_CD_HANDLER(name) void name(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args)

// The CD function is a template argument, so each one gets its own plain handler; the result is
// left untouched.
template <void (*Operation)()>
KW_CD_HANDLER(F_CDCommand) {
    Operation();
}
// Scripts get the flag as a real, 1.0 for true and 0.0 for false.
template <bool (*Query)()>
KW_CD_HANDLER(F_CDFlag) {
    DynValue_SetReal(result, Query() ? 1.0 : 0.0);
}
template <int32_t (*Query)()>
KW_CD_HANDLER(F_CDNumber) {
    DynValue_SetReal(result, Query());
}

KW_CD_HANDLER(F_CDTrackLength) { DynValue_SetReal(result, CDAudio_GetTrackLength(Arg_GetInt32(args, 0))); }

KW_CD_HANDLER(F_CDPlay) {
    // Read in its own statement, so argument 0 is converted before argument 1.
    const int32_t first = Arg_GetInt32(args, 0);
    CDAudio_Play(first, Arg_GetInt32(args, 1));
}

KW_CD_HANDLER(F_CDSetPosition) { CDAudio_SetPosition(Arg_GetInt32(args, 0)); }
KW_CD_HANDLER(F_CDSetTrackPosition) { CDAudio_SetTrackPosition(Arg_GetInt32(args, 0)); }

// The reply, empty when the command failed.
KW_CD_HANDLER(F_MCICommand) {
    // Zeroed first, so a command that writes no reply gives an empty string.
    char reply[256] = {};
    // The returned code is dropped, so a script sees only the text.
    Mci_SendString(Arg_GetString(args, 0), reply, sizeof(reply));
    DynValue_SetString(result, reply);
}

// The third value matches the arguments a handler reads: 2 for cd_play, which takes args[0] and
// args[1]. Change both together.
const FamilyEntry kCDFunctions[] = {
    {"cd_init", F_CDCommand<CDAudio_Init>, 0, 1},
    {"cd_present", F_CDFlag<CDAudio_Present>, 0, 1},
    {"cd_number", F_CDNumber<CDAudio_GetTrackCount>, 0, 1},
    {"cd_playing", F_CDFlag<CDAudio_IsPlaying>, 0, 1},
    {"cd_paused", F_CDFlag<CDAudio_IsPaused>, 0, 1},
    {"cd_track", F_CDNumber<CDAudio_GetTrack>, 0, 1},
    {"cd_length", F_CDNumber<CDAudio_GetLength>, 0, 1},
    {"cd_track_length", F_CDTrackLength, 1, 1},
    {"cd_position", F_CDNumber<CDAudio_GetPosition>, 0, 1},
    {"cd_track_position", F_CDNumber<CDAudio_GetTrackPosition>, 0, 1},
    {"cd_play", F_CDPlay, 2, 1},
    {"cd_stop", F_CDCommand<CDAudio_Stop>, 0, 1},
    {"cd_pause", F_CDCommand<CDAudio_Pause>, 0, 1},
    {"cd_resume", F_CDCommand<CDAudio_Resume>, 0, 1},
    {"cd_set_position", F_CDSetPosition, 1, 1},
    {"cd_set_track_position", F_CDSetTrackPosition, 1, 1},
    {"cd_open_door", F_CDCommand<CDAudio_OpenDoor>, 0, 1},
    {"cd_close_door", F_CDCommand<CDAudio_CloseDoor>, 0, 1},
    {"MCI_command", F_MCICommand, 1, 1},
};

}  // namespace KW_LOCAL
}  // namespace

void InitCDFunctions() { Family_Register(KW_LOCAL::kCDFunctions); }

#undef KW_CD_HANDLER
