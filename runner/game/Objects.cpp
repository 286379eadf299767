// The object table and the OBJT chunk.
#include "game/Objects.h"

#include <cstdio>
#include <cstring>

#include "core/Code.h"
#include "core/CompiledCode.h"
#include "core/Console.h"
#include "core/GlobalTables.h"
#include "core/MemoryManager.h"
#include "game/DataFile.h"
#include "game/GameHeader.h"

namespace {
namespace KW_LOCAL {

// One past the highest index given out, not the number of objects present. Empty file entries and
// deleted objects leave gaps, so each loop up to it has to skip indexes the map does not know.
int32_t g_ObjectCount = 0;

constexpr uint32_t OBJECT_EVENT_SUBTYPE_LIMIT = 256;

bool HasCode() { return g_GameData.codePresent || g_CodeIsCompiled; }

// The bound for code indexes comes from the linked compiled code when there is any, otherwise from
// the loaded game data.
int32_t CodeEntryLimit() { return g_CodeIsCompiled ? Compiled_GetLink().codeEntryCount : g_GameData.codeCount; }

}  // namespace KW_LOCAL
}  // namespace

// The marker the debug overlay's banner shows when an object's sprite word carried bit 31.
bool g_ObjectSpriteMarker = false;

// A map that already exists is kept along with its entries; Object_FreeAll is what empties it.
void Object_Init() {
    if (!g_pObjectMap) g_pObjectMap = new CHash<CObjectDef>(OBJECT_MAP_BUCKETS);
    KW_LOCAL::g_ObjectCount = 0;
}

bool Object_Exists(int32_t index) { return ObjectMap_Find(index) != nullptr; }

CObjectDef* Object_Data(int32_t index) { return ObjectMap_Find(index); }

// Tells a missing object ("<undefined>") from one without a name (""), and never answers null.
const char* Object_GetName(int32_t index) {
    CObjectDef* object = ObjectMap_Find(index);
    if (!object) return "<undefined>";
    return object->m_pName ? object->m_pName : "";
}

// Compares names exactly, case included. The lowest index wins when names repeat, and -1 means not
// found.
int32_t Object_Find(const char* name) {
    if (!name) return -1;
    for (int32_t i = 0; i < KW_LOCAL::g_ObjectCount; ++i) {
        CObjectDef* object = ObjectMap_Find(i);
        if (object && object->m_pName && std::strcmp(object->m_pName, name) == 0) return i;
    }
    return -1;
}

int32_t Object_Count() { return KW_LOCAL::g_ObjectCount; }

// With a count of 12 the new object gets index 12 and the name __newobject12, and the count
// becomes 13. Indexes of deleted objects are not used again, because Object_Delete leaves the
// count alone.
int32_t Object_Add() {
    if (!g_pObjectMap) g_pObjectMap = new CHash<CObjectDef>(OBJECT_MAP_BUCKETS);
    const int32_t index = KW_LOCAL::g_ObjectCount;
    auto* object = new CObjectDef(index);
    char name[32];
    std::snprintf(name, sizeof(name), "__newobject%d", index);
    object->SetName(name);
    g_pObjectMap->Insert(index, object);
    ++KW_LOCAL::g_ObjectCount;
    return index;
}

void Object_Delete(int32_t index) {
    if (!g_pObjectMap) return;
    CObjectDef* object = g_pObjectMap->Find(index);
    if (!object) return;
    // Taken out of the map first, so the loop below no longer meets it, and deleted last, once no
    // child points to it.
    g_pObjectMap->Delete(index);
    // Children keep their parent index; their link to the record goes.
    for (int32_t i = 0; i < KW_LOCAL::g_ObjectCount; ++i) {
        CObjectDef* o = ObjectMap_Find(i);
        if (o && o->m_pParent == object) o->m_pParent = nullptr;
    }
    delete object;
}

void Object_FreeAll() {
    if (g_pObjectMap) {
        // The objects are deleted together with their entries. Object_Init or Object_Add makes a
        // new map when one is needed.
        g_pObjectMap->Clear(HASH_DELETE_VALUE);
        delete g_pObjectMap;
        g_pObjectMap = nullptr;
    }
    KW_LOCAL::g_ObjectCount = 0;
}

// Runs as a pass of its own because a parent may have a higher index than its child and so be
// loaded later. An index outside 0 to 99999, or one without an object, leaves m_pParent as it was.
void Object_LinkParents() {
    for (int32_t i = 0; i < KW_LOCAL::g_ObjectCount; ++i) {
        CObjectDef* object = ObjectMap_Find(i);
        if (!object) continue;
        if (object->m_ParentIndex >= 0 && object->m_ParentIndex <= 99999) {
            if (CObjectDef* parent = ObjectMap_Find(object->m_ParentIndex)) object->m_pParent = parent;
        }
    }
}

