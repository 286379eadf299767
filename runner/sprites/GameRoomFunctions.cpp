// The game family's room and game built-ins: room changes and the room order, ending,
// restarting, saving and loading the game, the transition stubs and sleeping.
#include "game/GlobalVariables.h"
#include "game/RoomCommands.h"
#include "game/SavedGame.h"
#include "game/Timing.h"
#include "sprites/GameFunctionsCommon.h"

KW_GAME_HANDLER(F_RoomGoto) {
    GameArgs<1> padded;
    args = padded.Get(args, argc);
    Command_RoomGoto(Arg_GetInt32(args, 0));
}

KW_GAME_HANDLER(F_RoomGotoPrevious) { Command_RoomGotoPrevious(); }

KW_GAME_HANDLER(F_RoomGotoNext) { Command_RoomGotoNext(); }

KW_GAME_HANDLER(F_RoomPrevious) {
    GameArgs<1> padded;
    args = padded.Get(args, argc);
    const int32_t room = Arg_GetInt32(args, 0);
    const bool has = Command_RoomExists(room) && room != Command_RoomFirst();
    GameResult(result, has ? Command_RoomPrevious(room) : -1);
}

KW_GAME_HANDLER(F_RoomNext) {
    GameArgs<1> padded;
    args = padded.Get(args, argc);
    const int32_t room = Arg_GetInt32(args, 0);
    const bool has = Command_RoomExists(room) && room != Command_RoomLast();
    GameResult(result, has ? Command_RoomNext(room) : -1);
}

KW_GAME_HANDLER(F_RoomRestart) { Command_RoomRestart(); }

KW_GAME_HANDLER(F_GameEnd) { Game_End_Direct(); }

KW_GAME_HANDLER(F_GameRestart) { Command_GameRestart(); }

KW_GAME_HANDLER(F_GameLoad) {
    GameArgs<1> padded;
    args = padded.Get(args, argc);
    Game_LoadFile(Arg_GetString(args, 0));
}

KW_GAME_HANDLER(F_GameSave) {
    GameArgs<1> padded;
    args = padded.Get(args, argc);
    const char* name = Arg_GetString(args, 0);
    if (name != nullptr) Game_SaveFile(name);
}

KW_GAME_HANDLER(F_GameSaveBuffer) {
    GameArgs<1> padded;
    args = padded.Get(args, argc);
    Game_SaveBuffer(Arg_GetInt32(args, 0));
}

KW_GAME_HANDLER(F_GameLoadBuffer) {
    GameArgs<1> padded;
    args = padded.Get(args, argc);
    Game_QueueLoadBuffer(Arg_GetInt32(args, 0));
}

// Room transitions are not part of this runner: both answer -1.
KW_GAME_HANDLER(F_TransitionDefine) { GameResult(result, -1); }

KW_GAME_HANDLER(F_TransitionExists) { GameResult(result, -1); }

// The microseconds are formed in 32 bits (wrapping as 32-bit integers do) and widened with
// their sign; Timing_Sleep refuses negative times and caps long ones.
KW_GAME_HANDLER(F_Sleep) {
    GameArgs<1> padded;
    args = padded.Get(args, argc);
    const uint32_t product = static_cast<uint32_t>(Arg_GetInt32(args, 0)) * 1000u;
    Timing_Sleep(static_cast<int64_t>(static_cast<int32_t>(product)));
}
