// Shared by the game family's handler files: the handler form, arguments padded so that a
// handler never reads past the ones passed (a missing argument is undefined, which the typed
// getters refuse with their error), results, targets, and the handlers the registration lists.
#pragma once
#include <cstdint>

#include "core/Builtins.h"
#include "core/DynValue.h"
#include "core/Instance.h"
#include "sprites/GameFunctions.h"
#include "storage/MathArgs.h"

// The first N arguments of a call, read through the typed getters.
template <int N>
class GameArgs {
public:
    GameArgs(int argc, DynValue* args) { m_Args = m_Padded.Get(args, argc); }
    GameArgs(const GameArgs&) = delete;
    GameArgs& operator=(const GameArgs&) = delete;

    float Float(int i) { return Arg_GetFloat(m_Args, i); }
    double Real(int i) { return Arg_GetReal(m_Args, i); }
    int32_t Int(int i) { return Arg_GetInt32(m_Args, i); }
    bool Bool(int i) { return Arg_GetBool(m_Args, i); }
    const char* String(int i) { return Arg_GetString(m_Args, i); }
    // Arguments first .. first + M - 1, in order.
    template <int M>
    void Floats(float (&out)[M], int first = 0) {
        for (int i = 0; i < M; ++i) out[i] = Float(first + i);
    }
    template <int M>
    void Ints(int32_t (&out)[M], int first = 0) {
        for (int i = 0; i < M; ++i) out[i] = Int(first + i);
    }

private:
    MathArgs<N> m_Padded;
    DynValue* m_Args = nullptr;
};

inline void GameResult(DynValue* result, double value) {
    if (result != nullptr) DynValue_SetReal(result, value);
}

// An instance's id as the instance queries answer it: -4 for none.
inline int32_t GameInstanceId(const CInstance* instance) { return instance != nullptr ? instance->m_ID : TARGET_NOONE; }

// -1 and -2 as the id of self and other (-4 when that instance is missing); other targets as
// they are.
inline int32_t GameResolveTarget(CInstance* self, CInstance* other, int32_t target) {
    if (target == TARGET_SELF) return GameInstanceId(self);
    if (target == TARGET_OTHER) return GameInstanceId(other);
    return target;
}

// The current room's active instances in drawing order; null without a room.
inline InstanceList* GameActiveList() {
    return g_InstanceHooks.activeList != nullptr ? g_InstanceHooks.activeList() : nullptr;
}

inline bool GameIsLive(const CInstance* instance) {
    return instance != nullptr && !instance->m_MarkedDestroyed && !instance->m_Deactivated;
}

// A float truncated towards zero to a 32-bit integer; out-of-range and NaN values give 0.
inline int32_t GameTruncate(float value) {
    if (!(value > -2147483649.0f && value < 2147483648.0f)) return 0;
    return static_cast<int32_t>(value);
}

#define KW_GAME_HANDLER(name) void name(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args)

// Movement and motion.
KW_GAME_HANDLER(F_MoveRandom);
KW_GAME_HANDLER(F_PlaceFree);
KW_GAME_HANDLER(F_PlaceEmpty);
KW_GAME_HANDLER(F_PlaceMeeting);
KW_GAME_HANDLER(F_PlaceSnapped);
KW_GAME_HANDLER(F_MoveSnap);
KW_GAME_HANDLER(F_MoveTowardsPoint);
KW_GAME_HANDLER(F_MoveContact);
KW_GAME_HANDLER(F_MoveContactSolid);
KW_GAME_HANDLER(F_MoveContactAll);
KW_GAME_HANDLER(F_MoveOutsideSolid);
KW_GAME_HANDLER(F_MoveOutsideAll);
KW_GAME_HANDLER(F_MoveBounceSolid);
KW_GAME_HANDLER(F_MoveBounceAll);
KW_GAME_HANDLER(F_MoveWrap);
KW_GAME_HANDLER(F_MotionSet);
KW_GAME_HANDLER(F_MotionAdd);
KW_GAME_HANDLER(F_DistanceToPoint);
KW_GAME_HANDLER(F_DistanceToObject);
KW_GAME_HANDLER(F_PathStart);
KW_GAME_HANDLER(F_PathEnd);

