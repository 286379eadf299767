// Actions on the relative flag, motion and paths: thin wrappers around the instance's setters
// and the runner's movement commands.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Random.h"
#include "core/RuntimeError.h"
#include "game/GameStart.h"
#include "game/InstanceCommands.h"
#include "game/Room.h"
#include "interaction/actions/ActionHandlers.h"
#include "sprites/MotionPlanning.h"
#include "sprites/Sprite.h"

namespace {
namespace KW_LOCAL {

// The direction of each of the nine places of action_move's text (row by row from the bottom
// left); the centre stops the instance.
constexpr float kMoveDirections[9] = {225, 270, 315, 180, 0, 0, 135, 90, 45};
// Index 4 is the middle of the three rows of three. Its table entry of 0 is not a real heading,
// since A_Move sets the speed to 0 when this place is drawn.
constexpr int kCentre = 4;

// A coordinate drawn between the bounds; a span of 0 or less is the lower bound itself.
int32_t Draw(int32_t lower, int32_t upper) {
    // Also keeps a zero or negative range from reaching Random_Int.
    if (upper <= lower) return lower;
    // The upper bound itself is not drawn: bounds 10 and 14 give 10 to 13. The subtraction is done
    // in 64 bits because the span of two 32-bit bounds can overflow 32 bits.
    return static_cast<int32_t>(lower + static_cast<int64_t>(Random_Int(static_cast<int64_t>(upper) - lower)));
}

int32_t Snapped(int32_t value, int32_t snap) {
    // Rounds down to a multiple of snap: 37 with snap 16 gives 32. Using floor on a double matters
    // for negative values, where -5 gives -16 while integer division would give 0. A snap of 0 or
    // less leaves the value alone.
    return snap > 0 ? Action_ToInt32(snap * std::floor(static_cast<double>(value) / snap)) : value;
}

}  // namespace KW_LOCAL
}  // namespace

// Writes the shared flag that A_SetMotion reads directly, so it has to run before the action it is
// meant to affect.
KW_ACTION(A_SetRelative) { g_ArgumentRelative = Arg_GetBool(args, 0); }

KW_ACTION(A_Move) {
    const char* directions = args[0].Kind() == VALUE_STRING ? DynValue_GetText(&args[0]) : nullptr;
    // The text holds one character per place of kMoveDirections, so exactly nine are needed for
    // the drawn index to stay inside it.
    if (directions == nullptr || std::strlen(directions) != 9) {
        ReportRuntimeError("Wrong argument to action_move().", false);
        return;
    }
    // Without a '1' the motion is left as it is; this test also guarantees that the drawing loop
    // below can end.
    if (std::strchr(directions, '1') == nullptr) return;
    self->SetSpeed(Action_Amount(self->m_Speed, Arg_GetFloat(args, 1)));
    uint32_t place;
    // Draws until a marked place is hit, which gives the marked places equal chances. For
    // "000100001" those are places 3 and 8, so the direction becomes 180 or 45.
    do {
        place = Random_Int(9);
    } while (directions[place] != '1');
    self->SetDirection(KW_LOCAL::kMoveDirections[place]);
    // Has to follow the speed change above, which would otherwise set the instance moving again.
    if (place == KW_LOCAL::kCentre) self->SetSpeed(0);
}

KW_ACTION(A_SetMotion) {
    const float direction = Arg_GetFloat(args, 0), speed = Arg_GetFloat(args, 1);
    // In relative mode direction and speed are added together as one motion; the two numbers are
    // not offset separately as A_SetGravity does with its pair.
    if (g_ArgumentRelative) {
        self->AddMotion(direction, speed);
    } else {
        self->SetDirection(direction);
        self->SetSpeed(speed);
    }
}

KW_ACTION(A_SetHSpeed) { self->SetHSpeed(Action_Amount(self->m_HSpeed, Arg_GetFloat(args, 0))); }
KW_ACTION(A_SetVSpeed) { self->SetVSpeed(Action_Amount(self->m_VSpeed, Arg_GetFloat(args, 0))); }
KW_ACTION(A_SetGravity) {
    self->m_GravityDirection = Action_Amount(self->m_GravityDirection, Arg_GetFloat(args, 0));
    self->m_Gravity = Action_Amount(self->m_Gravity, Arg_GetFloat(args, 1));
}
KW_ACTION(A_SetFriction) { self->m_Friction = Action_Amount(self->m_Friction, Arg_GetFloat(args, 0)); }

KW_ACTION(A_MovePoint) {
    // Only the target point is relative; the speed in argument 2 is used as given.
    Command_MoveTowardsPoint(self, Action_RelativeX(self, Arg_GetFloat(args, 0)), Action_RelativeY(self, Arg_GetFloat(args, 1)),
                             Arg_GetFloat(args, 2));
}
KW_ACTION(A_MoveTo) {
    self->SetPosition(Action_RelativeX(self, Arg_GetFloat(args, 0)), Action_RelativeY(self, Arg_GetFloat(args, 1)));
}
KW_ACTION(A_MoveStart) { self->SetPosition(self->m_XStart, self->m_YStart); }

