// The game family's movement built-ins: random and snapped places, the place tests, contact,
// outside, bounce and wrap movements, motion, distances and path following.
#include <cmath>

#include "core/GlobalTables.h"
#include "core/ObjectDef.h"
#include "core/Random.h"
#include "game/GlobalVariables.h"
#include "game/InstanceCommands.h"
#include "sprites/GameFunctionsCommon.h"
#include "sprites/InstanceCollision.h"
#include "sprites/Sprite.h"

namespace {
namespace KW_LOCAL {

// Bounds the search for a free place in move_random; when it is used up the instance stays where
// it was.
constexpr int32_t MOVE_RANDOM_ATTEMPTS = 100;
// How far a coordinate may lie from a grid line, in room units, and still count as snapped;
// exactly this far is already off.
constexpr double SNAPPED_TOLERANCE = 0.001;
// Stands for "no distance": BoxDistance gives it for candidates that do not count, and
// distance_to_object answers it when nothing else is found.
constexpr float DISTANCE_NONE = 1000000.0f;

struct RoomSize {
    double width = 0.0, height = 0.0;
};

RoomSize CurrentRoomSize() {
    RoomFields room;
    Room_CurrentFields(&room);
    RoomSize size;
    // A field pointer that is null leaves the size at its default of 0.
    if (room.width != nullptr) size.width = *room.width;
    if (room.height != nullptr) size.height = *room.height;
    return size;
}

// low when the span is empty, else low plus a random whole number below |high − low|, snapped
// down to a multiple of snap when snap is above 0.
double RandomPlace(int64_t low, int64_t high, int32_t snap) {
    double v = static_cast<double>(low);
    // No random number is drawn for an empty span, so such a call does not advance the generator.
    if (high != low) v += static_cast<double>(Random_Int(high - low));
    // Rounds down to a multiple counted from 0, not from low: 116 with a snap of 32 becomes 96.
    if (snap > 0) v = snap * std::floor(v / snap);
    return v;
}

bool OffSnap(double value, double snap) {
    // Measures to the nearest grid line on either side. With a snap of 16, 47.9995 is 0.0005 from
    // 48 and counts as snapped, while 50 is 2 away and does not. A snap of 0 or less puts no
    // demand on the axis.
    return snap > 0.0 && std::fabs(value - std::nearbyint(value / snap) * snap) >= SNAPPED_TOLERANCE;
}

// The distance between two inclusive bounding boxes (refreshed when dirty), in single precision;
// 1000000 for a candidate that is missing, the caller itself, destroyed or deactivated.
float BoxDistance(CInstance* self, CInstance* candidate) {
    // Only the candidate is checked for null; self has to be valid, which F_DistanceToObject makes
    // sure of before calling.
    if (candidate == nullptr || candidate == self || !GameIsLive(candidate)) return DISTANCE_NONE;
    // Both boxes are brought up to date before their sides are read, as either instance may have
    // moved since its box was last computed.
    self->EnsureBoundingBox();
    candidate->EnsureBoundingBox();
    const CInstance& a = *self;
    const CInstance& b = *candidate;
    float dx = 0.0f, dy = 0.0f;
    // Boxes that overlap or touch on this axis leave dx at 0. The subtraction is done in 64 bits
    // because the difference of two 32-bit sides can overflow.
    if (a.m_BBoxRight < b.m_BBoxLeft)
        dx = static_cast<float>(static_cast<int64_t>(a.m_BBoxRight) - b.m_BBoxLeft);
    else if (b.m_BBoxRight < a.m_BBoxLeft)
        dx = static_cast<float>(static_cast<int64_t>(a.m_BBoxLeft) - b.m_BBoxRight);
    if (a.m_BBoxBottom < b.m_BBoxTop)
        dy = static_cast<float>(static_cast<int64_t>(a.m_BBoxBottom) - b.m_BBoxTop);
    else if (b.m_BBoxBottom < a.m_BBoxTop)
        dy = static_cast<float>(static_cast<int64_t>(a.m_BBoxTop) - b.m_BBoxBottom);
    // dx and dy may be negative, as with a right side at 20 and a left side at 31 giving -11;
    // squaring drops the sign.
    return std::sqrt(dx * dx + dy * dy);
}

// move_contact_ and move_outside_: (direction, maximum distance) against solid or all
// instances.
void MoveBy(void (*move)(CInstance*, float, float, bool), bool againstAll, CInstance* self, int argc,
            DynValue* args) {
    // The four built-ins differ only in the function and the flag passed in; the flag is false for
    // solid instances and true for all.
    GameArgs<2> a(argc, args);
    const float direction = a.Float(0), maximum = a.Float(1);
    move(self, direction, maximum, againstAll);
}

// Gives MoveBy a function of exactly the pointer type it takes, and forwards the four values
// unchanged.
void MoveOutside(CInstance* self, float direction, float maximum, bool againstAll) {
    Command_MoveOutside(self, direction, maximum, againstAll);
}

}  // namespace KW_LOCAL
}  // namespace

