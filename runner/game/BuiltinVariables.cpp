// The instance built-in variables: getters and setters on the calling instance's fields, the
// conversions every built-in setter shares, and the registration of all built-in variables.
#include "game/BuiltinVariables.h"

#include <cfenv>
#include <cmath>

#include "core/GlobalTables.h"
#include "core/Instance.h"
#include "core/RuntimeError.h"
#include "core/Variables.h"
#include "game/GlobalVariables.h"
#include "game/Step.h"

// Either table may be without its functions: G_Physics, S_Physics and G_DisplayAA test the pointer
// before each call and answer false or 0 when it is not set.
PhysicsVariableHooks g_PhysicsVariableHooks;
DeviceVariableHooks g_DeviceVariableHooks;
// Scripts read this as async_load, which is registered without a setter, so only native code
// changes it. It starts as -1.
int32_t g_AsyncLoadMap = -1;

// --- conversions -------------------------------------------------------------------------------

double BuiltIn_ValueToReal(const DynValue* value) {
    // A missing value counts as 0, so the setters built on this need no null test of their own for
    // the value.
    if (value == nullptr) return 0.0;
    return DynValue_ToReal(value);
}

// Examples: 2.5 gives 2 and 3.5 gives 4. The lower bound is inclusive because -2147483648.5 rounds
// to the even -2147483648, which fits; the upper bound is exclusive because 2147483647.5 would
// round to 2147483648, which does not. The test is written as a negation so that NaN, which fails
// every comparison, also gives INT32_MIN.
int32_t BuiltIn_Round(double d) {
    // The unit rounds to nearest, halves to even; a value that does not fit gives the
    // integer-indefinite pattern rather than undefined behaviour.
    if (!(d >= -2147483648.5 && d < 2147483647.5)) return INT32_MIN;
    // nearbyint follows the current rounding mode, so halves go to even only while the default
    // mode is set.
    double r = std::nearbyint(d);
    // Matters when another rounding mode is set: 2147483647.2 passes the first test but rounds up
    // to 2147483648, and casting that to int32_t would be undefined.
    if (r > 2147483647.0 || r < -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(r);
}

// Going through float first loses precision above 24 bits: 16777217 becomes 16777216. 2147483647
// becomes 2147483648 as a float, no longer fits and gives INT32_MIN.
int32_t BuiltIn_NarrowRound(double d) { return BuiltIn_Round(static_cast<double>(static_cast<float>(d))); }

// Only values that round to 1 or more are true: 0.5 rounds to 0 and is false, 0.6 is true, and -1
// is false. Values out of range give INT32_MIN and so are false as well.
bool BuiltIn_FlagRule(double d) { return BuiltIn_Round(d) > 0; }

// Differs from BuiltIn_FlagRule for negative results: -1 is true here, and so is a value out of
// range, because INT32_MIN is not 0. 0.5 is still false.
bool BuiltIn_InstanceFlagRule(double d) { return BuiltIn_NarrowRound(d) != 0; }

namespace {
namespace KW_LOCAL {

using Getter = BuiltinVariableGetter;
using Setter = BuiltinVariableSetter;

float Narrow(const DynValue* v) { return static_cast<float>(BuiltIn_ValueToReal(v)); }

// Returns true so that a getter can be a single expression: with a null instance, "in &&
// Real(...)" answers false and leaves the result untouched.
bool Real(DynValue* result, double d) {
    DynValue_SetReal(result, d);
    return true;
}

// --- position, motion, identity and flags ---

bool G_X(CInstance* in, int32_t, DynValue* r) { return in && Real(r, in->m_X); }
// Passes the current y along, so that only x changes although the position is set as a pair. S_Y
// does the same the other way round.
bool S_X(CInstance* in, int32_t, const DynValue* v) {
    if (!in) return false;
    in->SetPosition(Narrow(v), in->m_Y);
    return true;
}
bool G_Y(CInstance* in, int32_t, DynValue* r) { return in && Real(r, in->m_Y); }
bool S_Y(CInstance* in, int32_t, const DynValue* v) {
    if (!in) return false;
    in->SetPosition(in->m_X, Narrow(v));
    return true;
}

// A float field read and stored as it is.
template <float CInstance::*Field>
bool G_Float(CInstance* in, int32_t, DynValue* r) {
    return in && Real(r, in->*Field);
}
// The field is a template argument, so each field gets a function of its own that fits the plain
// Setter pointer in the registration table. The value is narrowed to float, so a script may read
// back a slightly different number: 0.1 comes back as the nearest float.
template <float CInstance::*Field>
bool S_Float(CInstance* in, int32_t, const DynValue* v) {
    if (!in) return false;
    in->*Field = Narrow(v);
    return true;
}
// An integer field stored narrowed and rounded.
template <int32_t CInstance::*Field>
bool G_Int(CInstance* in, int32_t, DynValue* r) {
    return in && Real(r, in->*Field);
}
template <int32_t CInstance::*Field>
bool S_Int(CInstance* in, int32_t, const DynValue* v) {
    if (!in) return false;
    // Fractions are rounded and not cut off: 2.5 stores 2, and 2.7 stores 3.
    in->*Field = BuiltIn_NarrowRound(BuiltIn_ValueToReal(v));
    return true;
}
// A float field written through one of the instance's setters.
template <float CInstance::*Field, void (CInstance::*Set)(float)>
bool S_FloatVia(CInstance* in, int32_t, const DynValue* v) {
    // The field is not assigned here; the member function alone decides what is stored and what
    // else follows from the change.
    if (!in) return false;
    (in->*Set)(Narrow(v));
    return true;
}
// Flags: solid, visible and persistent by the instance flag rule, the time-line flags by the
// flag rule.
template <uint8_t CInstance::*Field>
bool G_Flag(CInstance* in, int32_t, DynValue* r) {
    // Any non-zero byte reads as exactly 1.
    return in && Real(r, (in->*Field) ? 1.0 : 0.0);
}
template <uint8_t CInstance::*Field>
bool S_InstanceFlag(CInstance* in, int32_t, const DynValue* v) {
    if (!in) return false;
    // The byte is normalised to 0 or 1: storing -1 sets the flag, storing 0.4 clears it.
    in->*Field = BuiltIn_InstanceFlagRule(BuiltIn_ValueToReal(v)) ? 1 : 0;
    return true;
}
template <uint8_t CInstance::*Field>
bool S_Flag(CInstance* in, int32_t, const DynValue* v) {
    if (!in) return false;
    // Unlike S_InstanceFlag, storing -1 clears the flag, because this rule asks for a rounded
    // value above 0.
    in->*Field = BuiltIn_FlagRule(BuiltIn_ValueToReal(v)) ? 1 : 0;
    return true;
}

bool G_ObjectIndex(CInstance* in, int32_t, DynValue* r) { return in && Real(r, in->m_ObjectIndex); }
bool G_Id(CInstance* in, int32_t, DynValue* r) { return in && Real(r, in->m_ID); }

bool G_Alarm(CInstance* in, int32_t index, DynValue* r) {
    // Getter and setter pass the index through the same clamp, with the last alarm as its bound,
    // so an index outside the range means the same alarm in both.
    return in && Real(r, in->GetAlarm(BuiltIn_ClampIndex(index, INSTANCE_ALARM_COUNT - 1)));
}
bool S_Alarm(CInstance* in, int32_t index, const DynValue* v) {
    if (!in) return false;
    // Alarms count in whole numbers, so the value is rounded: storing 2.5 sets 2.
    in->SetAlarm(BuiltIn_ClampIndex(index, INSTANCE_ALARM_COUNT - 1), BuiltIn_NarrowRound(BuiltIn_ValueToReal(v)));
    return true;
}

bool S_Depth(CInstance* in, int32_t, const DynValue* v) {
    if (!in) return false;
    float depth = Narrow(v);
    // Compared after narrowing, so storing the same number again, such as 0.1, counts as unchanged
    // and does not queue the instance for another sort.
    if (depth == in->m_Depth) return true;
    in->m_Depth = depth;
    // The setter only records the instance here and does not move it in any order itself.
    // AddUnique keeps several depth changes from listing it more than once.
    g_ResortList.AddUnique(in);
    return true;
}

// --- bounding box, sprite and image ---

template <int32_t CInstance::*Edge>
bool G_BBox(CInstance* in, int32_t, DynValue* r) {
    if (!in) return false;
    // Must come before the edge is read, because the stored edges may be out of date. A read can
    // therefore change the instance, which is why the bbox variables are in neither of the quick
    // lists below.
    in->EnsureBoundingBox();
    return Real(r, in->*Edge);
}

bool S_SpriteIndex(CInstance* in, int32_t, const DynValue* v) {
    if (!in) return false;
    // Goes through the instance's own setter, while reading takes the field directly through
    // G_Int.
    in->SetSpriteIndex(BuiltIn_NarrowRound(BuiltIn_ValueToReal(v)));
    return true;
}

bool G_ImageSingle(CInstance* in, int32_t, DynValue* r) {
    if (!in) return false;
    // An animated instance reads as -1 whatever its current image; the image index shows only
    // while the speed is 0.
    return Real(r, in->m_ImageSpeed != 0.0f ? -1.0 : static_cast<double>(in->m_ImageIndex));
}
// Combines two fields. Any negative value starts the animation at speed 1 and leaves the image
// index alone, so storing -5 reads back as -1. Storing 3 sets the index to 3 and the speed to 0,
// and reads back as 3.
bool S_ImageSingle(CInstance* in, int32_t, const DynValue* v) {
    if (!in) return false;
    float f = Narrow(v);
    if (f < 0.0f) {
        in->m_ImageSpeed = 1.0f;
    } else {
        in->m_ImageIndex = f;
        in->m_ImageSpeed = 0.0f;
    }
    return true;
}

bool G_ImageNumber(CInstance* in, int32_t, DynValue* r) { return in && Real(r, in->GetImageNumber()); }

// Width and height of the instance's sprite (0 without one).
bool SpriteSize(CInstance* in, int32_t* w, int32_t* h) {
    *w = *h = 0;
    // The hook may be unset; then the answer is false and both sizes stay 0.
    return g_GameStateHooks.spriteSize && g_GameStateHooks.spriteSize(in->m_SpriteIndex, w, h);
}
bool G_SpriteWidth(CInstance* in, int32_t, DynValue* r) {
    if (!in) return false;
    int32_t w, h;
    if (!SpriteSize(in, &w, &h)) return Real(r, 0.0);
    // The sign of the scale is kept: a sprite 32 wide at a scale of -2 reads as -64.
    return Real(r, static_cast<double>(w) * in->m_ImageXScale);
}
bool G_SpriteHeight(CInstance* in, int32_t, DynValue* r) {
    if (!in) return false;
    int32_t w, h;
    if (!SpriteSize(in, &w, &h)) return Real(r, 0.0);
    return Real(r, static_cast<double>(h) * in->m_ImageYScale);
}
bool SpriteOrigin(CInstance* in, int32_t* x, int32_t* y) {
    *x = *y = 0;
    SpriteShapeInfo info;
    // info is read only after the hook has reported success; otherwise both outputs keep the 0
    // they were given above.
    if (!g_InstanceHooks.getSprite || !g_InstanceHooks.getSprite(in->m_SpriteIndex, &info)) return false;
    *x = info.originX;
    *y = info.originY;
    return true;
}
bool G_SpriteXOffset(CInstance* in, int32_t, DynValue* r) {
    if (!in) return false;
    int32_t x, y;
    if (!SpriteOrigin(in, &x, &y)) return Real(r, 0.0);
    // Scaled like the width, so an origin of 8 at a scale of -1 reads as -8. Rotation by
    // image_angle is not taken into account.
    return Real(r, static_cast<double>(x) * in->m_ImageXScale);
}
bool G_SpriteYOffset(CInstance* in, int32_t, DynValue* r) {
    if (!in) return false;
    int32_t x, y;
    if (!SpriteOrigin(in, &x, &y)) return Real(r, 0.0);
    return Real(r, static_cast<double>(y) * in->m_ImageYScale);
}

bool G_ImageBlend(CInstance* in, int32_t, DynValue* r) { return in && Real(r, static_cast<double>(in->m_ImageBlend)); }
bool S_ImageBlend(CInstance* in, int32_t, const DynValue* v) {
    if (!in) return false;
    // Rounding through float keeps every whole number up to 16777216 exact, which covers all
    // 24-bit colours. The cast to unsigned means that storing -1 reads back as 4294967295.
    in->m_ImageBlend = static_cast<uint32_t>(BuiltIn_NarrowRound(BuiltIn_ValueToReal(v)));
    return true;
}

bool S_MaskIndex(CInstance* in, int32_t, const DynValue* v) {
    if (!in) return false;
    in->SetMaskIndex(BuiltIn_NarrowRound(BuiltIn_ValueToReal(v)));
    return true;
}

// --- the globals registered among the instance variables ---

bool G_AsyncLoad(CInstance*, int32_t, DynValue* r) { return Real(r, g_AsyncLoadMap); }
// The getters in this group do not look at the instance, so unlike the others they also answer
// with a null one.
bool G_IapData(CInstance*, int32_t, DynValue* r) { return Real(r, -1.0); }
bool G_DisplayAA(CInstance*, int32_t, DynValue* r) {
    return Real(r, g_DeviceVariableHooks.displayAA ? g_DeviceVariableHooks.displayAA() : 0);
}
bool G_DeltaTime(CInstance*, int32_t, DynValue* r) { return Real(r, static_cast<double>(g_DeltaTime)); }
bool G_WebGL(CInstance*, int32_t, DynValue* r) { return Real(r, 1.0); }

// --- physics: everything goes to the physics hooks by variable id ---

int32_t g_PhysicsFirstId = -1;

// Finds the variable id by adding the row's offset to the id that phy_rotation received: if that
// were 200, phy_angular_velocity with offset 3 would be 203. This holds only while the physics
// variables have consecutive ids.
template <int32_t Offset>
bool G_Physics(CInstance* in, int32_t index, DynValue* r) {
    // An instance without a physics object answers false and not 0, so the result is left unset.
    if (!in || !in->m_pPhysicsObject || !g_PhysicsVariableHooks.get) return false;
    return g_PhysicsVariableHooks.get(in, g_PhysicsFirstId + Offset, index, r);
}
template <int32_t Offset>
bool S_Physics(CInstance* in, int32_t, const DynValue* v) {
    // The value goes to the hook as a full double, without the narrowing to float that the
    // ordinary fields get.
    if (!in || !in->m_pPhysicsObject || !g_PhysicsVariableHooks.set) return false;
    return g_PhysicsVariableHooks.set(in, g_PhysicsFirstId + Offset, BuiltIn_ValueToReal(v));
}

// One row of the table below. A null setter means that the variable has no store routine.
struct Registration {
    const char* name;
    Getter getter;
    Setter setter;
};

// Rows are registered from top to bottom. The phy_ rows must stay together and in the order of
// their offsets, because G_Physics and S_Physics calculate their ids from the first one. Offsets 0
// to 12 can be stored, 13 to 27 only read.
const Registration kInstanceVariables[] = {
    {"x", G_X, S_X},
    {"y", G_Y, S_Y},
    {"xprevious", G_Float<&CInstance::m_XPrevious>, S_Float<&CInstance::m_XPrevious>},
    {"yprevious", G_Float<&CInstance::m_YPrevious>, S_Float<&CInstance::m_YPrevious>},
    {"xstart", G_Float<&CInstance::m_XStart>, S_Float<&CInstance::m_XStart>},
    {"ystart", G_Float<&CInstance::m_YStart>, S_Float<&CInstance::m_YStart>},
    {"hspeed", G_Float<&CInstance::m_HSpeed>, S_FloatVia<&CInstance::m_HSpeed, &CInstance::SetHSpeed>},
    {"vspeed", G_Float<&CInstance::m_VSpeed>, S_FloatVia<&CInstance::m_VSpeed, &CInstance::SetVSpeed>},
    {"direction", G_Float<&CInstance::m_Direction>, S_FloatVia<&CInstance::m_Direction, &CInstance::SetDirection>},
    {"speed", G_Float<&CInstance::m_Speed>, S_FloatVia<&CInstance::m_Speed, &CInstance::SetSpeed>},
    {"friction", G_Float<&CInstance::m_Friction>, S_Float<&CInstance::m_Friction>},
    {"gravity", G_Float<&CInstance::m_Gravity>, S_Float<&CInstance::m_Gravity>},
    {"gravity_direction", G_Float<&CInstance::m_GravityDirection>, S_Float<&CInstance::m_GravityDirection>},
    {"object_index", G_ObjectIndex, nullptr},
    {"id", G_Id, nullptr},
    {"alarm", G_Alarm, S_Alarm},
    {"solid", G_Flag<&CInstance::m_Solid>, S_InstanceFlag<&CInstance::m_Solid>},
    {"visible", G_Flag<&CInstance::m_Visible>, S_InstanceFlag<&CInstance::m_Visible>},
    {"persistent", G_Flag<&CInstance::m_Persistent>, S_InstanceFlag<&CInstance::m_Persistent>},
    {"depth", G_Float<&CInstance::m_Depth>, S_Depth},
    {"bbox_left", G_BBox<&CInstance::m_BBoxLeft>, nullptr},
    {"bbox_right", G_BBox<&CInstance::m_BBoxRight>, nullptr},
    {"bbox_top", G_BBox<&CInstance::m_BBoxTop>, nullptr},
    {"bbox_bottom", G_BBox<&CInstance::m_BBoxBottom>, nullptr},
    {"sprite_index", G_Int<&CInstance::m_SpriteIndex>, S_SpriteIndex},
    {"image_index", G_Float<&CInstance::m_ImageIndex>, S_Float<&CInstance::m_ImageIndex>},
    {"image_single", G_ImageSingle, S_ImageSingle},
    {"image_number", G_ImageNumber, nullptr},
    {"sprite_width", G_SpriteWidth, nullptr},
    {"sprite_height", G_SpriteHeight, nullptr},
    {"sprite_xoffset", G_SpriteXOffset, nullptr},
    {"sprite_yoffset", G_SpriteYOffset, nullptr},
    {"image_xscale", G_Float<&CInstance::m_ImageXScale>, S_FloatVia<&CInstance::m_ImageXScale, &CInstance::SetImageXScale>},
    {"image_yscale", G_Float<&CInstance::m_ImageYScale>, S_FloatVia<&CInstance::m_ImageYScale, &CInstance::SetImageYScale>},
    {"image_angle", G_Float<&CInstance::m_ImageAngle>, S_FloatVia<&CInstance::m_ImageAngle, &CInstance::SetImageAngle>},
    {"image_alpha", G_Float<&CInstance::m_ImageAlpha>, S_Float<&CInstance::m_ImageAlpha>},
    {"image_blend", G_ImageBlend, S_ImageBlend},
    {"image_speed", G_Float<&CInstance::m_ImageSpeed>, S_Float<&CInstance::m_ImageSpeed>},
    {"mask_index", G_Int<&CInstance::m_MaskIndex>, S_MaskIndex},
    {"path_index", G_Int<&CInstance::m_PathIndex>, nullptr},
    {"path_position", G_Float<&CInstance::m_PathPosition>, S_FloatVia<&CInstance::m_PathPosition, &CInstance::SetPathPosition>},
    {"path_positionprevious", G_Float<&CInstance::m_PathPositionPrevious>,
     S_FloatVia<&CInstance::m_PathPositionPrevious, &CInstance::SetPathPositionPrevious>},
    {"path_speed", G_Float<&CInstance::m_PathSpeed>, S_Float<&CInstance::m_PathSpeed>},
    {"path_scale", G_Float<&CInstance::m_PathScale>, S_Float<&CInstance::m_PathScale>},
    {"path_orientation", G_Float<&CInstance::m_PathOrientation>, S_Float<&CInstance::m_PathOrientation>},
    {"path_endaction", G_Int<&CInstance::m_PathEndAction>, S_Int<&CInstance::m_PathEndAction>},
    {"timeline_index", G_Int<&CInstance::m_TimelineIndex>, S_Int<&CInstance::m_TimelineIndex>},
    {"timeline_position", G_Float<&CInstance::m_TimelinePosition>, S_Float<&CInstance::m_TimelinePosition>},
    {"timeline_speed", G_Float<&CInstance::m_TimelineSpeed>, S_Float<&CInstance::m_TimelineSpeed>},
    {"timeline_running", G_Flag<&CInstance::m_TimelineRunning>, S_Flag<&CInstance::m_TimelineRunning>},
    {"timeline_loop", G_Flag<&CInstance::m_TimelineLoop>, S_Flag<&CInstance::m_TimelineLoop>},
    {"async_load", G_AsyncLoad, nullptr},
    {"iap_data", G_IapData, nullptr},
    // Physics: offsets from phy_rotation.
    {"phy_rotation", G_Physics<0>, S_Physics<0>},
    {"phy_position_x", G_Physics<1>, S_Physics<1>},
    {"phy_position_y", G_Physics<2>, S_Physics<2>},
    {"phy_angular_velocity", G_Physics<3>, S_Physics<3>},
    {"phy_linear_velocity_x", G_Physics<4>, S_Physics<4>},
    {"phy_linear_velocity_y", G_Physics<5>, S_Physics<5>},
    {"phy_speed_x", G_Physics<6>, S_Physics<6>},
    {"phy_speed_y", G_Physics<7>, S_Physics<7>},
    {"phy_angular_damping", G_Physics<8>, S_Physics<8>},
    {"phy_linear_damping", G_Physics<9>, S_Physics<9>},
    {"phy_bullet", G_Physics<10>, S_Physics<10>},
    {"phy_fixed_rotation", G_Physics<11>, S_Physics<11>},
    {"phy_active", G_Physics<12>, S_Physics<12>},
    {"phy_mass", G_Physics<13>, nullptr},
    {"phy_inertia", G_Physics<14>, nullptr},
    {"phy_com_x", G_Physics<15>, nullptr},
    {"phy_com_y", G_Physics<16>, nullptr},
    {"phy_speed", G_Physics<17>, nullptr},
    {"phy_dynamic", G_Physics<18>, nullptr},
    {"phy_kinematic", G_Physics<19>, nullptr},
    {"phy_sleeping", G_Physics<20>, nullptr},
    {"phy_position_xprevious", G_Physics<21>, nullptr},
    {"phy_position_yprevious", G_Physics<22>, nullptr},
    {"phy_collision_points", G_Physics<23>, nullptr},
    {"phy_collision_x", G_Physics<24>, nullptr},
    {"phy_collision_y", G_Physics<25>, nullptr},
    {"phy_col_normal_x", G_Physics<26>, nullptr},
    {"phy_col_normal_y", G_Physics<27>, nullptr},
    {"display_aa", G_DisplayAA, nullptr},
    {"delta_time", G_DeltaTime, nullptr},
    {"webgl_enabled", G_WebGL, nullptr},
};
// Adding or removing a row requires changing BUILTIN_INSTANCE_COUNT with it, or the build stops
// here.
static_assert(sizeof(kInstanceVariables) / sizeof(kInstanceVariables[0]) == BUILTIN_INSTANCE_COUNT,
              "84 instance variables");

// The variables scripts read and store most, whose routines only read or write the instance's
// fields: the interpreter calls them in place of the instructions' handlers.
const char* const kQuickReadAndStore[] = {"x",     "y",        "xprevious",         "yprevious", "xstart",
                                          "ystart", "hspeed",  "vspeed",            "direction", "speed",
                                          "friction", "gravity", "gravity_direction", "depth",   "image_index",
                                          "image_speed", "image_alpha"};
// These get the read mark only, so storing to them keeps the ordinary path. object_index and id
// have no setter at all.
const char* const kQuickRead[] = {"object_index", "id",         "solid",        "visible",     "persistent",
                                  "sprite_index", "mask_index", "image_xscale", "image_yscale", "image_angle"};

}  // namespace KW_LOCAL
}  // namespace

// Adds all rows first and marks the quick ones afterwards, because the marking looks the variables
// up by name and needs them registered.
void Variable_BuiltIn_RegisterInstance() {
    using namespace KW_LOCAL;
    for (const Registration& r : kInstanceVariables) {
        int32_t id = Variable_BuiltIn_Add(r.name, r.getter, r.setter);
        // Recognises the phy_rotation row by its getter, so the physics block may move within the
        // table as long as its own order is kept.
        if (r.getter == G_Physics<0>) g_PhysicsFirstId = id;
    }
    // The result of the lookup is passed on unchecked, so each name in the quick lists must match
    // a row of the table exactly.
    for (const char* name : kQuickReadAndStore)
        Variable_BuiltIn_MarkQuick(Variable_BuiltIn_Find(name), BUILTIN_QUICK_READ | BUILTIN_QUICK_STORE);
    for (const char* name : kQuickRead) Variable_BuiltIn_MarkQuick(Variable_BuiltIn_Find(name), BUILTIN_QUICK_READ);
}

// Empties the table first, so that calling this again starts afresh instead of adding every
// variable a second time. g_PhysicsFirstId is set anew on each run and so follows the ids just
// handed out.
void Variable_BuiltIn_Init() {
    Variable_BuiltIn_FreeAll();
    Variable_BuiltIn_RegisterInstance();
    Variable_BuiltIn_RegisterGlobal();
}
