// Script values, maps and lists to json-c values. The walk keeps its own stack instead of
// recursing, so a chain of nested structures of any depth converts without exhausting the
// machine stack.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <json-c/json.h>

#include "core/MemoryManager.h"
#include "storage/DSContainers.h"
#include "storage/DSHandles.h"
#include "storage/DSHashMap.h"
#include "storage/DSValue.h"
#include "storage/JSON.h"

namespace {
namespace KW_LOCAL {

// json-c prints and releases nested values recursively. A finished subtree this tall is
// printed at once and replaced by a leaf that writes that text, so no json-c value the walk
// builds is taller than this and json-c's recursion stays shallow.
constexpr int kPrintedHeight = 256;

// json-c's plain text form, the one json_object_to_json_string writes.
constexpr int kPlainForm = JSON_C_TO_STRING_SPACED;

enum class Source { Map, List, Array };

// A structure being converted: its json-c value and the walk's position in it.
struct Frame {
    Source source = Source::Map;
    json_object* target = nullptr;
    // Where the finished target goes in the frame below: under a member name, or appended.
    bool member = false;
    std::string name;
    DsMapIterator mapIterator{};
    MapEntry* mapEntry = nullptr;
    const CDS_List* list = nullptr;
    const SharedArray* array = nullptr;
    int32_t row = 0;
    int32_t index = 0;  // the column of an array row, or the list index
    int height = 1;     // one more than the tallest finished child
    std::unique_ptr<DSWalkGuard> guard;
};

// The member name of a map key: a string key's text, or a real key truncated to an integer
// in decimal. Keys of other kinds, and reals with no integer part (infinities, NaN), have none.
bool MemberName(const DynValue* key, std::string* name) {
    switch (key->Kind()) {
    case VALUE_STRING: {
        const char* text = DynValue_GetText(key);
        name->assign(text ? text : "");
        return true;
    }
    case VALUE_REAL: {
        if (!std::isfinite(key->real)) return false;
        char text[400];
        // Adding 0.0 turns a truncated -0 into 0.
        std::snprintf(text, sizeof(text), "%.0f", std::trunc(key->real) + 0.0);
        name->assign(text);
        return true;
    }
    default:
        return false;
    }
}

// The live structure a marked value names, or null. A mark made for an earlier occupant of
// the handle's slot does not reach the structure that lives there now.
void* MarkedStructure(const DynValue* value, DSKind kind) {
    int32_t handle = DS_HandleFromReal(value->real);
    void* structure = DS_Get(kind, handle);
    if (!structure) return nullptr;
    uint32_t generation = value->flags;
    if (generation != 0 && generation != DS_MARK_GENERATION_NONE && generation != DS_SlotGeneration(kind, handle))
        return nullptr;
    return structure;
}

json_object* Scalar(const DynValue* value) {
    switch (value->Kind()) {
    case VALUE_REAL:
        return json_object_new_double(value->real);
    case VALUE_STRING: {
        const char* text = DynValue_GetText(value);
        return json_object_new_string(text ? text : "");
    }
    case VALUE_PTR: {
        char text[32];
        std::snprintf(text, sizeof(text), "%p", value->ptr);
        return json_object_new_string(text);
    }
    case VALUE_UNDEFINED:
        return json_object_new_object();
    default:
        return nullptr;
    }
}

// A value of the same type that writes the subtree's plain text; the subtree is released.
json_object* Printed(json_object* subtree) {
    char* text = strdup(json_object_to_json_string_ext(subtree, kPlainForm));
    if (!text) return subtree;
    json_object* leaf = json_object_is_type(subtree, json_type_object) ? json_object_new_object() : json_object_new_array();
    json_object_set_serializer(leaf, json_object_userdata_to_json_string, text, json_object_free_userdata);
    json_object_put(subtree);
    return leaf;
}

class Encoder {
public:
    json_object* Convert(const DynValue* value) {
        Begin(value, false, std::string());
        while (!m_Stack.empty()) {
            const DynValue* child = nullptr;
            std::string name;
            Frame& top = m_Stack.back();
            if (NextChild(top, &child, &name)) Begin(child, top.source == Source::Map, std::move(name));
            else Finish();
        }
        return m_Result;
    }

private:
    // Scalars are placed at once; a structure gets a frame that the loop fills.
    void Begin(const DynValue* value, bool member, std::string name) {
        Frame frame;
        frame.member = member;
        frame.name = std::move(name);
        const void* structure = nullptr;
        if (DS_IsMarked(value)) {
            bool isMap = (value->kind & KIND_TAG_MAP) != 0;
            void* live = MarkedStructure(value, isMap ? DS_KIND_MAP : DS_KIND_LIST);
            if (!live) return Place(nullptr, frame.member, frame.name, 1);
            if (isMap) {
                frame.source = Source::Map;
                frame.mapIterator = DsMapIterator_Begin(static_cast<CDS_HashMap*>(live)->Hash(), &frame.mapEntry);
            } else {
                frame.source = Source::List;
                frame.list = static_cast<const CDS_List*>(live);
            }
            structure = live;
        } else if (value->Kind() == VALUE_ARRAY) {
            if (!value->arr) return Place(json_object_new_array(), frame.member, frame.name, 1);
            frame.source = Source::Array;
            frame.array = value->arr;
            structure = value->arr;
        } else {
            return Place(Scalar(value), frame.member, frame.name, 1);
        }
        // A structure already being converted further up the walk contains itself.
        frame.guard = std::make_unique<DSWalkGuard>(structure);
        if (!frame.guard->Entered()) return Place(nullptr, frame.member, frame.name, 1);
        frame.target = frame.source == Source::Map ? json_object_new_object() : json_object_new_array();
        m_Stack.push_back(std::move(frame));
    }

