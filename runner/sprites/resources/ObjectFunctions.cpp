// The object built-ins: properties of object records, their parents, adding and deleting
// objects, and the events scripts may clear.
#include "core/Console.h"
#include "core/ObjectDef.h"
#include "game/Objects.h"
#include "sprites/resources/ResourceHandlers.h"

namespace {
namespace KW_LOCAL {

CObjectDef* ObjectOf(int32_t index) { return ObjectMap_Find(index); }

template <typename Field>
void ObjectNumber(DynValue* result, int argc, DynValue* args, double missing, Field field) {
    const CObjectDef* object = ObjectOf(GameArgs<1>(argc, args).Int(0));
    GameResult(result, object != nullptr ? static_cast<double>(field(*object)) : missing);
}

void ObjectFlag(DynValue* result, int argc, DynValue* args, int32_t flag) {
    ObjectNumber(result, argc, args, 0.0, [flag](const CObjectDef& o) { return (o.m_Flags & flag) != 0 ? 1 : 0; });
}

// object_set_sprite/_depth/_mask(object, value): stored as given.
template <typename Store>
void SetObjectValue(int argc, DynValue* args, Store store) {
    GameArgs<2> a(argc, args);
    CObjectDef* object = ObjectOf(a.Int(0));
    if (object != nullptr) store(*object, a.Int(1));
}

void SetObjectFlag(int argc, DynValue* args, int32_t flag) {
    GameArgs<2> a(argc, args);
    CObjectDef* object = ObjectOf(a.Int(0));
    if (object == nullptr) return;
    if (a.Bool(1))
        object->m_Flags |= flag;
    else
        object->m_Flags &= ~flag;
}

// A real truncated to an integer; what no index can be gives -1.
int32_t TruncatedIndex(double value) {
    if (!(value > -2147483649.0 && value < 2147483648.0)) return -1;
    return static_cast<int32_t>(value);
}

}  // namespace KW_LOCAL
}  // namespace

KW_RESOURCE_HANDLER(F_ObjectExists) { ResourceFlag(result, Object_Exists(GameArgs<1>(argc, args).Int(0))); }
KW_RESOURCE_HANDLER(F_ObjectGetName) { ResourceText(result, Object_GetName(GameArgs<1>(argc, args).Int(0))); }
KW_RESOURCE_HANDLER(F_ObjectGetSprite) {
    KW_LOCAL::ObjectNumber(result, argc, args, -1.0, [](const CObjectDef& o) { return o.m_SpriteIndex; });
}
KW_RESOURCE_HANDLER(F_ObjectGetDepth) {
    KW_LOCAL::ObjectNumber(result, argc, args, -1.0, [](const CObjectDef& o) { return o.m_Depth; });
}
KW_RESOURCE_HANDLER(F_ObjectGetMask) {
    KW_LOCAL::ObjectNumber(result, argc, args, -1.0, [](const CObjectDef& o) { return o.m_MaskIndex; });
}
KW_RESOURCE_HANDLER(F_ObjectGetParent) {
    KW_LOCAL::ObjectNumber(result, argc, args, -1.0, [](const CObjectDef& o) { return o.m_ParentIndex; });
}
KW_RESOURCE_HANDLER(F_ObjectGetSolid) { KW_LOCAL::ObjectFlag(result, argc, args, OBJECT_FLAG_SOLID); }
KW_RESOURCE_HANDLER(F_ObjectGetVisible) { KW_LOCAL::ObjectFlag(result, argc, args, OBJECT_FLAG_VISIBLE); }
KW_RESOURCE_HANDLER(F_ObjectGetPersistent) { KW_LOCAL::ObjectFlag(result, argc, args, OBJECT_FLAG_PERSISTENT); }
KW_RESOURCE_HANDLER(F_ObjectGetPhysics) {
    KW_LOCAL::ObjectNumber(result, argc, args, 0.0, [](const CObjectDef& o) { return o.m_UsesPhysics != 0 ? 1 : 0; });
}