KW_ACTION(A_MoveRandom) {
    using namespace KW_LOCAL;
    const int32_t hsnap = Arg_GetInt32(args, 0), vsnap = Arg_GetInt32(args, 1);
    const CGameRoom* room = Run_CurrentRoom();
    if (room == nullptr) return;
    // These bounds stand when self has neither a sprite nor a mask, so that its position alone is
    // kept within the room.
    int32_t xmin = 0, xmax = room->m_Width, ymin = 0, ymax = room->m_Height;
    if (Sprite_Exists(self->m_SpriteIndex) || Sprite_Exists(self->m_MaskIndex)) {
        // Brings the box up to date before its edges are read; a stale box would give wrong
        // bounds.
        self->EnsureBoundingBox();
        // The whole box stays inside the room.
        xmin = Action_ToInt32(std::nearbyint(static_cast<double>(self->m_X) - self->m_BBoxLeft));
        // The bounds are for the instance's position, not its box. With m_X 100, box edges at 84
        // and 116 and a room width of 640, xmin is 16 and xmax is 624.
        xmax = Action_ToInt32(std::nearbyint(static_cast<double>(room->m_Width) + self->m_X - self->m_BBoxRight));
        ymin = Action_ToInt32(std::nearbyint(static_cast<double>(self->m_Y) - self->m_BBoxTop));
        ymax = Action_ToInt32(std::nearbyint(static_cast<double>(room->m_Height) + self->m_Y - self->m_BBoxBottom));
    }
    // The limit keeps a crowded room from hanging the game. If none of the 99 places is free, the
    // instance stays where it is.
    for (int attempt = 0; attempt < 99; ++attempt) {
        const int32_t x = Snapped(Draw(xmin, xmax), hsnap);
        const int32_t y = Snapped(Draw(ymin, ymax), vsnap);
        // The test uses the snapped coordinates, so the place checked is exactly the place taken.
        if (Command_PlaceFree(self, static_cast<float>(x), static_cast<float>(y))) {
            self->SetPosition(static_cast<float>(x), static_cast<float>(y));
            return;
        }
    }
}

KW_ACTION(A_Snap) { Command_MoveSnap(self, Arg_GetInt32(args, 0), Arg_GetInt32(args, 1)); }

KW_ACTION(A_Wrap) {
    const int32_t direction = Arg_GetInt32(args, 0);
    // Direction 0 sets the first flag, 1 the second and 2 both; other values set neither.
    Command_Wrap(self, direction == 0 || direction == 2, direction == 1 || direction == 2);
}

KW_ACTION(A_ReverseXDir) { self->SetHSpeed(-self->m_HSpeed); }
KW_ACTION(A_ReverseYDir) { self->SetVSpeed(-self->m_VSpeed); }
KW_ACTION(A_MoveContact) { Command_MoveContact(self, Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetBool(args, 2)); }
KW_ACTION(A_Bounce) { Command_MoveBounce(self, Arg_GetBool(args, 0), Arg_GetBool(args, 1)); }

KW_ACTION(A_Path) {
    // Argument 3 is inverted on its way to StartPath, and it goes before argument 2 there, so the
    // order differs from the action's own.
    self->StartPath(Arg_GetInt32(args, 0), Arg_GetFloat(args, 1), 1.0f, 0.0f, !Arg_GetBool(args, 3), Arg_GetInt32(args, 2));
}
// Path number -1 names no path; the other values are only fillers.
KW_ACTION(A_PathEnd) { self->StartPath(-1, 0.0f, 1.0f, 0.0f, false, 0); }
KW_ACTION(A_PathPosition) {
    // The clamp comes after the relative amount is applied, so the final position is limited: a
    // result of 1.2 becomes 1. A_PathSpeed has no such limit.
    self->SetPathPosition(std::clamp(Action_Amount(self->m_PathPosition, Arg_GetFloat(args, 0)), 0.0f, 1.0f));
}
KW_ACTION(A_PathSpeed) { self->SetPathSpeed(Action_Amount(self->m_PathSpeed, Arg_GetFloat(args, 0))); }

KW_ACTION(A_LinearStep) {
    // COMMAND_TARGET_ALL is fixed here, so the action cannot narrow the step to one object;
    // argument 3 is only a flag.
    Motion_LinearStep(self, Action_RelativeX(self, Arg_GetFloat(args, 0)), Action_RelativeY(self, Arg_GetFloat(args, 1)),
                      Arg_GetFloat(args, 2), COMMAND_TARGET_ALL, Arg_GetBool(args, 3));
}
KW_ACTION(A_PotentialStep) {
    Motion_PotentialStep(self, Action_RelativeX(self, Arg_GetFloat(args, 0)), Action_RelativeY(self, Arg_GetFloat(args, 1)),
                         Arg_GetFloat(args, 2), COMMAND_TARGET_ALL, Arg_GetInt32(args, 3) > 0);
}