    // The frame's next value to convert (with its member name for a map); false at its end.
    static bool NextChild(Frame& frame, const DynValue** child, std::string* name) {
        switch (frame.source) {
        case Source::Map:
            while (frame.mapEntry) {
                MapEntry* entry = frame.mapEntry;
                frame.mapEntry = DsMapIterator_Next(&frame.mapIterator);
                if (MemberName(&entry->key, name)) {
                    *child = &entry->value;
                    return true;
                }
            }
            return false;
        case Source::List:
            if (frame.index >= frame.list->Size()) return false;
            *child = frame.list->GetItem(frame.index++);
            return true;
        case Source::Array:
            for (; frame.row < frame.array->rowCount; ++frame.row, frame.index = 0) {
                const ArrayRow& row = frame.array->rows[frame.row];
                if (frame.index < row.length) {
                    *child = &row.items[frame.index++];
                    return true;
                }
            }
            return false;
        }
        return false;
    }

    void Finish() {
        Frame frame = std::move(m_Stack.back());
        m_Stack.pop_back();
        json_object* json = frame.target;
        int height = frame.height;
        if (height >= kPrintedHeight) {
            json = Printed(json);
            height = 1;
        }
        Place(json, frame.member, frame.name, height);
    }

    // Puts a finished value into the structure below it, or makes it the result.
    void Place(json_object* json, bool member, const std::string& name, int height) {
        if (m_Stack.empty()) {
            m_Result = json;
            return;
        }
        Frame& parent = m_Stack.back();
        int failed = member ? json_object_object_add(parent.target, name.c_str(), json) : json_object_array_add(parent.target, json);
        if (failed) json_object_put(json);
        parent.height = std::max(parent.height, height + 1);
    }

    std::vector<Frame> m_Stack;
    json_object* m_Result = nullptr;
};

}  // namespace KW_LOCAL
}  // namespace

json_object* JSON_FromValue(const DynValue* value) {
    KW_LOCAL::Encoder encoder;
    return encoder.Convert(value);
}

void JSON_MapToText(int32_t handle, char** text) {
    if (!text || !DSMap_Get(handle)) return;
    DynValue marked = DynValue_Real(handle);
    DS_SetMark(&marked, KIND_TAG_MAP);
    json_object* json = JSON_FromValue(&marked);
    char* copy = String_Duplicate(json_object_to_json_string_ext(json, KW_LOCAL::kPlainForm));
    json_object_put(json);
    MEM_FREE(*text);
    *text = copy;
}
