#include "game/Step.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/GlobalTables.h"
#include "core/Instance.h"
#include "core/InstanceGrid.h"
#include "core/ObjectDef.h"
#include "core/RuntimeError.h"
#include "game/GameHeader.h"
#include "game/GameStart.h"
#include "game/InstanceCommands.h"
#include "game/Objects.h"
#include "game/Room.h"
#include "game/SubsystemHooks.h"
#include "game/Timing.h"

bool g_ActivationChanged = false;
int64_t g_DeltaTime = 0;
uint64_t g_PreviousStepTime = 0;
int32_t g_StepMouseX = 0, g_StepMouseY = 0;
int32_t g_StepMousePreviousX = 0, g_StepMousePreviousY = 0;

namespace {
namespace KW_LOCAL {

bool Skipped(const CInstance* instance, uint64_t stamp) {
    return instance->m_MarkedDestroyed || instance->m_Deactivated || instance->m_CreationStamp > stamp;
}

// The shape of every list-driven handler: one stamp; for each object of the event list, its
// own instances in order, leaving out destroyed, deactivated and newly made ones. A pass whose
// action mostly runs no code (the alarms' count-down) fetches no more than its action reads.
enum class Fetch : bool { ForCode, ForAlarms };
template <Fetch kFetch = Fetch::ForCode, typename Action>
void ForEachListed(int32_t type, int32_t subtype, uint64_t stamp, Action action) {
    if (type < 0 || type >= OBJECT_EVENT_TYPE_COUNT || subtype < 0 || subtype >= EVENT_SUBTYPE_LIST_COUNT) return;
    const int32_t count = g_EventCounts[type][subtype];
    const int32_t* objects = g_EventLists[type][subtype].objects;
    // The instances lie apart in memory and most actions are short (an alarm that is not set, an
    // event that does little): while one is met, the instance some entries further on is fetched,
    // its flags and stamp, which every entry reads, its alarms, the head of its variables, its
    // place and its depth, and the entry after that one; and of the instance half as far on, fetched so before, the
    // variables' slots, which an event's code reads. An entry outlives the pass (instances leave
    // their objects' lists only between groups).
    constexpr int32_t kAhead = 8;
    for (int32_t n = 0; n < count; ++n) {
        CObjectDef* object = ObjectMap_Find(objects[n]);
        if (!object) continue;
        ObjectInstanceLink* ahead = object->m_Instances.first;
        ObjectInstanceLink* nearer = ahead;
        for (int32_t k = 0; k < kAhead && ahead; ++k) {
            ahead = ahead->next;
            if (k < kAhead / 2) nearer = ahead;
        }
        for (ObjectInstanceLink* link = object->m_Instances.first; link;) {
            if (ahead) {
                if (const CInstance* soon = ahead->instance) {
                    __builtin_prefetch(&soon->m_MarkedDestroyed);
                    __builtin_prefetch(&soon->m_CreationStamp);
                    __builtin_prefetch(&soon->m_Alarm[0]);
                    if constexpr (kFetch == Fetch::ForCode) {
                        __builtin_prefetch(&soon->m_pSlots);
                        __builtin_prefetch(&soon->m_X);
                        __builtin_prefetch(&soon->m_Depth);
                    }
                }
                __builtin_prefetch(ahead->next);
                ahead = ahead->next;
            }
            if (kFetch == Fetch::ForCode && nearer) {
                if (const CInstance* soon = nearer->instance; soon && soon->m_pSlots) {
                    // The first 64 slots at most, a line at a time.
                    const auto bytes = static_cast<size_t>(std::min(soon->m_SlotCount, 64)) * sizeof(DynValue);
                    for (size_t b = 0; b < bytes; b += 64)
                        __builtin_prefetch(reinterpret_cast<const char*>(soon->m_pSlots) + b);
                }
                nearer = nearer->next;
            }
            ObjectInstanceLink* next = link->next;
            CInstance* instance = link->instance;
            if (instance && !Skipped(instance, stamp)) action(instance);
            link = next;
        }
    }
}

template <typename Action>
void ForEachListed(int32_t type, int32_t subtype, Action action) {
    const uint64_t stamp = EventPassCounter++;
    ForEachListed(type, subtype, stamp, action);
}

void PerformListed(int32_t type, int32_t subtype) {
    ForEachListed(type, subtype, [&](CInstance* i) { PerformInstanceEvent(i, i, type, subtype); });
}

// The instance's box: false when neither its sprite nor its mask exists (it then counts as
// the point x, y).
bool InstanceBox(CInstance* instance, int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
    if (!g_InstanceHooks.getSprite) return false;
    SpriteShapeInfo info{};
    if (!g_InstanceHooks.getSprite(instance->m_SpriteIndex, &info) &&
        !g_InstanceHooks.getSprite(instance->m_MaskIndex, &info))
        return false;
    instance->EnsureBoundingBox();
    *left = instance->m_BBoxLeft;
    *top = instance->m_BBoxTop;
    *right = instance->m_BBoxRight;
    *bottom = instance->m_BBoxBottom;
    return true;
}

bool StopAfterGroup() {
    UpdateActiveLists();
    return RoomChangeCode != -1;
}

// The step's bars of the debug overlay (script order: red in the low byte).
constexpr uint32_t kBarInput = 0xFF00FF00u;
constexpr uint32_t kBarUpdate = 0xFF0000FFu;
constexpr uint32_t kBarDraw = 0xFF00FFFFu;
constexpr uint32_t kBarScroll = 0xFF008080u;

bool UpdateStep();
void DrawStep();

// What the step's first walk reads of an instance, fetched ahead of it.
void FetchForAnimation(const CInstance* i, const void* ahead) {
    Instance_Fetch(i, ahead, i->m_ImageIndex);
    Instance_Fetch(i, ahead, i->m_XPrevious);
    Instance_Fetch(i, ahead, i->m_PathPosition);
    Instance_Fetch(i, ahead, i->m_TimelineRunning);
    Instance_Fetch(i, ahead, i->m_pNext);
}

}  // namespace KW_LOCAL
}  // namespace