void Object_ClearAllInstanceLists() {
    for (int32_t i = 0; i < KW_LOCAL::g_ObjectCount; ++i) {
        CObjectDef* object = ObjectMap_Find(i);
        if (!object) continue;
        while (object->m_Instances.first) object->RemoveInstance(object->m_Instances.first->instance);
        // The links are not freed here. Each loses its pointer to the list before the list is
        // reset, so none refers to a list it has left.
        for (ObjectInstanceLink* l = object->m_AllInstances.first; l; l = l->next) l->list = nullptr;
        object->m_AllInstances = ObjectInstanceList{};
    }
}

void Event_ReleaseCode(CEvent*) {}

// --- loading -------------------------------------------------------------------------------------

namespace {
namespace KW_LOCAL {

// Reads the events of one type: a count, then the offset of each event entry. An entry holds the
// subtype, the number of actions and the offsets of the action records. Events read before a
// failure stay in the object.
bool LoadEventList(CObjectDef* object, const DataFileView& view, int32_t type, uint32_t list) {
    if (!view.Has(list, 4)) return DataFile_Fail("an event list of object %d lies outside the file", object->m_Index);
    const uint32_t count = view.U32(list);
    // Dividing the room left avoids a product that could overflow, and the check above keeps the
    // subtraction from going below zero. In a file of 1000 bytes, a list at 900 leaves 96 bytes,
    // so at most 24 entries.
    if (count > (view.size - list - 4) / 4)
        return DataFile_Fail("an event list of object %d runs past the end of the file", object->m_Index);
    for (uint32_t e = 0; e < count; ++e) {
        const uint32_t entry = view.U32(list + 4 + 4ull * e);
        if (!view.Has(entry, 8)) return DataFile_Fail("an event of object %d lies outside the file", object->m_Index);
        const uint32_t subtype = view.U32(entry);
        // Collision subtypes are bounded by the number of objects, so g_ObjectCount must be set
        // before any entry is loaded.
        const uint32_t limit = type == EVENT_COLLISION ? static_cast<uint32_t>(g_ObjectCount) : OBJECT_EVENT_SUBTYPE_LIMIT;
        if (subtype >= limit)
            return DataFile_Fail("object %d has an event %d with the subtype %u", object->m_Index, type, subtype);
        // The action list sits in the entry itself: a count and references to action records.
        const uint64_t actions = entry + 4ull;
        const uint32_t actionCount = view.U32(actions);
        int32_t codeIndex = -1;
        bool haveAction = false;
        if (actionCount > 0) {
            if (!view.Has(actions + 4ull, 4))
                return DataFile_Fail("the actions of an event of object %d run past the file", object->m_Index);
            // Only the first action is followed; its code index is at offset 32, the last word of
            // the 36 bytes checked.
            const uint32_t action = view.U32(actions + 4);
            if (!view.Has(action, 36))
                return DataFile_Fail("an action of object %d lies outside the file", object->m_Index);
            codeIndex = view.I32(action + 32);
            haveAction = true;
            // Without any code there is no table to check the index against, so it is accepted as
            // it is.
            if (HasCode() && (codeIndex < 0 || codeIndex >= CodeEntryLimit()))
                return DataFile_Fail("an event of object %d names the code entry %d", object->m_Index, codeIndex);
        }
        CEvent** slot = object->EventSlot(type, static_cast<int32_t>(subtype));
        // A subtype listed twice reuses the first event and loads into it again. An event without
        // actions still gets its slot filled, but no code is loaded.
        if (!*slot) *slot = new CEvent();
        if (haveAction) (*slot)->Load(codeIndex);
    }
    return true;
}

}  // namespace KW_LOCAL
}  // namespace