// Motion planning.
KW_GAME_HANDLER(F_MpLinearStep);
KW_GAME_HANDLER(F_MpLinearPath);
KW_GAME_HANDLER(F_MpLinearStepObject);
KW_GAME_HANDLER(F_MpLinearPathObject);
KW_GAME_HANDLER(F_MpPotentialSettings);
KW_GAME_HANDLER(F_MpPotentialStep);
KW_GAME_HANDLER(F_MpPotentialPath);
KW_GAME_HANDLER(F_MpPotentialStepObject);
KW_GAME_HANDLER(F_MpPotentialPathObject);
KW_GAME_HANDLER(F_MpGridCreate);
KW_GAME_HANDLER(F_MpGridDestroy);
KW_GAME_HANDLER(F_MpGridClearAll);
KW_GAME_HANDLER(F_MpGridClearCell);
KW_GAME_HANDLER(F_MpGridClearRectangle);
KW_GAME_HANDLER(F_MpGridAddCell);
KW_GAME_HANDLER(F_MpGridGetCell);
KW_GAME_HANDLER(F_MpGridAddRectangle);
KW_GAME_HANDLER(F_MpGridAddInstances);
KW_GAME_HANDLER(F_MpGridPath);
KW_GAME_HANDLER(F_MpGridDraw);
KW_GAME_HANDLER(F_MpGridToDsGrid);

// Collision and instance queries, instances.
KW_GAME_HANDLER(F_CollisionPoint);
KW_GAME_HANDLER(F_CollisionRectangle);
KW_GAME_HANDLER(F_CollisionCircle);
KW_GAME_HANDLER(F_CollisionEllipse);
KW_GAME_HANDLER(F_CollisionLine);
KW_GAME_HANDLER(F_InstanceFind);
KW_GAME_HANDLER(F_InstanceExists);
KW_GAME_HANDLER(F_InstanceNumber);
KW_GAME_HANDLER(F_InstancePosition);
KW_GAME_HANDLER(F_InstanceNearest);
KW_GAME_HANDLER(F_InstanceFurthest);
KW_GAME_HANDLER(F_InstancePlace);
KW_GAME_HANDLER(F_InstanceCreate);
KW_GAME_HANDLER(F_InstanceCopy);
KW_GAME_HANDLER(F_InstanceChange);
KW_GAME_HANDLER(F_InstanceDestroy);
KW_GAME_HANDLER(F_InstanceSprite);
KW_GAME_HANDLER(F_PositionEmpty);
KW_GAME_HANDLER(F_PositionMeeting);
KW_GAME_HANDLER(F_PositionDestroy);
KW_GAME_HANDLER(F_PositionChange);

// Deactivation and activation.
KW_GAME_HANDLER(F_InstanceDeactivateAll);
KW_GAME_HANDLER(F_InstanceDeactivateObject);
KW_GAME_HANDLER(F_InstanceDeactivateRegion);
KW_GAME_HANDLER(F_InstanceActivateAll);
KW_GAME_HANDLER(F_InstanceActivateObject);
KW_GAME_HANDLER(F_InstanceActivateRegion);

// Rooms and the game.
KW_GAME_HANDLER(F_RoomGoto);
KW_GAME_HANDLER(F_RoomGotoPrevious);
KW_GAME_HANDLER(F_RoomGotoNext);
KW_GAME_HANDLER(F_RoomPrevious);
KW_GAME_HANDLER(F_RoomNext);
KW_GAME_HANDLER(F_RoomRestart);
KW_GAME_HANDLER(F_GameEnd);
KW_GAME_HANDLER(F_GameRestart);
KW_GAME_HANDLER(F_GameLoad);
KW_GAME_HANDLER(F_GameSave);
KW_GAME_HANDLER(F_GameSaveBuffer);
KW_GAME_HANDLER(F_GameLoadBuffer);
KW_GAME_HANDLER(F_TransitionDefine);
KW_GAME_HANDLER(F_TransitionExists);
KW_GAME_HANDLER(F_Sleep);

// Geometric tests.
KW_GAME_HANDLER(F_PointInRectangle);
KW_GAME_HANDLER(F_PointInTriangle);
KW_GAME_HANDLER(F_PointInCircle);
KW_GAME_HANDLER(F_RectangleInRectangle);
KW_GAME_HANDLER(F_RectangleInTriangle);
KW_GAME_HANDLER(F_RectangleInCircle);
