// The linear and potential planners, as steps and as path searches. Arithmetic is in single
// precision; places are tested with the instance commands' place tests.
#include "sprites/MotionPlanning.h"

#include <cmath>

#include "core/Instance.h"
#include "game/InstanceCommands.h"
#include "sprites/Path.h"

// Shared by every potential step: Motion_TryDirection and Motion_PotentialStep read it afresh on
// each call, so a change takes effect at the next step, including those taken by
// Motion_PotentialPath.
MotionPotentialSettings g_MotionPotentialSettings;

namespace {
namespace KW_LOCAL {

// Pi rounded to single precision but held as a double; the exact double value could shift the last
// digits of the angles.
constexpr double PI_SINGLE = 3.1415927410125732;
constexpr float POINT_SPEED = 100.0f;
// Steps without progress a potential path search puts up with.
constexpr int32_t POTENTIAL_STALL_LIMIT = 100;

float Radians(float degrees) { return static_cast<float>(static_cast<double>(degrees) * PI_SINGLE / 180.0); }

// Brought into [0, 360).
float Normalised(float degrees) {
    // fmod keeps the sign of its argument, so -30 stays -30 here and becomes 330 on the next line.
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f) d += 360.0f;
    // A tiny negative angle plus 360 rounds to exactly 360 in single precision, which lies outside
    // the range.
    return d >= 360.0f ? 0.0f : d;
}

// Moves to the target when it is free, facing the way moved.
void StepTo(CInstance* in, float x, float y, int32_t object, bool checkAll) {
    // A blocked target leaves both place and direction as they were; Motion_LinearPath recognises
    // a blocked way by the unchanged place.
    if (!Motion_ProbeFree(in, x, y, object, checkAll)) return;
    // Must come before SetPosition, since the direction is measured from the old place.
    in->SetDirection(Motion_DirectionTo(in->m_X, in->m_Y, x, y));
    in->SetPosition(x, y);
}

float Distance(float x1, float y1, float x2, float y2) {
    const float dx = x2 - x1, dy = y2 - y1;
    return std::sqrt(dx * dx + dy * dy);
}

// The instance's place and direction, put back when the search ends.
class SavedPlace {
public:
    explicit SavedPlace(CInstance* in) : m_In(in), m_X(in->m_X), m_Y(in->m_Y), m_Direction(in->m_Direction) {}
    // Runs on every way out of a search, so the path functions can return from inside their loops
    // without restoring anything themselves.
    ~SavedPlace() {
        m_In->SetPosition(m_X, m_Y);
        m_In->SetDirection(m_Direction);
    }
    SavedPlace(const SavedPlace&) = delete;
    SavedPlace& operator=(const SavedPlace&) = delete;

private:
    CInstance* m_In;
    float m_X, m_Y, m_Direction;
};

// The path emptied, straight and open, ready for the walk; null for a missing path.
PathResource* EmptyOpenPath(int32_t index) {
    PathResource* path = Path_Get(index);
    if (path == nullptr) return nullptr;
    path->Clear();
    // With the straight kind the polyline is the walked points themselves, so GetLength measures
    // the steps taken, as Motion_PotentialPath needs.
    path->SetKind(PATH_KIND_STRAIGHT);
    path->SetClosed(false);
    return path;
}

}  // namespace KW_LOCAL
}  // namespace

bool Motion_ProbeFree(CInstance* instance, float x, float y, int32_t object, bool checkAll) {
    if (object != MOTION_OBSTACLES_ALL) return !Command_PlaceMeeting(instance, object, x, y);
    return checkAll ? Command_PlaceEmpty(instance, x, y) : Command_PlaceFree(instance, x, y);
}

float Motion_DirectionTo(float x1, float y1, float x2, float y2) {
    const float dx = x2 - x1, dy = y2 - y1;
    if (dx == 0.0f) {
        if (dy > 0.0f) return 270.0f;
        if (dy < 0.0f) return 90.0f;
        return 0.0f;
    }
    // With y growing downwards atan2 counts clockwise, hence the change of sign: (10, -10) gives
    // -45 and so 45, (10, 10) gives 45 and so 315.
    const float d = static_cast<float>(std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * 180.0 / KW_LOCAL::PI_SINGLE);
    return d <= 0.0f ? 0.0f - d : 360.0f - d;
}

bool Motion_LinearStep(CInstance* instance, float goalX, float goalY, float stepSize, int32_t object, bool checkAll) {
    using namespace KW_LOCAL;
    if (instance == nullptr) return false;
    const float x = instance->m_X, y = instance->m_Y;
    // Leaves the direction alone; going on to StepTo could turn the instance to 0, the answer for
    // two equal points.
    if (x == goalX && y == goalY) return true;
    const float dist = Distance(x, y, goalX, goalY);
    if (stepSize >= dist) {
        StepTo(instance, goalX, goalY, object, checkAll);
        return true;
    }
    // The offset to the goal scaled to the step: with the goal (6, 8) away and a step of 5, the
    // distance is 10 and the move (3, 4).
    StepTo(instance, x + (goalX - x) * stepSize / dist, y + (goalY - y) * stepSize / dist, object, checkAll);
    return false;
}

