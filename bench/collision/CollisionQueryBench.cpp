// The collision queries games make every step, at 1,000 and 10,000 units at constant density
// (one unit to each 48 × 48 pixels) against a quarter as many targets: each unit steps one pixel
// and asks place_meeting, instance_place, collision_circle or instance_number through the
// built-in table, as compiled scripts call them; or the step's collision events run between
// units and targets. "walk" rows are the way these were answered before, a copy of the target's
// list tested instance by instance, kept here as the baseline; "move" rows are the steps alone.
// The cost per unit is the time of an iteration over the counter "units".
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/Builtins.h"
#include "core/CompiledCode.h"
#include "core/DynValue.h"
#include "core/GlobalTables.h"
#include "core/Instance.h"
#include "core/ObjectDef.h"
#include "game/DataFile.h"
#include "game/GameStart.h"
#include "game/InstanceCommands.h"
#include "game/Objects.h"
#include "game/Room.h"
#include "game/Step.h"
#include "game/SubsystemHooks.h"
#include "sprites/GameFunctions.h"
#include "sprites/InstanceCollision.h"
#include "sprites/Sprite.h"
#include "tools/datafile/DataFileWriter.h"

namespace {
namespace KW_LOCAL {

// Builds a small game in memory, starts it once per process and times collision work on the
// instances of its rooms. StartOnce writes the objects and four rooms, installs the hooks and
// loads the data; EnterRoom calls it and switches to the room a row needs. Each benchmark then
// gathers its instances with Units and moves them a pixel to and fro, BM_Query asking one question
// per unit and BM_CollisionEvents running one pass of events per iteration. The loaded game and
// its current room are shared by all rows, so Units may only be called after EnterRoom has
// succeeded.
constexpr int32_t OBJ_UNIT = 0, OBJ_TARGET = 1, OBJ_MEETER = 2;

// Does nothing, so the event rows measure finding the pairs and dispatching the event, not a
// script's work.
void NoEvent(CInstance*, CInstance*) {}
const CompiledCodeEntry kCode[] = {Compiled_Event("ksc_Object_obj_meeter_Collision_0", NoEvent)};
// The count is written by hand and must equal the number of entries in kCode.
CompiledLinkInfo* Provider(CompiledLinkInfo* info) {
    info->codeEntryCount = 1;
    info->codeTable = kCode;
    return info;
}

// Sends the step's collision questions to the sprite code. WalkCollisionEvents fetches its pair
// test through Hooks_Sprites too, so the baseline differs in how it finds pairs, not in how it
// tests them.
struct StepHooks : ISpriteHooks {
    bool InstancesCollide(CInstance* a, CInstance* b, bool precise) override { return Collision_Instance(a, b, precise); }
    bool CollidesWithinBoxes() override { return true; }
    bool InstanceContainsPoint(CInstance* in, float x, float y, bool precise) override {
        return in->CollidesPoint(x, y, precise);
    }
    bool AdvancePath(CInstance* in) override { return in->AdvancePath(); }
};
StepHooks g_StepHooks;

// A solid 16 x 16 sprite with one frame. The box edges are inclusive, so 0 to 15 covers all 16
// pixels.
int32_t Sprite16() {
    auto* sprite = new CSprite();
    sprite->m_Width = sprite->m_Height = 16;
    sprite->m_FrameCount = 1;
    sprite->m_Masks.push_back(SpriteMask(16 * 16, 1));
    sprite->m_HasMasks = true;
    sprite->m_BBoxLeft = sprite->m_BBoxTop = 0;
    sprite->m_BBoxRight = sprite->m_BBoxBottom = 15;
    return Sprite_Add(sprite, "spr_unit");
}

// Rooms 0 and 1: 1,000 and 10,000 units with targets; rooms 2 and 3 the same with units that
// have a collision event with the targets.
std::vector<uint8_t> g_Bytes;
// Set when the start is first tried, not when it succeeds, so a failed load is not repeated for
// every row.
bool g_Started = false;

bool StartOnce() {
    if (g_Started) return Run_CurrentRoom() != nullptr;
    g_Started = true;
    kwdata::DataFileWriter w;
    const int32_t sprite = Sprite16();
    // The order must match OBJ_UNIT, OBJ_TARGET and OBJ_MEETER, which are used as indices into
    // these objects.
    for (const char* name : {"obj_unit", "obj_target", "obj_meeter"}) {
        kwdata::GameObject o;
        o.name = name;
        o.sprite = sprite;
        w.AddObject(o);
    }
    // The nesting fixes the room numbers BM_Query and BM_CollisionEvents rely on: withEvents * 2,
    // plus 1 for the larger size, so 10,000 units with events is room 3.
    for (int32_t withEvents = 0; withEvents < 2; ++withEvents)
        for (int32_t units : {1000, 10000}) {
            // Seeded by the unit count alone, so rooms 0 and 2 have the same layout, as do rooms 1
            // and 3, and each run repeats it.
            std::mt19937 rng(static_cast<uint32_t>(units));
            // The 1.25 counts the targets as well: 1,000 units and 250 targets give sqrt(1250) *
            // 48, cut to a side of 1697 pixels; 10,000 units give 5366.
            const int32_t side = static_cast<int32_t>(std::sqrt(units * 1.25) * 48.0);
            kwdata::Room room;
            room.width = side;
            room.height = side;
            for (int32_t i = 0; i < units + units / 4; ++i) {
                kwdata::RoomInstance inst;
                inst.object = i < units ? (withEvents ? OBJ_MEETER : OBJ_UNIT) : OBJ_TARGET;
                inst.x = static_cast<int32_t>(rng() % static_cast<uint32_t>(side));
                inst.y = static_cast<int32_t>(rng() % static_cast<uint32_t>(side));
                room.instances.push_back(inst);
            }
            w.AddRoom(room);
        }
    kwdata::GameObject& meeter = w.Object(OBJ_MEETER);
    // Only obj_meeter gets the event, and it has to be added before Build writes the bytes.
    meeter.events.push_back(kwdata::ObjectEvent{kwdata::kEventCollision, OBJ_TARGET, {0}});
    w.Build(g_Bytes);
    Compiled_SetLinkProvider(Provider);
    Compiled_TakeLink();
    Sprite_InstallInstanceHooks();
    Collision_InstallCommandHooks();
    Hooks_SetSprites(&g_StepHooks);
    InitGameFunctions();
    // The game data is handed over as a pointer into g_Bytes, which lives at namespace scope and
    // must not be changed once the game is loaded.
    uint8_t* data = DataFile_SetData(g_Bytes.data(), g_Bytes.size());
    if (!Code_Load(data, g_Bytes.size()) || !LoadGameData() || !Room_LoadFromGameData()) return false;
    StartGame();
    return Run_CurrentRoom() != nullptr;
}

// Copies the object's linked list into a vector, so the timed loops don't follow links. The
// pointers are good only while the instances exist, so each benchmark collects them afresh after
// entering its room.
std::vector<CInstance*> Units(int32_t object) {
    std::vector<CInstance*> out;
    for (ObjectInstanceLink* l = ObjectMap_Find(object)->m_Instances.first; l; l = l->next) out.push_back(l->instance);
    return out;
}

bool EnterRoom(benchmark::State& state, int32_t room) {
    if (!StartOnce()) {
        state.SkipWithError("the game did not start");
        return false;
    }
    // A room that is already current is not entered again, so its instances stay where the
    // previous run left them.
    if (Run_CurrentRoomIndex() != room) Room_Goto(room);
    return Run_CurrentRoom() != nullptr;
}

// The values go in as the benchmark's second argument and label the rows: query:3 is
// kCollisionCircle.
enum Query { kMove, kPlaceMeeting, kInstancePlace, kCollisionCircle, kInstanceNumber, kWalkPlace };

// One unit's call of a built-in, as compiled code makes it.
struct BuiltinCall {
    int index = -1;
    // Six is what collision_circle needs; a longer list of values would run past both arrays.
    DynValue args[6];
    // Points into this object's own args, so a copied BuiltinCall would still refer to the
    // original's values.
    DynValue* argv[6];
    int argc = 0;
    BuiltinCall(const char* name, std::initializer_list<double> values) {
        Code_Function_Find(name, &index);
        for (double v : values) {
            args[argc] = DynValue_Real(v);
            argv[argc] = &args[argc];
            ++argc;
        }
    }
    // Replaces the number only; the value keeps the real type the constructor gave it.
    void Set(int i, double v) { args[i].real = v; }
    void Call(CInstance* self) {
        DynValue result = DynValue_Undefined();
        Function_CallByIndex(self, self, &result, argc, index, argv);
        benchmark::DoNotOptimize(result.real);
    }
};

// The way place_meeting was answered before: the whole target copied, then tested in order.
bool WalkPlace(CInstance* self, float x, float y, int32_t target) {
    // The test is made by really moving the instance to (x, y), so its position is kept here and
    // put back on both outcomes.
    const float ox = self->m_X, oy = self->m_Y;
    self->SetPosition(x, y);
    bool met = false;
    for (CInstance* in : Command_TargetInstances(target))
        if (in != self && Collision_Instance(self, in, true)) {
            met = true;
            break;
        }
    self->SetPosition(ox, oy);
    return met;
}

void BM_Query(benchmark::State& state) {
    const int32_t units = static_cast<int32_t>(state.range(0));
    const auto query = static_cast<Query>(state.range(1));
    if (!EnterRoom(state, units == 1000 ? 0 : 1)) return;
    std::vector<CInstance*> all = Units(OBJ_UNIT);
    BuiltinCall place("place_meeting", {0, 0, OBJ_TARGET});
    BuiltinCall instancePlace("instance_place", {0, 0, OBJ_TARGET});
    BuiltinCall circle("collision_circle", {0, 0, 12, OBJ_TARGET, 0, 1});
    BuiltinCall number("instance_number", {OBJ_TARGET});
    float step = 1.0f;
    for (auto _ : state) {
        // Flipped before use: the first iteration moves left by 1, the second back right. The
        // units never wander, and the density stays as built.
        step = -step;
        for (CInstance* in : all) {
            // Moves and queries alternate unit by unit, so every query follows a fresh change of
            // position and sees the later units still unmoved.
            in->SetPosition(in->m_X + step, in->m_Y);
            const double x = in->m_X + 2, y = in->m_Y;
            switch (query) {
            case kMove: break;
            case kPlaceMeeting: place.Set(0, x), place.Set(1, y), place.Call(in); break;
            case kInstancePlace: instancePlace.Set(0, x), instancePlace.Set(1, y), instancePlace.Call(in); break;
            case kCollisionCircle: circle.Set(0, x + 8), circle.Set(1, y + 8), circle.Call(in); break;
            case kInstanceNumber: number.Call(in); break;
            // Called directly, without the built-in table or DynValue arguments, so this row
            // carries none of that overhead.
            case kWalkPlace: benchmark::DoNotOptimize(WalkPlace(in, static_cast<float>(x), static_cast<float>(y), OBJ_TARGET)); break;
            }
        }
    }
    state.counters["units"] = units;
}
BENCHMARK(BM_Query)
    ->ArgNames({"units", "query"})
    ->ArgsProduct({{1000, 10000}, {kMove, kPlaceMeeting, kInstancePlace, kCollisionCircle, kInstanceNumber, kWalkPlace}})
    ->Unit(benchmark::kMicrosecond);

// The collision events between units and targets before: both lists walked in full.
void WalkCollisionEvents() {
    ISpriteHooks& sprites = Hooks_Sprites();
    CObjectDef* objectI = ObjectMap_Find(OBJ_MEETER);
    CObjectDef* objectJ = ObjectMap_Find(OBJ_TARGET);
    // Tests every pair: 1,000 units by 250 targets is 250,000 tests an iteration, and 10,000 by
    // 2,500 is 25 million.
    for (ObjectInstanceLink* la = objectI->m_Instances.first; la; la = la->next)
        for (ObjectInstanceLink* lb = objectJ->m_Instances.first; lb; lb = lb->next)
            if (sprites.InstancesCollide(la->instance, lb->instance, true))
                PerformEventObject(la->instance, lb->instance, OBJ_MEETER, EVENT_COLLISION, OBJ_TARGET);
}

enum Events { kMoveOnly, kEvents, kWalkEvents };

void BM_CollisionEvents(benchmark::State& state) {
    const int32_t units = static_cast<int32_t>(state.range(0));
    const auto kind = static_cast<Events>(state.range(1));
    if (!EnterRoom(state, units == 1000 ? 2 : 3)) return;
    std::vector<CInstance*> all = Units(OBJ_MEETER);
    float step = 1.0f;
    for (auto _ : state) {
        step = -step;
        // All units move before any event runs, as opposed to BM_Query. With kMoveOnly neither
        // branch below is taken, which leaves the cost to subtract from the other two kinds.
        for (CInstance* in : all) in->SetPosition(in->m_X + step, in->m_Y);
        if (kind == kEvents) HandleCollision();
        if (kind == kWalkEvents) WalkCollisionEvents();
    }
    state.counters["units"] = units;
}
BENCHMARK(BM_CollisionEvents)
    ->ArgNames({"units", "events"})
    ->ArgsProduct({{1000, 10000}, {kMoveOnly, kEvents, kWalkEvents}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace KW_LOCAL
}  // namespace