// object_is_ancestor(object, ancestor): the object itself does not count.
KW_RESOURCE_HANDLER(F_ObjectIsAncestor) {
    GameArgs<2> a(argc, args);
    const CObjectDef* object = KW_LOCAL::ObjectOf(a.Int(0));
    const int32_t ancestor = a.Int(1);
    const CObjectDef* parent = object != nullptr ? KW_LOCAL::ObjectOf(object->m_ParentIndex) : nullptr;
    ResourceFlag(result, parent != nullptr && parent->IsDescendantOf(ancestor));
}

KW_RESOURCE_HANDLER(F_ObjectSetSprite) {
    KW_LOCAL::SetObjectValue(argc, args, [](CObjectDef& o, int32_t v) { o.m_SpriteIndex = v; });
}
KW_RESOURCE_HANDLER(F_ObjectSetDepth) {
    KW_LOCAL::SetObjectValue(argc, args, [](CObjectDef& o, int32_t v) { o.m_Depth = v; });
}
KW_RESOURCE_HANDLER(F_ObjectSetMask) {
    KW_LOCAL::SetObjectValue(argc, args, [](CObjectDef& o, int32_t v) { o.m_MaskIndex = v; });
}
KW_RESOURCE_HANDLER(F_ObjectSetSolid) { KW_LOCAL::SetObjectFlag(argc, args, OBJECT_FLAG_SOLID); }
KW_RESOURCE_HANDLER(F_ObjectSetVisible) { KW_LOCAL::SetObjectFlag(argc, args, OBJECT_FLAG_VISIBLE); }
KW_RESOURCE_HANDLER(F_ObjectSetPersistent) { KW_LOCAL::SetObjectFlag(argc, args, OBJECT_FLAG_PERSISTENT); }

// object_set_parent(object, parent). A negative parent leaves the object without one: its
// record link goes with its index, so instances and events stop inheriting together.
KW_RESOURCE_HANDLER(F_ObjectSetParent) {
    using namespace KW_LOCAL;
    GameArgs<2> a(argc, args);
    const int32_t index = TruncatedIndex(a.Real(0));
    const int32_t parent = TruncatedIndex(a.Real(1));
    CObjectDef* object = ObjectOf(index);
    if (index == parent || object == nullptr) return;
    if (parent < 0) {
        object->m_ParentIndex = -1;
        object->m_pParent = nullptr;
        CreateEventLists();
        return;
    }
    CObjectDef* record = ObjectOf(parent);
    if (record == nullptr) {
        ResourceError("Setting a non-existing parent.");
        return;
    }
    if (record->IsDescendantOf(index)) {
        ResourceError("Creating a cycle in the parent relation.");
        return;
    }
    object->m_ParentIndex = parent;
    object->m_pParent = record;
    CreateEventLists();
}

KW_RESOURCE_HANDLER(F_ObjectAdd) { GameResult(result, Object_Add()); }

// object_delete(object). An object whose instances (or its descendants' instances) are still
// alive is kept: they reach their object through its record and its instance lists.
KW_RESOURCE_HANDLER(F_ObjectDelete) {
    const int32_t index = GameArgs<1>(argc, args).Int(0);
    const CObjectDef* object = KW_LOCAL::ObjectOf(index);
    if (!ResourceRequire(result, object != nullptr, "Trying to delete non-existing object.", 0.0)) return;
    const bool alone = object->m_AllInstances.count == 0;
    if (!ResourceRequire(result, alone, "Trying to delete an object that still has instances.", 0.0)) return;
    Object_Delete(index);
    ResourceFlag(result, !Object_Exists(index));
}

// object_event_clear(object, event type, event number): the object's own event is released
// and the event lists made again (the event stays in the object).
KW_RESOURCE_HANDLER(F_ObjectEventClear) {
    GameArgs<3> a(argc, args);
    CObjectDef* object = KW_LOCAL::ObjectOf(a.Int(0));
    if (object == nullptr) return;
    CEvent* event = object->GetEvent(a.Int(1), a.Int(2));
    if (event == nullptr) return;
    Event_ReleaseCode(event);
    CreateEventLists();
}

// Events of code text were never compiled by this runner.
KW_RESOURCE_HANDLER(F_ObjectEventAdd) { g_pMainConsole->Output("object_event_add :: deprecated function\n"); }
