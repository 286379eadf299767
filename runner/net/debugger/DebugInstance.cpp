/*
 * Writes one instance as a fixed sequence of fields, and the active instances of the current room
 * as a list of ids. Nothing in an instance's reply names a field, so the receiver knows each by
 * its place alone: an absent sprite or physics body must still fill its fields with zeros.
 * Debug_WriteInstance sets the order and hands the sprite and body ranges to helpers that write at
 * the same buffer position. The variable block comes last because its length varies.
 */
#include <cmath>

#include "core/Instance.h"
#include "core/Variables.h"
#include "game/BuiltinVariables.h"
#include "game/GameStart.h"
#include "game/Room.h"
#include "net/debugger/DebugReadouts.h"
#include "net/debugger/DebugWire.h"
#include "physics/PhysicsObject.h"
#include "sprites/Sprite.h"

namespace {
namespace KW_LOCAL {

// The divisor is pi as a 32-bit float holds it, widened to double, so a body angle of float pi
// comes out as 180 degrees.
constexpr double kRadiansToDegrees = 180.0 / 3.1415927410125732;

// Taking int64_t lets flags, signed indices and unsigned colours share one call without losing
// bits. The cast keeps the low 32 bits, so an index of -1 is sent as 0xFFFFFFFF.
void WriteU32(IBuffer* buffer, int64_t value) { Debug_WriteU32(buffer, static_cast<uint32_t>(value)); }

// Fields 53-56: the sprite's size and origin under the instance's scales (0 without a sprite).
void WriteSpriteShape(IBuffer* buffer, const CInstance* instance) {
    const CSprite* sprite = Sprite_Get(instance->m_SpriteIndex);
    float width = 0, height = 0, originX = 0, originY = 0;
    if (sprite) {
        // A negative scale gives a negative size: a sprite 32 wide at scale -2 is sent as -64.
        width = static_cast<float>(sprite->m_Width) * instance->m_ImageXScale;
        height = static_cast<float>(sprite->m_Height) * instance->m_ImageYScale;
        originX = static_cast<float>(sprite->m_XOrigin) * instance->m_ImageXScale;
        originY = static_cast<float>(sprite->m_YOrigin) * instance->m_ImageYScale;
    }
    Debug_WriteF32(buffer, width);
    Debug_WriteF32(buffer, height);
    Debug_WriteF32(buffer, originX);
    Debug_WriteF32(buffer, originY);
}

// A physics variable through its getter; 0 when the getter fails.
float PhysicsVariable(CInstance* instance, const char* name) {
    const int32_t id = Variable_BuiltIn_Find(name);
    if (id < 0) return 0.0f;
    // Set to undefined first so that the free below has a valid value to work on even when the
    // getter fails.
    DynValue value = DynValue_Undefined();
    const bool ok = g_PhysicsVariableHooks.get(instance, id, ARRAY_INDEX_NONE, &value);
    // The number is copied out before the value is freed. A result that is not a real counts as 0,
    // like a failed getter.
    const float result = ok && value.Kind() == VALUE_REAL ? static_cast<float>(value.real) : 0.0f;
    DynValue_Free(&value);
    return result;
}

// Fields 57-74: the physics body (all 0 without one).
void WriteBody(IBuffer* buffer, CInstance* instance) {
    const b2Body* body = instance->m_pPhysicsObject ? instance->m_pPhysicsObject->m_pBody : nullptr;
    if (!body) {
        // 18 fields, matching the 18 writes below. Integer zeros serve for the float fields too,
        // since 0.0f is also 32 zero bits. A field added below needs the upper bound raised here.
        for (int i = 57; i <= 74; ++i) Debug_WriteU32(buffer, 0);
        return;
    }
    WriteU32(buffer, body->IsEnabled());
    WriteU32(buffer, body->IsFixedRotation());
    Debug_WriteF32(buffer, static_cast<float>(body->GetAngularVelocity() * kRadiansToDegrees));
    // Read by name through the script getters, so the debugger sees the values a script would, not
    // the raw ones of the body.
    for (const char* name : {"phy_linear_velocity_x", "phy_linear_velocity_y", "phy_speed_x", "phy_speed_y",
                             "phy_position_x", "phy_position_y"})
        Debug_WriteF32(buffer, PhysicsVariable(instance, name));
    Debug_WriteF32(buffer, static_cast<float>(body->GetAngle() * kRadiansToDegrees));
    WriteU32(buffer, body->IsBullet());
    Debug_WriteF32(buffer, PhysicsVariable(instance, "phy_com_x"));
    Debug_WriteF32(buffer, PhysicsVariable(instance, "phy_com_y"));
    // A static body is sent as 0 in both this field and the next.
    WriteU32(buffer, body->GetType() == b2_dynamicBody);
    WriteU32(buffer, body->GetType() == b2_kinematicBody);
    // About the body's origin: the inertia about the centre of mass plus m·|c|².
    Debug_WriteF32(buffer, body->GetInertia());
    Debug_WriteF32(buffer, body->GetMass());
    WriteU32(buffer, !body->IsAwake());
}

}  // namespace KW_LOCAL
}  // namespace