// --- the step ------------------------------------------------------------------------------------

void DoAStep() {
    using namespace KW_LOCAL;
    const uint64_t now = Timing_Time();
    g_DeltaTime = static_cast<int64_t>(now - g_PreviousStepTime);
    g_PreviousStepTime = now;

    Hooks_Runner().CollectScriptObjects();
    Hooks_Runner().ProcessQueuedLoad();

    {
        const TimingBarScope bar(kBarInput, "IO&Zuna");
        Hooks_Input().StartFrame();
        Hooks_Input().PlatformStep();
    }

    if (g_GameOptions.freezeWhenInactive && !Hooks_Input().GameWindowActive()) return;

    if (!UpdateStep()) return;
    DrawStep();
}

namespace {
namespace KW_LOCAL {

// Animation, the event groups and the particles; false when a room change is pending after
// a group.
bool UpdateStep() {
    const TimingBarScope bar(kBarUpdate, "Update");
    CGameRoom* room = Run_CurrentRoom();
    bool anyTimeline = false;
    bool anyPath = false;
    if (room) {
        // No object's event chain holds an animation end when its event list is empty (the lists
        // are made again whenever objects change), and then there is nothing to look up.
        const bool animationEnds = g_EventCounts[EVENT_OTHER][7] > 0;
        auto animate = [&](CInstance* i) {
            i->m_XPrevious = i->m_X;
            i->m_YPrevious = i->m_Y;
            i->m_PathPositionPrevious = i->m_PathPosition;
            i->m_ImageIndex += i->m_ImageSpeed;
            const int32_t n = i->GetImageNumber();
            if (static_cast<int32_t>(i->m_ImageIndex) >= n) {
                i->m_ImageIndex -= static_cast<float>(n);
                if (animationEnds) PerformInstanceEvent(i, i, EVENT_OTHER, 7);
            } else if (i->m_ImageIndex < 0.0f) {
                i->m_ImageIndex += static_cast<float>(n);
                if (animationEnds) PerformInstanceEvent(i, i, EVENT_OTHER, 7);
            }
            anyTimeline = anyTimeline || i->m_TimelineRunning;
            anyPath = anyPath || i->m_PathIndex >= 0;
        };
        // Without an event to perform, the order of the walk is seen by no one: the instances
        // are read in the order of their memory rather than of their depths.
        if (animationEnds)
            InstanceList_Walk(&room->m_Active, FetchForAnimation, animate);
        else
            InstanceList_ForEachMember(&room->m_Active, FetchForAnimation, animate);
    }

    HandleStep(STEP_BEGIN);
    if (StopAfterGroup()) return false;
    Hooks_Network().Poll();
    if (StopAfterGroup()) return false;
    if (anyTimeline) Hooks_Runner().HandleTimeLines();
    if (StopAfterGroup()) return false;
    HandleAlarm();
    if (StopAfterGroup()) return false;
    HandleKeyboard();
    if (StopAfterGroup()) return false;
    Hooks_Input().JoystickEvents();
    if (StopAfterGroup()) return false;
    HandleMouse();
    if (StopAfterGroup()) return false;
    HandleStep(STEP_NORMAL);
    if (StopAfterGroup()) return false;
    const bool physicsStepped = HandleInstanceMovement(anyPath);
    if (StopAfterGroup()) return false;
    HandleOther();
    if (StopAfterGroup()) return false;
    HandleAsyncEvents();
    if (StopAfterGroup()) return false;
    if (!physicsStepped) HandleCollision();
    if (StopAfterGroup()) return false;
    HandleStep(STEP_END);
    if (StopAfterGroup()) return false;

    Hooks_Particles().UpdateAll();
    return true;
}

// Deleting destroyed instances and drawing the room, then scrolling its backgrounds.
void DrawStep() {
    CGameRoom* room = Run_CurrentRoom();
    {
        const TimingBarScope bar(kBarDraw, "Draw");
        Room_DeleteDestroyedInstances(room);
        if (g_RunState.drawingEnabled) {
            Hooks_Graphics().DrawRoom(room);
            UpdateActiveLists();
        }
    }
    const TimingBarScope bar(kBarScroll, "Scroll");
    Room_ScrollBackgrounds(room);
    UpdateActiveLists();
    ++g_StepCounter;
}

}  // namespace KW_LOCAL
}  // namespace