KW_GAME_HANDLER(F_MoveRandom) {
    using namespace KW_LOCAL;
    GameArgs<2> a(argc, args);
    const int32_t hsnap = a.Int(0), vsnap = a.Int(1);
    if (self == nullptr) return;
    const RoomSize room = CurrentRoomSize();
    // Without an existing sprite or mask there is no box to keep inside, so the origin may land
    // anywhere in the room.
    int64_t xlow = 0, xhigh = static_cast<int64_t>(room.width), ylow = 0, yhigh = static_cast<int64_t>(room.height);
    if (Sprite_Exists(self->m_SpriteIndex) || Sprite_Exists(self->m_MaskIndex)) {
        self->EnsureBoundingBox();
        const double x = self->m_X, y = self->m_Y;
        // x minus the left side is how far the origin sits from its box, and so the smallest x
        // that keeps the box in the room. With a room 640 wide, x = 100 and a box of 84..115, xlow
        // is 16 and xhigh 625; the draw reaches 624 at most, which puts the right side at 639.
        xlow = Collision_Round(x - self->m_BBoxLeft);
        xhigh = Collision_Round(room.width + x - self->m_BBoxRight);
        ylow = Collision_Round(y - self->m_BBoxTop);
        yhigh = Collision_Round(room.height + y - self->m_BBoxBottom);
    }
    for (int32_t attempt = 0; attempt < MOVE_RANDOM_ATTEMPTS; ++attempt) {
        const float x = static_cast<float>(RandomPlace(xlow, xhigh, hsnap));
        const float y = static_cast<float>(RandomPlace(ylow, yhigh, vsnap));
        // The place is tested after snapping and conversion to float, so the position tested is
        // exactly the one set.
        if (Command_PlaceFree(self, x, y)) {
            self->SetPosition(x, y);
            return;
        }
    }
}

KW_GAME_HANDLER(F_PlaceFree) {
    GameArgs<2> a(argc, args);
    const float x = a.Float(0), y = a.Float(1);
    GameResult(result, Command_PlaceFree(self, x, y) ? 1 : 0);
}

KW_GAME_HANDLER(F_PlaceEmpty) {
    GameArgs<2> a(argc, args);
    const float x = a.Float(0), y = a.Float(1);
    GameResult(result, Command_PlaceEmpty(self, x, y) ? 1 : 0);
}

KW_GAME_HANDLER(F_PlaceMeeting) {
    GameArgs<3> a(argc, args);
    const float x = a.Float(0), y = a.Float(1);
    // Resolved here because the command is given self but not other; a missing other becomes -4.
    const int32_t target = GameResolveTarget(self, other, a.Int(2));
    GameResult(result, Command_PlaceMeeting(self, target, x, y) ? 1 : 0);
}

KW_GAME_HANDLER(F_PlaceSnapped) {
    GameArgs<2> a(argc, args);
    const double hsnap = a.Real(0), vsnap = a.Real(1);
    if (self == nullptr) return;
    // Both axes must be on their grid for a 1; a single one off gives 0.
    GameResult(result, KW_LOCAL::OffSnap(self->m_X, hsnap) || KW_LOCAL::OffSnap(self->m_Y, vsnap) ? 0 : 1);
}

KW_GAME_HANDLER(F_MoveSnap) {
    GameArgs<2> a(argc, args);
    const float hsnap = a.Float(0), vsnap = a.Float(1);
    // Snap sizes lose their fraction, so 16.9 works as 16 and 0.5 as 0.
    Command_MoveSnap(self, GameTruncate(hsnap), GameTruncate(vsnap));
}

KW_GAME_HANDLER(F_MoveTowardsPoint) {
    float v[3];
    GameArgs<3>(argc, args).Floats(v);
    Command_MoveTowardsPoint(self, v[0], v[1], v[2]);
}

KW_GAME_HANDLER(F_MoveContact) {
    const float direction = GameArgs<1>(argc, args).Float(0);
    if (self == nullptr) return;
    // The present place decides the direction of work: from a free place the instance moves up to
    // contact, from an occupied one it is moved out. Both calls pass false and so go by solid
    // instances only.
    if (Command_PlaceFree(self, self->m_X, self->m_Y))
        Command_MoveContact(self, direction, -1.0f, false);
    else
        Command_MoveOutside(self, direction, -1.0f, false);
}

KW_GAME_HANDLER(F_MoveContactSolid) { KW_LOCAL::MoveBy(Command_MoveContact, false, self, argc, args); }
KW_GAME_HANDLER(F_MoveContactAll) { KW_LOCAL::MoveBy(Command_MoveContact, true, self, argc, args); }
KW_GAME_HANDLER(F_MoveOutsideSolid) { KW_LOCAL::MoveBy(KW_LOCAL::MoveOutside, false, self, argc, args); }
KW_GAME_HANDLER(F_MoveOutsideAll) { KW_LOCAL::MoveBy(KW_LOCAL::MoveOutside, true, self, argc, args); }

