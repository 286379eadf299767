// The game family's room and game built-ins: room changes and the room order, ending,
// restarting, saving and loading the game, the transition stubs and sleeping.
#include "game/GlobalVariables.h"
#include "game/RoomCommands.h"
#include "game/SavedGame.h"
#include "game/Timing.h"
#include "sprites/GameFunctionsCommon.h"

namespace {
namespace KW_LOCAL {

// The room before or after the given one in the room order; -1 when the room does not exist or
// is the first (last) one.
double Neighbour(bool next, int argc, DynValue* args) {
    const int32_t room = GameArgs<1>(argc, args).Int(0);
    if (!Command_RoomExists(room)) return -1;
    if (next) return room != Command_RoomLast() ? Command_RoomNext(room) : -1;
    return room != Command_RoomFirst() ? Command_RoomPrevious(room) : -1;
}

}  // namespace KW_LOCAL
}  // namespace

KW_GAME_HANDLER(F_RoomGoto) { Command_RoomGoto(GameArgs<1>(argc, args).Int(0)); }
KW_GAME_HANDLER(F_RoomGotoPrevious) { Command_RoomGotoPrevious(); }
KW_GAME_HANDLER(F_RoomGotoNext) { Command_RoomGotoNext(); }
KW_GAME_HANDLER(F_RoomPrevious) { GameResult(result, KW_LOCAL::Neighbour(false, argc, args)); }
KW_GAME_HANDLER(F_RoomNext) { GameResult(result, KW_LOCAL::Neighbour(true, argc, args)); }
KW_GAME_HANDLER(F_RoomRestart) { Command_RoomRestart(); }
KW_GAME_HANDLER(F_GameEnd) { Game_End_Direct(); }
KW_GAME_HANDLER(F_GameRestart) { Command_GameRestart(); }
KW_GAME_HANDLER(F_GameLoad) { Game_LoadFile(GameArgs<1>(argc, args).String(0)); }

KW_GAME_HANDLER(F_GameSave) {
    const char* name = GameArgs<1>(argc, args).String(0);
    if (name != nullptr) Game_SaveFile(name);
}

KW_GAME_HANDLER(F_GameSaveBuffer) { Game_SaveBuffer(GameArgs<1>(argc, args).Int(0)); }
KW_GAME_HANDLER(F_GameLoadBuffer) { Game_QueueLoadBuffer(GameArgs<1>(argc, args).Int(0)); }

// Room transitions are not part of this runner: both answer -1.
KW_GAME_HANDLER(F_TransitionDefine) { GameResult(result, -1); }
KW_GAME_HANDLER(F_TransitionExists) { GameResult(result, -1); }

// The microseconds are formed in 32 bits (wrapping as 32-bit integers do) and widened with
// their sign; Timing_Sleep refuses negative times and caps long ones.
KW_GAME_HANDLER(F_Sleep) {
    const uint32_t product = static_cast<uint32_t>(GameArgs<1>(argc, args).Int(0)) * 1000u;
    Timing_Sleep(static_cast<int64_t>(static_cast<int32_t>(product)));
}