void UpdateActiveLists() {
    // The lists hold nulls where instances were taken out.
    if (g_ChangedObjectList.count > 0) {
        for (int32_t n = 0; n < g_ChangedObjectList.count; ++n)
            if (auto* i = static_cast<CInstance*>(g_ChangedObjectList.items[n])) i->RelinkObject();
        g_ChangedObjectList.Clear();
    }
    CGameRoom* room = Run_CurrentRoom();
    if (g_ResortList.count > 0) {
        if (room) {
            static std::vector<CInstance*> moved;
            moved.clear();
            const int32_t count = g_ResortList.count;
            for (int32_t n = 0; n < count; ++n) {
                // The instances lie apart in memory: their flags are fetched a few places ahead.
                if (n + static_cast<int32_t>(INSTANCE_WALK_AHEAD) < count)
                    if (const auto* ahead = static_cast<const CInstance*>(g_ResortList.items[n + INSTANCE_WALK_AHEAD]))
                        __builtin_prefetch(&ahead->m_Deactivated);
                auto* i = static_cast<CInstance*>(g_ResortList.items[n]);
                if (i && !i->m_Deactivated) moved.push_back(i);
            }
            InstanceList_ReSort(&room->m_Active, moved.data(), static_cast<int32_t>(moved.size()));
        }
        g_ResortList.Clear();
    }
    if (g_ActivationChanged || g_ReactivatedList.count > 0) {
        if (room) room->UpdateActivation();
        g_ActivationChanged = false;
        g_ReactivatedList.Clear();
    }
}