bool Motion_PotentialStep(CInstance* instance, float goalX, float goalY, float stepSize, int32_t object,
                          bool checkAll) {
    if (instance == nullptr) return false;
    const float x = instance->m_X, y = instance->m_Y;
    if (x == goalX && y == goalY) return true;
    if (stepSize >= KW_LOCAL::Distance(x, y, goalX, goalY)) {
        KW_LOCAL::StepTo(instance, goalX, goalY, object, checkAll);
        return true;
    }
    const float d = Motion_DirectionTo(x, y, goalX, goalY);
    const MotionPotentialSettings& settings = g_MotionPotentialSettings;
    // Fans out from the straight direction, clockwise side first. A rotation step of 10 gives
    // offsets 0, 10, up to 170, so directly away from the goal is never tried. False after a move
    // means only that the goal is not reached yet.
    for (float m = 0.0f; m < 180.0f; m += settings.rotationStep) {
        if (Motion_TryDirection(d - m, instance, stepSize, object, checkAll)) return false;
        if (Motion_TryDirection(d + m, instance, stepSize, object, checkAll)) return false;
    }
    // The new facing brings other directions within the turn limit at the next step. The place
    // stays the same, so Motion_PotentialPath counts this as a step without progress.
    if (settings.onSpot) instance->SetDirection(instance->m_Direction + settings.maxRotation);
    return false;
}

bool Motion_TryDirection(float direction, CInstance* instance, float stepSize, int32_t object, bool checkAll) {
    using namespace KW_LOCAL;
    const float a = Normalised(direction);
    float turn = std::fabs(a - Normalised(instance->m_Direction));
    // The shorter way round: from 10 to 350 the difference is 340, the turn 20.
    if (turn > 180.0f) turn = 360.0f - turn;
    if (turn > g_MotionPotentialSettings.maxRotation) return false;
    const float c = std::cos(Radians(a)), s = std::sin(Radians(a));
    const float x = instance->m_X, y = instance->m_Y;
    // With ahead 3 and a step of 4, the place 12 away is probed first, then the one 4 away where
    // the instance would land. Nothing is changed until both are free, so the caller can try its
    // next direction from the same place.
    const float ahead = g_MotionPotentialSettings.ahead * stepSize;
    if (!Motion_ProbeFree(instance, x + c * ahead, y - s * ahead, object, checkAll)) return false;
    const float nx = x + c * stepSize, ny = y - s * stepSize;
    if (!Motion_ProbeFree(instance, nx, ny, object, checkAll)) return false;
    instance->SetDirection(a);
    instance->SetPosition(nx, ny);
    return true;
}

void Motion_PotentialSettings(float maxRotation, float rotationStep, float ahead, bool onSpot) {
    // Not-a-number counts as below 1 too.
    g_MotionPotentialSettings.maxRotation = maxRotation >= 1.0f ? maxRotation : 1.0f;
    // The loop in Motion_PotentialStep advances by this value and would not end with 0.
    g_MotionPotentialSettings.rotationStep = rotationStep >= 1.0f ? rotationStep : 1.0f;
    g_MotionPotentialSettings.ahead = ahead >= 1.0f ? ahead : 1.0f;
    g_MotionPotentialSettings.onSpot = onSpot;
}

bool Motion_LinearPath(CInstance* instance, int32_t path, float goalX, float goalY, float stepSize, int32_t object,
                       bool checkAll) {
    using namespace KW_LOCAL;
    // Written as a negated comparison so that a not-a-number step size is refused too. The path is
    // checked before anything is touched, so EmptyOpenPath cannot answer null below.
    if (instance == nullptr || Path_Get(path) == nullptr || !(stepSize > 0.0f)) return false;
    SavedPlace saved(instance);
    PathResource* walk = EmptyOpenPath(path);
    for (;;) {
        const float x = instance->m_X, y = instance->m_Y;
        walk->AddPoint(x, y, POINT_SPEED);
        if (Motion_LinearStep(instance, goalX, goalY, stepSize, object, checkAll)) {
            walk->AddPoint(goalX, goalY, POINT_SPEED);
            return true;
        }
        // Ends the walk when the step was blocked, or was too small to change the single-precision
        // coordinates; otherwise the loop would repeat the same step for ever.
        if (instance->m_X == x && instance->m_Y == y) return false;
    }
}

bool Motion_PotentialPath(CInstance* instance, int32_t path, float goalX, float goalY, float stepSize, float factor,
                          int32_t object, bool checkAll) {
    using namespace KW_LOCAL;
    if (instance == nullptr || Path_Get(path) == nullptr || !(factor >= 1.0f) || !(stepSize > 0.0f)) return false;
    SavedPlace saved(instance);
    PathResource* walk = EmptyOpenPath(path);
    walk->AddPoint(instance->m_X, instance->m_Y, POINT_SPEED);
    // For a goal 100 away and a factor of 4 the walk may grow to 400. The last stretch to the goal
    // is added after the loop and not checked against this.
    const float limit = factor * Distance(instance->m_X, instance->m_Y, goalX, goalY);
    float previous = walk->GetLength();
    int32_t stalled = 0;
    while (!Motion_PotentialStep(instance, goalX, goalY, stepSize, object, checkAll)) {
        walk->AddPoint(instance->m_X, instance->m_Y, POINT_SPEED);
        const float length = walk->GetLength();
        if (length > limit) return false;
        // A step that stayed in place adds a point but no length. The count restarts at any
        // progress, and the 101st such step in a row gives up.
        if (length == previous) {
            if (++stalled > POTENTIAL_STALL_LIMIT) return false;
        } else {
            stalled = 0;
        }
        previous = length;
    }
    walk->AddPoint(goalX, goalY, POINT_SPEED);
    return true;
}