// move_bounce and move_bounce_solid.
KW_GAME_HANDLER(F_MoveBounceSolid) { Command_MoveBounce(self, GameArgs<1>(argc, args).Bool(0), false); }
KW_GAME_HANDLER(F_MoveBounceAll) { Command_MoveBounce(self, GameArgs<1>(argc, args).Bool(0), true); }

KW_GAME_HANDLER(F_MoveWrap) {
    GameArgs<3> a(argc, args);
    const bool horizontal = a.Bool(0), vertical = a.Bool(1);
    const float margin = a.Float(2);
    if (self == nullptr) return;
    const KW_LOCAL::RoomSize room = KW_LOCAL::CurrentRoomSize();
    const float width = static_cast<float>(room.width), height = static_cast<float>(room.height);
    if (horizontal) {
        // The jump is the room's width plus both margins. With a width of 640 and a margin of 16,
        // x = -17 becomes 655, which is still within 656, so the next test does not send it back.
        // An x of exactly -16 stays.
        if (self->m_X < -margin) self->SetPosition(self->m_X + width + 2.0f * margin, self->m_Y);
        if (self->m_X > width + margin) self->SetPosition(self->m_X - width - 2.0f * margin, self->m_Y);
    }
    if (vertical) {
        // Uses the current m_X, so a horizontal wrap made just above is kept when both axes wrap.
        if (self->m_Y < -margin) self->SetPosition(self->m_X, self->m_Y + height + 2.0f * margin);
        if (self->m_Y > height + margin) self->SetPosition(self->m_X, self->m_Y - height - 2.0f * margin);
    }
}

KW_GAME_HANDLER(F_MotionSet) {
    GameArgs<2> a(argc, args);
    const float direction = a.Float(0), speed = a.Float(1);
    if (self == nullptr) return;
    self->SetDirection(direction);
    self->SetSpeed(speed);
}

KW_GAME_HANDLER(F_MotionAdd) {
    GameArgs<2> a(argc, args);
    const float direction = a.Float(0), speed = a.Float(1);
    if (self != nullptr) self->AddMotion(direction, speed);
}

KW_GAME_HANDLER(F_DistanceToPoint) {
    GameArgs<2> a(argc, args);
    const double x = a.Real(0), y = a.Real(1);
    if (self == nullptr) return;
    // The box has to be current before its sides are compared with the point.
    self->EnsureBoundingBox();
    double dx = 0.0, dy = 0.0;
    // Takes the gap to the nearer side and leaves 0 when x lies within the box, sides included.
    // For a box of 84..115 on both axes, the point (118,80) gives dx = 3 and dy = -4, a distance
    // of 5.
    if (x < self->m_BBoxLeft)
        dx = x - self->m_BBoxLeft;
    else if (x > self->m_BBoxRight)
        dx = x - self->m_BBoxRight;
    if (y < self->m_BBoxTop)
        dy = y - self->m_BBoxTop;
    else if (y > self->m_BBoxBottom)
        dy = y - self->m_BBoxBottom;
    GameResult(result, std::sqrt(dx * dx + dy * dy));
}

KW_GAME_HANDLER(F_DistanceToObject) {
    using namespace KW_LOCAL;
    const int32_t target = GameArgs<1>(argc, args).Int(0);
    // Stays at 1000000 if no branch below finds a candidate, which is also the answer for self,
    // noone and a missing caller.
    float distance = DISTANCE_NONE;
    if (self != nullptr) {
        if (target == TARGET_OTHER) {
            distance = BoxDistance(self, other);
        } else if (target == TARGET_ALL) {
            // The caller is in this list too, but BoxDistance gives 1000000 for it, as for
            // destroyed and deactivated instances, so it cannot become the minimum.
            if (InstanceList* list = GameActiveList())
                for (CInstance* in = list->first; in != nullptr; in = in->m_pNext)
                    distance = std::fmin(distance, BoxDistance(self, in));
        } else if (target >= TARGET_INSTANCE_ID_BASE) {
            // An id that is not in the map needs no check here, because BoxDistance accepts a null
            // candidate.
            distance = BoxDistance(self, InstanceMap_Find(target));
        } else if (target >= 0) {
            if (CObjectDef* object = ObjectMap_Find(target))
                for (ObjectInstanceLink* l = object->m_AllInstances.first; l != nullptr; l = l->next)
                    distance = std::fmin(distance, BoxDistance(self, l->instance));
        }
    }
    GameResult(result, distance);
}

KW_GAME_HANDLER(F_PathStart) {
    GameArgs<4> a(argc, args);
    const int32_t path = a.Int(0);
    const float speed = a.Float(1);
    const int32_t endAction = a.Int(2);
    const bool absolute = a.Bool(3);
    // The script's flag says absolute while StartPath takes the opposite, hence the negation; the
    // two constants are the same ones F_PathEnd passes.
    if (self != nullptr) self->StartPath(path, speed, 1.0f, 0.0f, !absolute, endAction);
}

KW_GAME_HANDLER(F_PathEnd) {
    // A path is ended by starting path -1 at speed 0, so both built-ins go through StartPath.
    if (self != nullptr) self->StartPath(-1, 0.0f, 1.0f, 0.0f, false, 0);
}