void Step_ChangeActivation(CInstance* instance, bool deactivated) {
    if (instance == nullptr) return;
    g_ReactivatedList.AddUnique(instance);
    instance->m_Deactivated = deactivated ? 1 : 0;
    g_ActivationChanged = true;
}

// --- handlers ------------------------------------------------------------------------------------

void HandleStep(int32_t kind) { KW_LOCAL::PerformListed(EVENT_STEP, kind); }

void HandleAlarm() {
    const uint64_t stamp = EventPassCounter++;
    for (int32_t a = 0; a < INSTANCE_ALARM_COUNT; ++a) {
        KW_LOCAL::ForEachListed<KW_LOCAL::Fetch::ForAlarms>(EVENT_ALARM, a, stamp, [&](CInstance* i) {
            if (i->m_Alarm[a] < 0) return;
            --i->m_Alarm[a];
            if (i->m_Alarm[a] == 0) PerformInstanceEvent(i, i, EVENT_ALARM, a);
        });
    }
}

void HandleKeyboard_Down(int32_t key) { KW_LOCAL::PerformListed(EVENT_KEYBOARD, key); }
void HandleKeyboard_Press(int32_t key) { KW_LOCAL::PerformListed(EVENT_KEYPRESS, key); }
void HandleKeyboard_Release(int32_t key) { KW_LOCAL::PerformListed(EVENT_KEYRELEASE, key); }

namespace {
namespace KW_LOCAL {

// Whether any object's chain holds an event of the type, for any key.
bool AnyListed(int32_t type) {
    const int32_t* counts = g_EventCounts[type];
    int32_t any = 0;
    for (int32_t subtype = 0; subtype < EVENT_SUBTYPE_LIST_COUNT; ++subtype) any |= counts[subtype];
    return any != 0;
}

}  // namespace KW_LOCAL
}  // namespace

void HandleKeyboard() {
    using namespace KW_LOCAL;
    // Without a keyboard event anywhere no key has anything to run.
    if (!AnyListed(EVENT_KEYBOARD) && !AnyListed(EVENT_KEYPRESS) && !AnyListed(EVENT_KEYRELEASE)) return;
    IInputHooks& input = Hooks_Input();
    bool anyDown = false, anyPressed = false, anyReleased = false;
    for (int32_t k = 8; k <= 255; ++k) {
        const bool pressed = input.KeyPressed(k);
        if (input.KeyDown(k) || pressed) {
            anyDown = true;
            HandleKeyboard_Down(k);
            if (pressed) {
                anyPressed = true;
                HandleKeyboard_Press(k);
            }
        }
        if (input.KeyReleased(k)) {
            anyReleased = true;
            HandleKeyboard_Release(k);
        }
    }
    HandleKeyboard_Down(anyDown ? 1 : 0);
    HandleKeyboard_Press(anyPressed ? 1 : 0);
    HandleKeyboard_Release(anyReleased ? 1 : 0);
}

void HandleMouse_GlobalEvent(int32_t subtype) { KW_LOCAL::PerformListed(EVENT_MOUSE, subtype); }
void PerformMouseEventGlobal(int32_t subtype) { KW_LOCAL::PerformListed(EVENT_MOUSE, subtype); }

void HandleMouse_InstanceEvent(int32_t subtype) {
    const float mx = static_cast<float>(g_StepMouseX);
    const float my = static_cast<float>(g_StepMouseY);
    KW_LOCAL::ForEachListed(EVENT_MOUSE, subtype, [&](CInstance* i) {
        if (Hooks_Sprites().InstanceContainsPoint(i, mx, my, true)) PerformInstanceEvent(i, i, EVENT_MOUSE, subtype);
    });
}