// Fills the object from its file entry, all but the name, which Object_Load reads. When it answers
// false, the object keeps what was read up to then.
bool Object_LoadEntry(CObjectDef* object, const DataFileView& view, uint32_t entry) {
    object->Clear();
    const uint8_t format = g_GameHeader.formatVersion;
    // The fixed part grows with the format: 32 bytes up to the mask index, 68 with the physics
    // fields and the point count, 80 with friction, awake and kinematic. Checking it once covers
    // all the reads at fixed offsets below.
    const uint32_t fixed = format <= 5 ? 32 : format >= 9 ? 80 : 68;
    if (!view.Has(entry, fixed)) return DataFile_Fail("object %d lies outside the file", object->m_Index);
    uint32_t sprite = view.U32(entry + 4);
    // Bit 31 is a marker only when bits 28 to 30 are clear: 0x80000005 sets the marker and gives
    // sprite 5. 0xFFFFFFFF has those bits set and stays whole, so it still reads as -1.
    if ((sprite & 0x70000000u) == 0) {
        if (sprite & 0x80000000u) g_ObjectSpriteMarker = true;
        sprite &= 0x7FFFFFFFu;
    }
    object->m_SpriteIndex = static_cast<int32_t>(sprite);
    object->m_Flags = (view.U32(entry + 12) ? OBJECT_FLAG_SOLID : 0) | (view.U32(entry + 8) ? OBJECT_FLAG_VISIBLE : 0) |
                      (view.U32(entry + 20) ? OBJECT_FLAG_PERSISTENT : 0);
    object->m_Depth = view.I32(entry + 16);
    object->m_ParentIndex = view.I32(entry + 24);
    object->m_MaskIndex = view.I32(entry + 28);
    // Tracks where the event table starts, which moves with the format and the number of shape
    // points.
    uint64_t at = entry + 32ull;
    if (format > 5) {
        object->m_UsesPhysics = view.U32(entry + 32) != 0;
        object->m_IsSensor = view.U32(entry + 36) != 0;
        object->m_ShapeKind = view.I32(entry + 40);
        object->m_Density = view.F32(entry + 44);
        object->m_Restitution = view.F32(entry + 48);
        object->m_CollisionGroup = view.I32(entry + 52);
        object->m_LinearDamping = view.F32(entry + 56);
        object->m_AngularDamping = view.F32(entry + 60);
        const uint32_t points = view.U32(entry + 64);
        if (format >= 9) {
            object->m_Friction = view.F32(entry + 68);
            object->m_Awake = view.U32(entry + 72) != 0;
            object->m_Kinematic = view.U32(entry + 76) != 0;
            at = entry + 80ull;
        } else {
            // Formats 6 to 8 do not store these three values, so they get fixed ones.
            object->m_Friction = 0.2f;
            object->m_Awake = 1;
            object->m_Kinematic = 0;
            at = entry + 68ull;
        }
        // Each point takes 8 bytes, two floats. The check comes before the allocation, so a bad
        // count cannot ask for more points than the file could hold.
        if (points > (view.size - at) / 8)
            return DataFile_Fail("the shape of object %d has %u points beyond the file", object->m_Index, points);
        object->m_PointCount = static_cast<int32_t>(points);
        if (points > 0) {
            object->m_pPoints = static_cast<ObjectShapePoint*>(MEM_ALLOC(sizeof(ObjectShapePoint) * points));
            for (uint32_t p = 0; p < points; ++p) {
                object->m_pPoints[p].x = view.F32(at + 8ull * p);
                object->m_pPoints[p].y = view.F32(at + 8ull * p + 4);
            }
        }
        // In format 9 with 4 points the event table starts at entry + 80 + 32 = entry + 112.
        at += 8ull * points;
    }
    if (!view.Has(at, 4)) return DataFile_Fail("the event table of object %d lies outside the file", object->m_Index);
    const uint32_t tables = view.U32(at);
    // A list's position in the table is its event type, so more lists than there are types would
    // go past the last one. Fewer are fine, and the remaining types get no events from the file.
    if (tables > static_cast<uint32_t>(OBJECT_EVENT_TYPE_COUNT))
        return DataFile_Fail("object %d lists %u event types", object->m_Index, tables);
    if (!view.Has(at + 4, 4ull * tables))
        return DataFile_Fail("the event table of object %d runs past the end of the file", object->m_Index);
    for (uint32_t type = 0; type < tables; ++type) {
        if (!KW_LOCAL::LoadEventList(object, view, static_cast<int32_t>(type), view.U32(at + 4 + 4ull * type))) return false;
    }
    return true;
}

bool Object_Load(const DataFileView& view, const DataChunk& chunk) {
    Object_Init();
    if (chunk.length < 4) return DataFile_Fail("the object chunk is shorter than its count");
    const uint32_t count = view.U32(chunk.offset);
    if (count > (chunk.length - 4) / 4) return DataFile_Fail("the object list of %u entries runs past its chunk", count);
    // Set before the entries are read, because LoadEventList checks collision subtypes against it,
    // including those naming objects further down the list.
    KW_LOCAL::g_ObjectCount = static_cast<int32_t>(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = view.U32(chunk.offset + 4 + 4ull * i);
        // An offset of 0 marks an unused index: no object is made, and the objects after it keep
        // their numbers.
        if (entry == 0) continue;
        if (!view.Has(entry, 4)) return DataFile_Fail("object %u lies outside the file", i);
        const char* name = view.Text(view.U32(entry));
        if (!name) return DataFile_Fail("the name of object %u is not a text of the file", i);
        auto* object = new CObjectDef(static_cast<int32_t>(i));
        // Inserted before it is loaded, so that after a failure the object is in the map and
        // Object_FreeAll can delete it.
        g_pObjectMap->Insert(static_cast<int32_t>(i), object);
        if (!Object_LoadEntry(object, view, entry)) return false;
        // Set after Object_LoadEntry, which starts by clearing the object.
        object->SetName(name);
    }
    Object_LinkParents();
    return true;
}

bool Object_Prepare() {
    g_pMainConsole->Output("Preparing %d objects:\n", KW_LOCAL::g_ObjectCount);
    for (int32_t i = 0; i < KW_LOCAL::g_ObjectCount; ++i) {
        CObjectDef* object = ObjectMap_Find(i);
        if (!object) continue;
        g_pMainConsole->Output("\tObjects %d: %s\n", i, object->m_pName ? object->m_pName : "");
        g_EventContext.object = i;
        // The first object that fails ends the whole preparation; those after it are not compiled.
        if (!object->Compile()) return false;
    }
    Object_LinkParents();
    return true;
}
