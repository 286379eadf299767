// The instance record of saved games: the built-in fields in a fixed order, then the
// variable list and the slots.
#include <cmath>

#include "core/Console.h"
#include "core/IBuffer.h"
#include "core/Instance.h"
#include "core/InstanceGrid.h"
#include "core/Variables.h"

namespace {
namespace KW_LOCAL {

// The value travels as a real whatever the field type. A double holds every int32, uint32 and
// float exactly, so nothing is lost before the buffer writes it as the given type.
void Put(IBuffer* buffer, int32_t type, double value) {
    DynValue v = DynValue_Real(value);
    buffer->Write(type, &v);
}
void PutS32(IBuffer* buffer, int32_t v) { Put(buffer, BUFFER_S32, v); }
void PutU32(IBuffer* buffer, uint32_t v) { Put(buffer, BUFFER_U32, v); }
void PutF32(IBuffer* buffer, float v) { Put(buffer, BUFFER_F32, v); }

// Starts from the real 0, so a read that leaves v untouched yields 0. The value is freed after
// conversion in case the read left it owning something.
double Get(IBuffer* buffer, int32_t type) {
    DynValue v = DynValue_Real(0.0);
    buffer->Read(type, &v);
    double d = DynValue_ToReal(&v);
    DynValue_Free(&v);
    return d;
}

// Whole numbers outside the 32-bit range (a damaged record) are held at its ends.
int32_t GetS32(IBuffer* buffer) {
    double d = Get(buffer, BUFFER_S32);
    // The negated test also catches NaN, which fails every comparison. Casting NaN or an
    // out-of-range double to an integer is undefined behaviour, so both ends are settled first:
    // -5e9 gives INT32_MIN and 3e9 gives INT32_MAX.
    if (!(d > -2147483648.0)) return INT32_MIN;
    if (d > 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(d);
}
uint32_t GetU32(IBuffer* buffer) {
    double d = Get(buffer, BUFFER_U32);
    // Negative numbers and NaN end up here as well, so -1 reads as 0 and does not wrap to
    // 4294967295.
    if (!(d > 0.0)) return 0;
    if (d > 4294967295.0) return UINT32_MAX;
    return static_cast<uint32_t>(d);
}
float GetF32(IBuffer* buffer) { return static_cast<float>(Get(buffer, BUFFER_F32)); }
// Any nonzero whole number becomes 1, so a flag field holds 0 or 1 after loading whatever the
// record contained.
uint8_t GetFlag(IBuffer* buffer) { return GetS32(buffer) != 0 ? 1 : 0; }

}  // namespace KW_LOCAL
}  // namespace

// The built-in fields carry no names or tags: Deserialise recognises them by position alone. A
// field added, moved or retyped here needs the same change there, or every later field is misread.
void CInstance::Serialise(IBuffer* buffer) {
    using namespace KW_LOCAL;
    // Comes before the writes because the four box edges are part of the record.
    EnsureBoundingBox();
    PutS32(buffer, m_ID);
    PutS32(buffer, m_Deactivated);
    PutS32(buffer, m_ObjectIndex);
    PutS32(buffer, m_SpriteIndex);
    for (float v : {m_ImageIndex, m_ImageSpeed, m_ImageXScale, m_ImageYScale, m_ImageAngle, m_ImageAlpha}) PutF32(buffer, v);
    PutU32(buffer, m_ImageBlend);
    PutS32(buffer, m_MaskIndex);
    PutF32(buffer, m_Depth);
    PutS32(buffer, m_PreciseCollision);
    for (float v : {m_X, m_Y, m_XStart, m_YStart, m_XPrevious, m_YPrevious, m_Direction, m_Speed, m_Friction,
                    m_GravityDirection, m_Gravity, m_HSpeed, m_VSpeed})
        PutF32(buffer, v);
    for (int32_t v : {m_BBoxLeft, m_BBoxRight, m_BBoxTop, m_BBoxBottom}) PutS32(buffer, v);
    PutS32(buffer, m_Visible);
    PutS32(buffer, m_Solid);
    PutS32(buffer, m_Persistent);
    // The number of alarms is not written, so the length of m_Alarm is itself part of the format.
    for (int32_t a : m_Alarm) PutS32(buffer, a);
    PutS32(buffer, m_MarkedDestroyed);
    PutS32(buffer, m_PathIndex);
    for (float v : {m_PathPosition, m_PathPositionPrevious, m_PathSpeed, m_PathScale, m_PathOrientation}) PutF32(buffer, v);
    PutS32(buffer, m_PathEndAction);
    PutF32(buffer, m_PathOriginX);
    PutF32(buffer, m_PathOriginY);
    PutS32(buffer, m_TimelineIndex);
    PutF32(buffer, m_TimelinePrevious);
    PutF32(buffer, m_TimelinePosition);
    PutF32(buffer, m_TimelineSpeed);
    PutS32(buffer, m_TimelineRunning);
    PutS32(buffer, m_TimelineLoop);
    PutS32(buffer, m_OutsideRoom);
    if (m_pProperties) m_pProperties->Serialise(buffer);
    if (m_pSlots) {
        // The count precedes the values so that a reader with a different number of slots still
        // knows how many to consume.
        PutS32(buffer, m_SlotCount);
        for (int32_t i = 0; i < m_SlotCount; ++i) DynValue_Save(&m_pSlots[i], buffer);
    }
}

// Returns false when the variable list or a slot value fails to load. Fields read before that
// point keep their loaded values, so a failed instance is partly overwritten.
bool CInstance::Deserialise(IBuffer* buffer, bool isCurrent) {
    using namespace KW_LOCAL;
    m_ID = GetS32(buffer);
    m_Deactivated = GetFlag(buffer);
    int32_t object = GetS32(buffer);
    // The deactivated flag has to be read first, since it helps decide the second argument: true
    // just for an active instance when isCurrent is set.
    SetObjectIndex(object, isCurrent && !m_Deactivated);
    m_SpriteIndex = GetS32(buffer);
    for (float* f : {&m_ImageIndex, &m_ImageSpeed, &m_ImageXScale, &m_ImageYScale, &m_ImageAngle, &m_ImageAlpha}) *f = GetF32(buffer);
    m_ImageBlend = GetU32(buffer);
    m_MaskIndex = GetS32(buffer);
    m_Depth = GetF32(buffer);
    m_PreciseCollision = GetFlag(buffer);
    for (float* f : {&m_X, &m_Y, &m_XStart, &m_YStart, &m_XPrevious, &m_YPrevious, &m_Direction, &m_Speed, &m_Friction,
                     &m_GravityDirection, &m_Gravity, &m_HSpeed, &m_VSpeed})
        *f = GetF32(buffer);
    for (int32_t* b : {&m_BBoxLeft, &m_BBoxRight, &m_BBoxTop, &m_BBoxBottom}) *b = GetS32(buffer);
    // Queued after the position and box edges are restored, so the instance already has its saved
    // box at this point.
    InstanceGrid_Queue(this);
    m_Visible = GetFlag(buffer);
    m_Solid = GetFlag(buffer);
    m_Persistent = GetFlag(buffer);
    for (int32_t& a : m_Alarm) a = GetS32(buffer);
    m_MarkedDestroyed = GetFlag(buffer);
    m_PathIndex = GetS32(buffer);
    for (float* f : {&m_PathPosition, &m_PathPositionPrevious, &m_PathSpeed, &m_PathScale, &m_PathOrientation}) *f = GetF32(buffer);
    m_PathEndAction = GetS32(buffer);
    m_PathOriginX = GetF32(buffer);
    m_PathOriginY = GetF32(buffer);
    m_TimelineIndex = GetS32(buffer);
    m_TimelinePrevious = GetF32(buffer);
    m_TimelinePosition = GetF32(buffer);
    m_TimelineSpeed = GetF32(buffer);
    m_TimelineRunning = GetFlag(buffer);
    m_TimelineLoop = GetFlag(buffer);
    m_OutsideRoom = GetFlag(buffer);
    if (!m_pProperties->Deserialise(buffer)) return false;
    if (m_pSlots) {
        int32_t saved = GetS32(buffer);
        // A mismatch is reported but loading goes on, matching values to slots by index.
        if (saved != g_InstanceVariableCount)
            g_pMainConsole->Output("WARNING! game_load variable mismatch - unpredictable results!\n");
        // With 5 values saved and 3 slots here, values 0 to 2 are loaded and 3 and 4 are read
        // past. With 2 saved, slot 2 keeps what it had.
        for (int32_t i = 0; i < saved; ++i) {
            bool loaded = false;
            if (i < m_SlotCount) {
                // The old value is released before the slot is overwritten, so the loader starts
                // from a slot that owns nothing.
                DynValue_Free(&m_pSlots[i]);
                DynValue_SetUndefinedRaw(&m_pSlots[i]);
                loaded = Variable_LoadValue(&m_pSlots[i], buffer);
            } else {
                // No slot for it in this game: read past the value.
                DynValue skipped;
                DynValue_SetUndefinedRaw(&skipped);
                // Loaded just to move the buffer to the next value, then freed so that anything it
                // holds is not leaked.
                loaded = DynValue_Load(&skipped, buffer);
                DynValue_Free(&skipped);
            }
            // A damaged count must not keep the reader going past the end of the data.
            if (!loaded) return false;
        }
    }
    return true;
}