void HandleMouse_EnterLeave() {
    const uint64_t stamp = EventPassCounter++;
    const float mx = static_cast<float>(g_StepMouseX);
    const float my = static_cast<float>(g_StepMouseY);
    for (int32_t subtype : {10, 11}) {
        const int32_t count = g_EventCounts[EVENT_MOUSE][subtype];
        for (int32_t n = 0; n < count; ++n) {
            CObjectDef* object = ObjectMap_Find(g_EventLists[EVENT_MOUSE][subtype].objects[n]);
            if (!object) continue;
            for (ObjectInstanceLink* link = object->m_Instances.first; link; link = link->next) {
                CInstance* i = link->instance;
                if (i->m_MarkedDestroyed || i->m_Deactivated || i->m_CreationStamp >= stamp) continue;
                i->m_CreationStamp = stamp;
                const int32_t s = Hooks_Sprites().InstanceContainsPoint(i, mx, my, true) ? 1 : 2;
                i->m_MouseHoverFlags = (((i->m_MouseHoverFlags & 3) ^ s) * 4) | s;
            }
        }
    }
    KW_LOCAL::ForEachListed(EVENT_MOUSE, 10, [](CInstance* i) {
        if ((i->m_MouseHoverFlags & 4) && (i->m_MouseHoverFlags & 1)) PerformInstanceEvent(i, i, EVENT_MOUSE, 10);
    });
    KW_LOCAL::ForEachListed(EVENT_MOUSE, 11, [](CInstance* i) {
        if ((i->m_MouseHoverFlags & 8) && (i->m_MouseHoverFlags & 2)) PerformInstanceEvent(i, i, EVENT_MOUSE, 11);
    });
}

void HandleMouse() {
    IInputHooks& input = Hooks_Input();
    if (!input.WindowVisible()) return;
    g_StepMousePreviousX = g_StepMouseX;
    g_StepMousePreviousY = g_StepMouseY;
    g_StepMouseX = input.MouseRoomX();
    g_StepMouseY = input.MouseRoomY();
    bool anyHeld = false;
    for (int32_t b = 1; b <= 3; ++b) {
        if (input.MouseDown(b) || input.MousePressed(b)) {
            anyHeld = true;
            HandleMouse_InstanceEvent(b - 1);
            HandleMouse_GlobalEvent(b + 49);
        }
    }
    if (!anyHeld) HandleMouse_InstanceEvent(3);
    for (int32_t b = 1; b <= 3; ++b) {
        if (!input.MousePressed(b)) continue;
        HandleMouse_InstanceEvent(b + 3);
        HandleMouse_GlobalEvent(12);
        HandleMouse_GlobalEvent(b + 52);
    }
    for (int32_t b = 1; b <= 3; ++b) {
        if (!input.MouseReleased(b)) continue;
        HandleMouse_InstanceEvent(b + 6);
        HandleMouse_GlobalEvent(13);
        HandleMouse_GlobalEvent(b + 55);
    }
    HandleMouse_EnterLeave();
    if (input.WheelUp()) HandleMouse_GlobalEvent(60);
    if (input.WheelDown()) HandleMouse_GlobalEvent(61);
}

bool HandleInstanceMovement(bool someInstanceHasPath) {
    CGameRoom* room = Run_CurrentRoom();
    if (!room) return false;
    if (room->m_pPhysicsWorld) {
        Hooks_Physics().UpdateWorld(room->m_pPhysicsWorld, room->m_Speed, someInstanceHasPath);
        return true;
    }
    const uint64_t stamp = EventPassCounter++;
    auto fetch = [](const CInstance* i, const void* ahead) {
        Instance_Fetch(i, ahead, i->m_X);
        Instance_Fetch(i, ahead, i->m_Friction);
        Instance_Fetch(i, ahead, i->m_PathIndex);
        Instance_Fetch(i, ahead, i->m_pNext);
    };
    auto move = [&](CInstance* i) {
        i->ApplyFrictionAndGravity();
        if (someInstanceHasPath && i->m_PathIndex >= 0 && Hooks_Sprites().AdvancePath(i) &&
            i->m_CreationStamp <= stamp)
            PerformInstanceEvent(i, i, EVENT_OTHER, 8);
        i->SetPosition(i->m_X + i->m_HSpeed, i->m_Y + i->m_VSpeed);
    };
    // Only the end of a path performs an event; without paths no one sees the order, and the
    // instances are read in the order of their memory.
    if (someInstanceHasPath)
        InstanceList_Walk(&room->m_Active, fetch, move);
    else
        InstanceList_ForEachMember(&room->m_Active, fetch, move);
    return false;
}