// The instance must not be null. It is not const because the bounding box may be brought up to
// date on the way.
void Debug_WriteInstance(IBuffer* buffer, CInstance* instance) {
    using namespace KW_LOCAL;
    CInstance& i = *instance;
    WriteU32(buffer, i.m_ID);
    WriteU32(buffer, i.m_ObjectIndex);
    // The order inside the braces is the order in the packet: these are fields 3 to 13.
    for (float f : {i.m_X, i.m_Y, i.m_Direction, i.m_Friction, i.m_Gravity, i.m_GravityDirection, i.m_HSpeed,
                    i.m_VSpeed, i.m_Speed, i.m_XPrevious, i.m_YPrevious})
        Debug_WriteF32(buffer, f);
    WriteU32(buffer, i.m_SpriteIndex);
    Debug_WriteF32(buffer, i.m_ImageAlpha);
    Debug_WriteF32(buffer, i.m_ImageAngle);
    WriteU32(buffer, i.m_ImageBlend);
    Debug_WriteF32(buffer, i.m_ImageIndex);
    WriteU32(buffer, i.GetImageNumber());
    Debug_WriteF32(buffer, i.m_ImageSpeed);
    Debug_WriteF32(buffer, i.m_ImageXScale);
    Debug_WriteF32(buffer, i.m_ImageYScale);
    // Alarms are always 12 fields, 23 to 34; another number would shift everything after them.
    for (int32_t n = 0; n < 12; ++n) WriteU32(buffer, i.GetAlarm(n));
    WriteU32(buffer, i.m_PathIndex);
    Debug_WriteF32(buffer, i.m_PathPosition);
    Debug_WriteF32(buffer, i.m_PathPositionPrevious);
    WriteU32(buffer, i.m_PathEndAction);
    Debug_WriteF32(buffer, i.m_PathScale);
    Debug_WriteF32(buffer, i.m_PathSpeed);
    Debug_WriteF32(buffer, i.m_PathOrientation);
    Debug_WriteF32(buffer, i.m_XStart);
    Debug_WriteF32(buffer, i.m_YStart);
    WriteU32(buffer, i.m_Persistent);
    Debug_WriteF32(buffer, i.m_Depth);
    WriteU32(buffer, i.m_Visible);
    Debug_WriteS32(buffer, i.m_MaskIndex);
    WriteU32(buffer, i.m_Solid);
    // Must come before the four reads below, which take the stored box directly.
    i.EnsureBoundingBox();
    Debug_WriteS32(buffer, i.m_BBoxTop);
    Debug_WriteS32(buffer, i.m_BBoxBottom);
    Debug_WriteS32(buffer, i.m_BBoxLeft);
    Debug_WriteS32(buffer, i.m_BBoxRight);
    WriteSpriteShape(buffer, instance);
    WriteBody(buffer, instance);
    WriteU32(buffer, i.m_TimelineIndex);
    WriteU32(buffer, i.m_TimelineRunning);
    Debug_WriteF32(buffer, i.m_TimelineSpeed);
    Debug_WriteF32(buffer, i.m_TimelinePosition);
    WriteU32(buffer, i.m_TimelineLoop);
    // Field 80. Slot 5 gets id 100005, which keeps instance variables apart from locals, based at
    // 200000.
    Debug_WriteVariables(buffer, i.m_pSlots, true, DEBUG_INSTANCE_VARIABLE_BASE, i.m_SlotCount);
}

void Debug_WriteInstanceList(IBuffer* buffer, bool include) {
    // The slot is reserved before the early return, so the reply has a count field even when the
    // list is not wanted or there is no room.
    const DebugCountSlot count = Debug_ReserveCount(buffer);
    CGameRoom* room = Run_CurrentRoom();
    if (!include || !room) return;
    uint32_t written = 0;
    for (CInstance* instance = room->m_Active.first; instance; instance = instance->m_pNext) {
        KW_LOCAL::WriteU32(buffer, instance->m_ID);
        KW_LOCAL::WriteU32(buffer, instance->m_ObjectIndex);
        ++written;
    }
    Debug_FillCount(buffer, count, written);
}
