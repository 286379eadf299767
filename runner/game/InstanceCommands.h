// The runner's commands on instances: creating, destroying and changing them, their sprite,
// snapping, wrapping and steering, the collision and position queries and the contact,
// outside and bounce movements. The built-ins of the motion and instance families are thin
// wrappers around these.
//
// Targets: -3 every active instance of the current room, above 99999 one instance id, any
// other value an object and its descendants. Destroyed and deactivated instances never match.
#pragma once
#include <cstdint>
#include <vector>

class CInstance;
struct ObjectInstanceList;

// The collision tests of the sprites subsystem. Until it installs them, shapes are the
// instances' bounding boxes (an instance without a sprite or mask has no shape) and the
// precise flag is not used.
struct CollisionHooks {
    bool (*instanceInstance)(CInstance* a, CInstance* b, bool precise) = nullptr;
    bool (*instancePoint)(CInstance* instance, float x, float y, bool precise) = nullptr;
    bool (*instanceRectangle)(CInstance* instance, float x1, float y1, float x2, float y2, bool precise) = nullptr;
    bool (*instanceEllipse)(CInstance* instance, float x1, float y1, float x2, float y2, bool precise) = nullptr;
    bool (*instanceLine)(CInstance* instance, float x1, float y1, float x2, float y2, bool precise) = nullptr;
};
extern CollisionHooks g_CollisionHooks;

constexpr int32_t COMMAND_TARGET_ALL = -3;
constexpr int32_t COMMAND_MOVE_STEPS_DEFAULT = 1000;

// The instances a target reaches now, in order (destroyed and deactivated ones left out).
std::vector<CInstance*> Command_TargetInstances(int32_t target);

// The entries of an object's instance list whose instances' boxes may meet the whole-pixel area
// [left, right] × [top, bottom], in the list's order, leaving out those up to the entry
// numbered `after` (0: none) and the instance `skip` (null: none). Destroyed and deactivated
// instances are left in. False, with
// nothing gathered, when the area is too large to look up; the caller then walks the list.
struct ListCandidate {
    uint64_t order;
    CInstance* instance;
};
bool Command_ListCandidates(const ObjectInstanceList* list, double left, double top, double right, double bottom,
                            uint64_t after, const CInstance* skip, std::vector<ListCandidate>* out);

// --- instances ---
CInstance* Command_CreateInstance(int32_t object, float x, float y);
void Command_DestroyInstance(CInstance* instance);
void Command_ChangeInstance(CInstance* instance, int32_t object, bool performEvents);
void Command_SetSprite(CInstance* instance, int32_t sprite);
void Command_MoveSnap(CInstance* instance, int32_t gridWidth, int32_t gridHeight);
void Command_Wrap(CInstance* instance, bool horizontal, bool vertical);
void Command_MoveTowardsPoint(CInstance* instance, float x, float y, float speed);

// --- queries ---
CInstance* Command_CollisionPoint(CInstance* self, float x, float y, int32_t target, bool precise, bool notMe);
CInstance* Command_CollisionRectangle(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                                      bool precise, bool notMe);
CInstance* Command_CollisionEllipse(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                                    bool precise, bool notMe);
CInstance* Command_CollisionLine(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                                 bool precise, bool notMe);
int32_t Command_InstanceNumber(int32_t target);
CInstance* Command_InstancePosition(float x, float y, int32_t target);
CInstance* Command_InstanceNearest(float x, float y, int32_t target);
CInstance* Command_InstanceFurthest(float x, float y, int32_t target);
CInstance* Command_InstancePlace(CInstance* self, float x, float y, int32_t target);
bool Command_PlaceMeeting(CInstance* self, int32_t target, float x, float y);
bool Command_PlaceEmpty(CInstance* self, float x, float y);
bool Command_PlaceFree(CInstance* self, float x, float y);
bool Command_PositionMeeting(float x, float y, int32_t target);

// --- movement ---
void Command_MoveContact(CInstance* self, float direction, float maximum, bool againstAll);
bool Command_MoveOutside(CInstance* self, float direction, float maximum, bool againstAll);
void Command_MoveBounce(CInstance* self, bool advanced, bool againstAll);

// --- at a position ---
void Command_PositionDestroy(float x, float y);
void Command_PositionChange(float x, float y, int32_t object, bool performEvents);