void HandleOther() {
    using namespace KW_LOCAL;
    CGameRoom* room = Run_CurrentRoom();
    if (!room) return;
    const float width = static_cast<float>(room->m_Width);
    const float height = static_cast<float>(room->m_Height);

    ForEachListed(EVENT_OTHER, 0, [&](CInstance* i) {
        int32_t l, t, r, b;
        bool inside;
        if (InstanceBox(i, &l, &t, &r, &b))
            inside = r >= 0 && static_cast<float>(l) <= width && b >= 0 && static_cast<float>(t) <= height;
        else
            inside = i->m_X >= 0 && i->m_X <= width && i->m_Y >= 0 && i->m_Y <= height;
        if (inside) {
            i->m_OutsideRoom = 0;
        } else {
            if (!i->m_OutsideRoom) PerformInstanceEvent(i, i, EVENT_OTHER, 0);
            i->m_OutsideRoom = 1;
        }
    });

    ForEachListed(EVENT_OTHER, 1, [&](CInstance* i) {
        int32_t l, t, r, b;
        bool wholly;
        if (InstanceBox(i, &l, &t, &r, &b))
            wholly = l >= 0 && static_cast<float>(r) <= width && t >= 0 && static_cast<float>(b) <= height;
        else
            wholly = i->m_X >= 0 && i->m_X <= width && i->m_Y >= 0 && i->m_Y <= height;
        if (!wholly) PerformInstanceEvent(i, i, EVENT_OTHER, 1);
    });

    for (int32_t pass = 0; pass < 2; ++pass) {
        for (int32_t v = 0; v < ROOM_VIEW_COUNT; ++v) {
            const int32_t subtype = (pass == 0 ? 40 : 50) + v;
            const uint64_t stamp = EventPassCounter++;
            const RoomView& view = *room->m_pViews[v];
            if (!room->m_ViewsEnabled || !view.visible) continue;
            const float vl = std::nearbyint(view.viewX);
            const float vt = std::nearbyint(view.viewY);
            const float vr = std::nearbyint(view.viewX + view.viewWidth);
            const float vb = std::nearbyint(view.viewY + view.viewHeight);
            ForEachListed(EVENT_OTHER, subtype, stamp, [&](CInstance* i) {
                int32_t l, t, r, b;
                bool fire;
                if (InstanceBox(i, &l, &t, &r, &b)) {
                    const float fl = static_cast<float>(l), ft = static_cast<float>(t);
                    const float fr = static_cast<float>(r), fb = static_cast<float>(b);
                    if (pass == 0)
                        fire = !(fr >= vl && fl <= vr && fb >= vt && ft <= vb);
                    else
                        fire = !(fl >= vl && fr <= vr && ft >= vt && fb <= vb);
                } else {
                    fire = !(i->m_X >= vl && i->m_X <= vr && i->m_Y >= vt && i->m_Y <= vb);
                }
                if (fire) PerformInstanceEvent(i, i, EVENT_OTHER, subtype);
            });
        }
    }
}

void HandleAsyncEvents() { Hooks_Network().ProcessAsync(); }

void PerformAsyncEvent(int32_t subtype) {
    const bool known = (subtype >= 60 && subtype <= 64) || subtype == 67 || (subtype >= 69 && subtype <= 75);
    if (!known) return;
    KW_LOCAL::ForEachListed(EVENT_OTHER, subtype, [&](CInstance* i) { PerformEvent(i, i, i->m_ObjectIndex, EVENT_OTHER, subtype); });
}

void HandleCollision() {
    using namespace KW_LOCAL;
    ISpriteHooks& sprites = Hooks_Sprites();
    std::vector<ListCandidate> candidates;
    for (int32_t p = 0; p < g_CollisionPairCount; ++p) {
        CObjectDef* objectI = ObjectMap_Find(g_pCollisionPairs[p].i);
        CObjectDef* objectJ = ObjectMap_Find(g_pCollisionPairs[p].j);
        if (!objectI || !objectJ || objectI->m_Instances.count == 0) continue;
        const uint64_t stamp = EventPassCounter++;
        // Answers whether the events ran.
        auto meet = [&](CInstance* a, CInstance* b) {
            if (b == a || Skipped(b, stamp) || Skipped(a, stamp) || !sprites.InstancesCollide(a, b, true)) return false;
            const bool solid = a->m_Solid || b->m_Solid;
            auto moveBack = [](CInstance* i) {
                i->SetPosition(i->m_XPrevious, i->m_YPrevious);
                i->m_PathPosition = i->m_PathPositionPrevious;
            };
            if (solid) {
                moveBack(a);
                moveBack(b);
            }
            PerformEventObject(a, b, a->m_ObjectIndex, EVENT_COLLISION, b->m_ObjectIndex);
            PerformEventObject(b, a, b->m_ObjectIndex, EVENT_COLLISION, a->m_ObjectIndex);
            if (solid) {
                for (CInstance* i : {a, b}) {
                    if (i->m_PathIndex >= 0) sprites.AdvancePath(i);
                    i->SetPosition(i->m_X + i->m_HSpeed, i->m_Y + i->m_VSpeed);
                }
                if (sprites.InstancesCollide(a, b, true)) {
                    moveBack(a);
                    moveBack(b);
                }
            }
            return true;
        };
        for (ObjectInstanceLink* la = objectI->m_Instances.first; la;) {
            ObjectInstanceLink* nextA = la->next;
            CInstance* a = la->instance;
            // The list's entries, their instances and the cells those are filed in lie apart in
            // memory: while this one is tested, fetch the entry four places ahead, the instance
            // three places ahead, the first cell's slot of the one two places ahead and the
            // entries of that cell for the next one, each read only once fetched a turn before
            // (and, like the next entry, before any event runs).
            {
                ObjectInstanceLink* l1 = nextA;
                ObjectInstanceLink* l2 = l1 ? l1->next : nullptr;
                ObjectInstanceLink* l3 = l2 ? l2->next : nullptr;
                if (l3) {
                    const CInstance* b = l3->instance;
                    for (const void* field : {static_cast<const void*>(&b->m_BBoxDirty), static_cast<const void*>(&b->m_X),
                                              static_cast<const void*>(&b->m_GridFiled)})
                        __builtin_prefetch(field);
                    if (l3->next) __builtin_prefetch(l3->next);
                }
                if (l2) InstanceGrid_PrefetchSlot(l2->instance);
                if (l1) InstanceGrid_PrefetchEntries(l1->instance);
            }
            if (!Skipped(a, stamp)) {
                // Only the instances of J whose boxes may meet a's are tested, in J's order. Events
                // may move, make or destroy anything, so after each the candidates are gathered
                // again, from the entry after the one that met.
                uint64_t after = 0;
                bool gathered = false;
                for (;;) {
                    gathered = sprites.CollidesWithinBoxes() && !InstanceGrid_FollowsSkeleton(a);
                    if (gathered) {
                        a->EnsureBoundingBox();
                        gathered = Command_ListCandidates(&objectJ->m_Instances, a->m_BBoxLeft, a->m_BBoxTop,
                                                          a->m_BBoxRight, a->m_BBoxBottom, after, a, &candidates);
                    }
                    if (!gathered) break;
                    bool met = false;
                    for (const ListCandidate& c : candidates) {
                        after = c.order;
                        if ((met = meet(a, c.instance))) break;
                    }
                    if (!met) break;
                }
                if (!gathered) {
                    // The whole list, from the entry after the last one tested.
                    ObjectInstanceLink* lb = objectJ->m_Instances.first;
                    while (lb && lb->order <= after) lb = lb->next;
                    for (; lb;) {
                        ObjectInstanceLink* nextB = lb->next;
                        meet(a, lb->instance);
                        lb = nextB;
                    }
                }
            }
            la = nextA;
        }
    }
}
